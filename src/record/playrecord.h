#pragma once

#include <QList>
#include <QString>

#include <functional>

// The record of what the program did, for the question "did the 08:00 bell ring on Monday?":
// every start, resume and stop of a task, every item handed to the player, every line given
// up, the scheduled shutdown and a refused power-off, each with its time. Each entry goes to
// the log (category "tavolet.record", one line, which the systemd journal keeps for the
// headless service) and to "播放记录.log" in the data folder: UTF-8, one line an entry,
// written with one append and flushed at once, so that a program killed at any moment loses
// no entry it finished. The file is rotated at 1 MB; five files are kept ("播放记录.log" and
// "播放记录.log.1" .. ".4", the oldest last).
class PlayRecord final
{
public:
    static constexpr qint64 kRotateBytes = 1024 * 1024;
    static constexpr int kFiles = 5;

    // The kinds of entry, as the file and the window show them.
    static inline const QString ProgramStart = QStringLiteral("启动");
    static inline const QString ProgramEnd = QStringLiteral("退出");
    static inline const QString TaskStart = QStringLiteral("开始");
    static inline const QString TaskResume = QStringLiteral("继续");
    static inline const QString TaskStop = QStringLiteral("停止");
    static inline const QString ItemPlayed = QStringLiteral("播放");
    static inline const QString ItemGivenUp = QStringLiteral("放弃");
    static inline const QString Shutdown = QStringLiteral("定时关机");
    static inline const QString PowerOffRefused = QStringLiteral("关机未执行");
    // Where the sound goes changed (the broadcast lost or back, a damaged "output.conf").
    static inline const QString OutputChanged = QStringLiteral("声音输出");
    static inline const QString AnnouncementStart = QStringLiteral("广播开始");
    static inline const QString AnnouncementEnd = QStringLiteral("广播结束");
    static inline const QString EmergencyStart = QStringLiteral("紧急广播开始");
    static inline const QString EmergencyEnd = QStringLiteral("紧急广播结束");

    struct Entry
    {
        QString time; // "YYYY-MM-DD HH:MM:SS", local time
        QString kind;
        QString task;
        QString detail;
        QString host; // the computer, for a folder that several share

        QString day() const { return time.left(10); }
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    using NowMs = std::function<qint64()>;

    // `dataDir` empty: the log only, no file. `nowMs` gives the time of an entry (ms since
    // the epoch); by default the wall clock.
    explicit PlayRecord(QString dataDir, NowMs nowMs = {});

    static QString fileName() { return QStringLiteral("播放记录.log"); }
    QString path() const;

    // The moment an entry added now is stamped with (ms since the epoch).
    qint64 nowMs() const;
    // Records one entry at the moment `atMs` (ms since the epoch; -1: now).
    void add(const QString& kind, const QString& task = {}, const QString& detail = {},
             qint64 atMs = -1);
    // The entries of the record files of `dataDir`, newest first; at most `limit` of them,
    // only those of `day` ("YYYY-MM-DD") unless it is empty. A line that is no entry is skipped.
    static QList<Entry> read(const QString& dataDir, int limit = 1000, const QString& day = {});
    static QString lineOf(const Entry& entry);
    static bool parseLine(const QString& line, Entry* entry);

private:
    void rotate();

    QString m_dataDir;
    NowMs m_nowMs;
    QString m_host;
};
