#pragma once

#include <QList>
#include <QString>

#include <utility>

// Where the program's sound goes, kept in "output.conf" in the data folder: this program's
// own file, so that backups (every "*.ini") and the files the Windows program shares stay
// as they are. "本机" is the computer's own sound device (mpv's default or one the user
// picked); "全校广播 (Snapcast)" feeds a snapserver's TCP source, from which every room's
// snapclient plays in step with the others.
struct AudioOutputSettings
{
    enum class Kind
    {
        Local,
        Broadcast,
    };

    static constexpr char kDefaultStream[] = "127.0.0.1:4953";
    static constexpr char kDefaultControl[] = "127.0.0.1:1705";
    static constexpr int kDefaultLatencyMs = 1000;
    static constexpr int kMaxLatencyMs = 60000;

    Kind kind = Kind::Local;
    // mpv's name of the local device ("auto": the system's default).
    QString device = QStringLiteral("auto");
    // host:port of snapserver's "tcp://…?mode=server" source.
    QString stream = QString::fromLatin1(kDefaultStream);
    // host:port of snapserver's control port (JSON-RPC), for the zones' groups.
    QString control = QString::fromLatin1(kDefaultControl);
    // How long the rooms take to hear what is fed; negative: the snapserver configuration's
    // buffer (or 1000 ms when it names none).
    int latencyMs = -1;

    static QString fileName();
    static QString kindText(Kind kind);
    // Missing or damaged lines read as the defaults above. A file that is there but damaged
    // (a line that is not ours, a value out of range) gives `problem` in words for the user,
    // e.g. "output.conf 第 2 行无法识别（output=radio）"; empty when the file is sound or
    // missing.
    static AudioOutputSettings read(const QString& dataDir, QString* problem = nullptr);
    bool write(const QString& dataDir) const;

    // The latency in force: latencyMs, or the buffer of the snapserver configuration file.
    int effectiveLatencyMs(const QString& snapserverConf = defaultSnapserverConf()) const;
    static QString defaultSnapserverConf();
    // "buffer" of the [stream] section; -1 when the file or the key is missing or unreadable.
    static int snapserverBufferMs(const QString& confPath);

    // The configuration file of the snapserver that serves `stream`: for a server on this
    // computer, the "-c FILE" ("--config FILE", "--config=FILE") of the running snapserver's
    // command line, read from /proc (among several, the one whose sources name the stream's
    // port); else the system's file. `origin` says where the path came from, for the user.
    struct ServerConfig
    {
        QString path;
        QString origin;
        int bufferMs = -1; // -1: the file names none (the server's default, 1000 ms, holds)
    };
    static ServerConfig locateServerConfig(const QString& stream);
    // The outputs a user chooses from, out of the player's device list (name, description):
    // the sound server's sinks, by the descriptions the desktop's sound settings show, when
    // it has any; else the sound cards. The player's own plugins and backends (null, jack,
    // oss, resamplers, "Default (…)") are no output a user picks; "auto" is the default
    // device, which the dialog offers first by its own name.
    using Device = std::pair<QString, QString>;
    static QList<Device> localChoices(const QList<Device>& playerDevices);

    // Splits "host:port" ("[::1]:4953" for IPv6); false when it is not of that shape.
    static bool splitStream(const QString& stream, QString& host, quint16& port);
};
