#pragma once

#include <QList>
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

    // What one zone hears now.
    struct ZoneNow
    {
        QString zone;
        NowPlaying now; // empty task and item: nothing plays there
    };
    // A room (a Snapcast client) with its zone (empty: in none) and its state.
    struct Room
    {
        QString name;
        QString zone;
        bool connected = false;
    };

    virtual DataSession& session() const = 0;
    virtual qint64 nowMs() const = 0;
    virtual NowPlaying nowPlaying() const = 0;
    virtual QString nextActionText() const = 0;
    virtual QString outputStatusText() const = 0;
    // What every zone hears now, in the zones' order; empty without zones.
    virtual QList<ZoneNow> zonesNowPlaying() const = 0;
    // The rooms the zones name and those the broadcast's server knows, in the zones' order
    // then the others.
    virtual QList<Room> rooms() const = 0;
    // "停止当前播放".
    virtual void stopCurrent() = 0;
    // "立即播放" of the task with this name; false with the reason when it cannot.
    virtual bool playNow(const QString& taskName, QString* reason) = 0;
    // "文字广播" from the web to the zones named (empty: 全校), with the chime or not, said
    // 1 to 3 times: the announcement's id, or 0 with the reason the program gives.
    virtual quint64 announce(const QString& text, const QStringList& zones, bool chime, int times,
                             QString* reason) = 0;
    // "紧急广播" to every zone: the text said, or the alarm when it is empty.
    virtual bool startEmergency(const QString& text, QString* reason) = 0;
    // False when none runs.
    virtual bool stopEmergency() = 0;
    virtual bool emergencyActive() const = 0;
    // The zones that announcements can go to, beside 全校.
    virtual QStringList zoneNames() const = 0;
    // One line in the play record.
    virtual void record(const QString& kind, const QString& task, const QString& detail) = 0;
};
