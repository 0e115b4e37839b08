#pragma once

#include <QString>
#include <QStringList>

class DataSession;

// What the web console needs of the program that holds the data folder: the session with its
// edits, the clock, what plays now and what comes next, and the two actions. The window and
// the program without a window give it through their engine; tests through a small stand-in.
// Called on the thread of the event loop only.
class ConsoleBackend
{
public:
    virtual ~ConsoleBackend() = default;

    struct NowPlaying
    {
        QString task;
        QString item;
        double positionSecs = 0;
        bool manual = false;
    };

    virtual DataSession& session() const = 0;
    virtual qint64 nowMs() const = 0;
    virtual NowPlaying nowPlaying() const = 0;
    virtual QString nextActionText() const = 0;
    virtual QString outputStatusText() const = 0;
    // "停止当前播放".
    virtual void stopCurrent() = 0;
    // "立即播放" of the task with this name; false with the reason when it cannot.
    virtual bool playNow(const QString& taskName, QString* reason) = 0;
    // One line in the play record.
    virtual void record(const QString& kind, const QString& task, const QString& detail) = 0;
};
