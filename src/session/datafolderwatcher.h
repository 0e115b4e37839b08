#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class TimerFacility;

// Notices when another program changes the data files: another copy of the program on a
// computer that shares the folder, tavolet-cli, an editor. The files watched are every
// "*.ini" of the folder (the task, holiday, option and shutdown files and the playlists) and
// the zone files ("zones.conf", "zone-tasks.conf"). File
// notices (inotify) come at once where the file system gives them; a check of every file's
// size, time and identity every second catches the others, as network shares (SMB, NFS)
// often give no notices. A change is reported once the files have stayed the same for a
// short settling time, so that a program writing a file in several steps is not read half way.
class DataFolderWatcher final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;
    static constexpr int kSettleMs = 150;

    struct Options
    {
        bool fileNotices = true; // false: polling only
        int pollMs = kPollMs;
        // The poll and the settling time run on these timers (ids 1 and 2; the watcher sets
        // the handler); null: Qt timers of the watcher's own.
        TimerFacility* timers = nullptr;
    };

    // Size, modification and change time (ns) and inode of a file.
    struct FileMark
    {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        friend bool operator==(const FileMark&, const FileMark&) = default;
    };
    // The mark of each file, by name.
    using Picture = QHash<QString, FileMark>;
    // The folder's files as they are now: take it before reading them, and hand it to the
    // watcher, so that a change written at any moment after it is reported.
    static Picture takePicture(const QString& dataDir);

    // Later checks compare with `baseline`, the picture taken before the files were read;
    // when it differs from the files already, the change is reported after the settling time.
    DataFolderWatcher(QString dataDir, Picture baseline, Options options,
                      QObject* parent = nullptr);
    ~DataFolderWatcher() override;

    // Options from the environment: TAVOLET_FILE_NOTICES=0 turns the notices off.
    static Options optionsFromEnvironment();

    bool usesFileNotices() const { return m_notices != nullptr; }

signals:
    // Some file differs from what was last reported (or from the baseline).
    void filesChanged();

private:
    enum Timer : unsigned
    {
        Poll = 1,
        Settle = 2
    };
    void onTimer(unsigned id);
    void check();
    void settled();
    void watchFiles();

    QString m_dataDir;
    std::unique_ptr<TimerFacility> m_ownTimers;
    TimerFacility* m_timers;
    int m_pollMs;
    QFileSystemWatcher* m_notices = nullptr;
    Picture m_known;
    Picture m_pending;
};
