#pragma once

#include "occasion.h"

#include <QString>
#include <QtGlobal>

// What an occasion asks of playback when it gets the speakers.
struct OccasionPlay
{
    quint64 id = 0;
    QString taskName;
    QString playMode;
    int volume = 0;
    // Taken up after its start second: how long it has been under way (a loop task joins its
    // performance where it would be now); 0 in its start second.
    qint64 joinSecs = 0;
    // The zones it holds (kEveryZone without zones): its sound goes to their streams.
    quint64 zones = kEveryZone;
};

// What the scheduler asks of playback. The main window implements it on the playback
// controller and the media player; tests record the calls.
class PlaybackPort
{
public:
    virtual ~PlaybackPort() = default;

    // The occasion gets the speakers: its playlist plays from its first item, at once.
    virtual void playOccasion(const OccasionPlay& play) = 0;
    // The occasion gets the speakers back: it goes on with the item it was playing, from
    // where that was cut when it is a seekable file. Without anything kept, as playOccasion.
    virtual void resumeOccasion(const OccasionPlay& play) = 0;
    // The occasion gives up the speakers to a later start: keep where it is.
    virtual void interruptOccasion(quint64 id) = 0;
    // The occasion is over: whatever was kept for it goes.
    virtual void forgetOccasion(quint64 id) = 0;
    // Nothing holds the speakers any more.
    virtual void stopPlayback() = 0;
    // Closes the player, which stops any playback (the scheduled shutdown).
    virtual void closePlayer() = 0;
    // The occasion will get the speakers (for the first time, or back) in the coming second:
    // its first item, or the one it was cut in, may be opened paused now, so that
    // playOccasion or resumeOccasion only has to let it go. Nothing done here may be heard.
    // withdrawPrepared() undoes it when the second brought no start.
    virtual void prepareOccasion(const OccasionPlay&) {}
    // The same for an occasion that will get the speakers back in the coming second.
    virtual void prepareResume(const OccasionPlay&) {}
    virtual void withdrawPrepared() {}

    // With zones several occasions play at once, each in the zones it holds (the zones of
    // playOccasion and resumeOccasion; interruptOccasion when it holds none any more).
    // The occasion playing holds other zones now: a zone it got joins its performance where
    // it is, a zone it lost is silent for it at once; it goes on without a restart.
    virtual void occasionZones(quint64 id, quint64 zones)
    {
        Q_UNUSED(id);
        Q_UNUSED(zones);
    }
    // The occasion playing ended: its performance stops, the others play on. By default, as
    // without zones, nothing plays any more.
    virtual void stopOccasion(quint64 id)
    {
        Q_UNUSED(id);
        stopPlayback();
    }
};
