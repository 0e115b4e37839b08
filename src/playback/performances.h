#pragma once

#include "playbackport.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class MediaPlayer;
class PlaybackController;

// What the scheduler asks of playback, for one occasion at a time as without zones, or for
// several at once with them: each occasion that holds zones is one performance, its
// playlist on a player of its own whose sound goes to one lane of the broadcast feed, and
// the lane to the zones the occasion holds. A zone it gets joins the performance where it
// is, a zone it loses is silent for it at once; an occasion that holds none any more keeps
// its place (its controller keeps it) and goes on from there, on whichever performer is
// free then.
//
// Performer 0 is the playback controller the window shows, on the program's player; it
// takes every occasion that starts or resumes while it is free, so the window shows the
// performance that came first. The others are made when needed and kept. Without zones
// (every call's zones kEveryZone) performer 0 alone plays, exactly as the adapter did.
class Performances final : public PlaybackPort
{
public:
    struct Performer
    {
        PlaybackController* controller = nullptr;
        MediaPlayer* player = nullptr;
    };
    struct Hooks
    {
        // Performer n >= 1, which plays on lane n.
        std::function<Performer(int lane)> make;
        // The lane's sound goes to these zones (0: none).
        std::function<void(int lane, quint64 zones)> setLaneZones;
        // The task the lane plays now (empty: none), for the record of its items.
        std::function<void(int lane, const QString& task)> setTask;
    };
    static constexpr int kMaxPerformers = 40;

    Performances(PlaybackController& main, MediaPlayer& mainPlayer, Hooks hooks);
    ~Performances() override;

    void playOccasion(const OccasionPlay& play) override;
    void resumeOccasion(const OccasionPlay& play) override;
    void interruptOccasion(quint64 id) override;
    void forgetOccasion(quint64 id) override;
    void stopPlayback() override;
    void closePlayer() override;
    void prepareOccasion(const OccasionPlay& play) override;
    void prepareResume(const OccasionPlay& play) override;
    void withdrawPrepared() override;
    void occasionZones(quint64 id, quint64 zones) override;
    void stopOccasion(quint64 id) override;

    // Whether the last occasion started came with zones: the lanes are in use.
    bool zoned() const { return m_zoned; }

    struct Playing
    {
        int lane = 0;
        quint64 occasion = 0;
        QString task;
        QString item; // the line being played, empty between items
        double positionSecs = 0.0;
        quint64 zones = 0;
    };
    // Every performance playing now, performer 0 first.
    QList<Playing> playing() const;

private:
    struct Slot
    {
        Performer performer;
        quint64 occasion = 0; // 0: free
        QString task;
        quint64 zones = 0;
    };
    int slotOf(quint64 id) const;
    // A free performer, performer 0 first; `preferred` when it is free. One that has opened
    // ahead another occasion than `forOccasion` does not count as free. Without one, a new
    // one is made when `make`.
    int freeSlot(int preferred = -1, quint64 forOccasion = 0, bool make = true);
    bool isFree(int slot, quint64 forOccasion) const;
    // The performer that opened the occasion ahead, or -1; forgotten once it is asked.
    int takePrepared(quint64 id);
    // The performer that keeps the occasion's place, or -1.
    int keeperOf(quint64 id) const;
    void prepareOn(int slot, const OccasionPlay& play);
    void hold(int slot, const OccasionPlay& play);
    void release(int slot);

    Hooks m_hooks;
    std::vector<Slot> m_slots;
    // With zones: the occasions of the coming second opened ahead, each on the free
    // performer that will take it.
    std::vector<std::pair<quint64, int>> m_prepared;
    bool m_zoned = false;
};
