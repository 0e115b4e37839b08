#pragma once

#include <QString>
#include <QtGlobal>

// Zones as bit masks: bit i is zone i in the zones' order, kUnzonedZone the rooms that are in
// no zone (they hear only the tasks that cover every zone). Without zones every mask is
// kEveryZone: the whole campus is one zone.
constexpr quint64 kEveryZone = ~quint64(0);
constexpr quint64 kUnzonedZone = quint64(1) << 63;

// One run of a task: from its start moment up to (not including) its end moment.
struct Occasion
{
    quint64 id = 0;    // unique within one scheduler's life
    int slot = -1;     // the task's slot in "song.ini", which breaks ties
    QString name;      // the task's name, which names its playlist
    QString startText; // the start text that made the occasion
    qint64 start = 0;  // seconds since 1970 UTC
    qint64 end = 0;
    bool heard = false; // has held the speakers at some time
};

// What changes in one second, in the order the changes are to be applied.
struct TimetableChange
{
    enum class Kind
    {
        Forget,    // an occasion ended or was dropped without holding the speakers
        Stop,      // the occasion holding the speakers ended
        Interrupt, // the occasion holding the speakers gives them up to a later start
        Start,     // an occasion gets the speakers for the first time
        Resume,    // an interrupted occasion gets them again
        Shutdown,  // the scheduled shutdown is due: nothing is under way any more
        Zones,     // with zones: the occasion playing holds other zones, and plays on
    };
    Kind kind = Kind::Forget;
    Occasion occasion;
    QString playMode; // Start and Resume: the task's stored play mode text
    int volume = 0;   // and its stored volume, read as atoi reads it
    // Start of an occasion taken up after its start second (at start-up, after a jump of the
    // clock or a change of the tasks): how long it has been under way, so that a loop task
    // joins its performance where it would be now. 0 for a start in its own second.
    qint64 joinSecs = 0;
    // With zones: the zones the occasion holds after the change (Start, Resume, Zones; 0 for
    // Interrupt), or held before it (Stop). Without zones kEveryZone.
    quint64 zones = kEveryZone;
};
