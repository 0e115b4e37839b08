#pragma once

#include <QString>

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
    static constexpr int kDefaultLatencyMs = 1000;
    static constexpr int kMaxLatencyMs = 60000;

    Kind kind = Kind::Local;
    // mpv's name of the local device ("auto": the system's default).
    QString device = QStringLiteral("auto");
    // host:port of snapserver's "tcp://…?mode=server" source.
    QString stream = QString::fromLatin1(kDefaultStream);
    // How long the rooms take to hear what is fed; negative: the snapserver configuration's
    // buffer (or 1000 ms when it names none).
    int latencyMs = -1;

    static QString fileName();
    static QString kindText(Kind kind);
    // Missing or damaged lines read as the defaults above.
    static AudioOutputSettings read(const QString& dataDir);
    bool write(const QString& dataDir) const;

    // The latency in force: latencyMs, or the buffer of the snapserver configuration file.
    int effectiveLatencyMs(const QString& snapserverConf = defaultSnapserverConf()) const;
    static QString defaultSnapserverConf();
    // "buffer" of the [stream] section; -1 when the file or the key is missing or unreadable.
    static int snapserverBufferMs(const QString& confPath);

    // Splits "host:port" ("[::1]:4953" for IPv6); false when it is not of that shape.
    static bool splitStream(const QString& stream, QString& host, quint16& port);
};
