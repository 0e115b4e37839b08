#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// One running program per data folder, for one user on one computer. The first start on a
// folder holds a lock and serves a channel; a later start on the same folder finds the lock
// taken and asks, over the channel, for the running window instead of opening a second
// scheduler. Both live in the user's runtime folder ($XDG_RUNTIME_DIR, else Qt's per-user
// fallback), named after a hash of the folder's real path: never in the data folder itself,
// which two computers may share over the network, each running its own program.
//
// The lock is flock(2) on an open descriptor, which the kernel lets go when the process
// ends in any way, kill -9 included, so a lock left behind never blocks a new start.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Primary,     // this process holds the folder and serves the channel
        Notified,    // another process holds it and has been asked for its window
        Unreachable, // another process holds it but did not answer in time
        Unguarded,   // no lock could be made at all (no usable runtime folder)
    };

    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock and opens the channel. False when another process holds the
    // lock, or when no lock can be made (then errorString() says why).
    bool tryBecomePrimary();
    // Asks the process holding the lock to bring its window to the front; true once it has
    // confirmed. Runs a local event loop while waiting, at most timeoutMs.
    bool notifyPrimary(int timeoutMs = 5000);
    // tryBecomePrimary, else notifyPrimary, again until one of them succeeds or the time is
    // up. Two programs starting at once, or one started while the holder is still opening
    // its channel or ending, thus settle on exactly one holder.
    Outcome claim(int timeoutMs = 10000);

    // Commands from the command line (tavolet-cli announce, emergency) to the running program:
    // one line "command JSON" of at most kMaxCommand bytes from a process of the same user.
    // The handler answers with one JSON object, at once or later (an announcement that is
    // waited for); the connection then closes. A peer that goes away before the answer
    // changes nothing.
    static constexpr qint64 kMaxCommand = 32 * 1024;
    using Reply = std::function<void(const QByteArray& json)>;
    using CommandHandler = std::function<void(const QByteArray& json, Reply reply)>;
    void setCommandHandler(CommandHandler handler) { m_commands = std::move(handler); }
    // For the command line: sends the command to the program holding `dataDir` and waits for
    // its answer (without limit when waitMs < 0). False with the reason in `error` when no
    // program holds the folder or it did not answer.
    static bool sendCommand(const QString& dataDir, const QByteArray& json, int waitMs,
                            QByteArray* answer, QString* error);
    // Before tryBecomePrimary: this process has no window, and says so to a later start
    // instead of bringing one forward.
    void setWindowless(bool windowless) { m_windowless = windowless; }
    // After Notified: whether the holder has a window that it brought forward.
    bool holderHasWindow() const { return m_holderHasWindow; }

    bool isPrimary() const { return m_lockFd >= 0; }
    QString errorString() const { return m_error; }
    QString key() const { return m_key; }
    QString lockPath() const;
    QString socketPath() const;

    // A short name safe in a file name, the same for every spelling of one folder
    // (symbolic links, "..", a trailing slash), different for different folders.
    static QString keyFor(const QString& dataDir);
    // The real path of `path`; for a path that does not exist yet, that of its deepest
    // existing ancestor followed by the rest.
    static QString realPath(const QString& path);

signals:
    // A later start on the same folder wants the window.
    void activationRequested();

private:
    void serve(QLocalSocket* peer);

    QString m_key;
    QString m_runtimeDir;
    QString m_error;
    int m_lockFd = -1;
    bool m_windowless = false;
    bool m_holderHasWindow = true;
    QLocalServer* m_server = nullptr;
    CommandHandler m_commands;
};
