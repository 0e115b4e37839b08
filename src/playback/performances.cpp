#include "performances.h"

#include "mediaplayer.h"
#include "playbackcontroller.h"

Performances::Performances(PlaybackController& main, MediaPlayer& mainPlayer, Hooks hooks)
    : m_hooks(std::move(hooks))
{
    m_slots.push_back(Slot{Performer{&main, &mainPlayer}, 0, {}, 0});
}

Performances::~Performances() = default;

int Performances::slotOf(quint64 id) const
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (id != 0 && m_slots[i].occasion == id)
            return int(i);
    }
    return -1;
}

int Performances::freeSlot(int preferred)
{
    if (preferred >= 0 && m_slots[size_t(preferred)].occasion == 0)
        return preferred;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].occasion == 0)
            return int(i);
    }
    if (!m_hooks.make || int(m_slots.size()) >= kMaxPerformers)
        return -1;
    const int lane = int(m_slots.size());
    const Performer made = m_hooks.make(lane);
    if (!made.controller || !made.player)
        return -1;
    m_slots.push_back(Slot{made, 0, {}, 0});
    return lane;
}

void Performances::hold(int slot, const OccasionPlay& play)
{
    Slot& s = m_slots[size_t(slot)];
    s.occasion = play.id;
    s.task = play.taskName;
    s.zones = play.zones;
    if (!m_zoned)
        return;
    if (m_hooks.setLaneZones)
        m_hooks.setLaneZones(slot, play.zones);
    if (m_hooks.setTask)
        m_hooks.setTask(slot, play.taskName);
}

void Performances::release(int slot)
{
    Slot& s = m_slots[size_t(slot)];
    s.occasion = 0;
    s.task.clear();
    s.zones = 0;
    if (!m_zoned)
        return;
    if (m_hooks.setLaneZones)
        m_hooks.setLaneZones(slot, 0);
    if (m_hooks.setTask)
        m_hooks.setTask(slot, {});
}

void Performances::playOccasion(const OccasionPlay& play)
{
    m_zoned = play.zones != kEveryZone;
    int slot = m_zoned ? slotOf(play.id) : 0;
    if (slot < 0)
        slot = freeSlot();
    if (slot < 0) {
        qWarning("tavolet: no player is free for %s", qPrintable(play.taskName));
        return;
    }
    hold(slot, play);
    m_slots[size_t(slot)].performer.controller->playOccasion(play.id, play.taskName, play.playMode,
                                                             play.volume, play.joinSecs);
}

void Performances::resumeOccasion(const OccasionPlay& play)
{
    m_zoned = play.zones != kEveryZone;
    // The performer that keeps its place, when it is free; else the place moves.
    int owner = -1;
    for (size_t i = 0; i < m_slots.size() && owner < 0; ++i) {
        if (m_slots[i].performer.controller->keeps(play.id))
            owner = int(i);
    }
    int slot = m_zoned ? freeSlot(owner) : 0;
    if (slot < 0) {
        qWarning("tavolet: no player is free for %s", qPrintable(play.taskName));
        return;
    }
    PlaybackController& controller = *m_slots[size_t(slot)].performer.controller;
    if (owner >= 0 && owner != slot)
        m_slots[size_t(owner)].performer.controller->handOver(play.id, controller);
    hold(slot, play);
    controller.resumeOccasion(play.id, play.taskName, play.playMode, play.volume);
}

void Performances::occasionZones(quint64 id, quint64 zones)
{
    const int slot = slotOf(id);
    if (slot < 0)
        return;
    Slot& s = m_slots[size_t(slot)];
    if (zones == kEveryZone && slot != 0) {
        // The zones are gone: the whole campus hears one performance again, the window's.
        PlaybackController& from = *s.performer.controller;
        OccasionPlay play{id, s.task, {}, 0, 0, zones};
        from.interruptOccasion(id);
        const QString mode = from.currentPlayMode();
        const int volume = from.currentVolume();
        from.StopPlayback();
        release(slot);
        play.playMode = mode;
        play.volume = volume;
        resumeOccasion(play);
        return;
    }
    m_zoned = zones != kEveryZone;
    s.zones = zones;
    if (m_hooks.setLaneZones)
        m_hooks.setLaneZones(slot, zones);
}

void Performances::interruptOccasion(quint64 id)
{
    const int slot = slotOf(id);
    if (!m_zoned || slot < 0) {
        m_slots.front().performer.controller->interruptOccasion(id);
        if (slot >= 0)
            m_slots[size_t(slot)].occasion = 0;
        return;
    }
    PlaybackController& controller = *m_slots[size_t(slot)].performer.controller;
    controller.interruptOccasion(id);
    controller.StopPlayback();
    release(slot);
}

void Performances::stopOccasion(quint64 id)
{
    const int slot = slotOf(id);
    if (slot < 0)
        return;
    PlaybackController& controller = *m_slots[size_t(slot)].performer.controller;
    controller.forgetOccasion(id);
    controller.StopPlayback();
    release(slot);
}

void Performances::forgetOccasion(quint64 id)
{
    const int playingIn = slotOf(id);
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].performer.controller->forgetOccasion(id);
    if (playingIn < 0)
        return;
    if (m_zoned) {
        m_slots[size_t(playingIn)].performer.controller->StopPlayback();
        release(playingIn);
    } else {
        m_slots[size_t(playingIn)].occasion = 0;
    }
}

void Performances::stopPlayback()
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].performer.controller->StopPlayback();
        release(int(i));
    }
}

void Performances::closePlayer()
{
    stopPlayback();
    m_slots.front().performer.player->dropPrepared();
    for (Slot& s : m_slots)
        s.performer.player->close();
}

void Performances::prepareOccasion(const OccasionPlay& play)
{
    // Only the window's performer opens ahead, when it is free (it then takes the start).
    if (play.zones == kEveryZone) {
        m_slots.front().performer.controller->prepareOccasion(play.id, play.taskName,
                                                              play.playMode);
        return;
    }
    if (m_slots.front().occasion != 0)
        return;
    if (m_hooks.setTask)
        m_hooks.setTask(0, play.taskName);
    m_slots.front().performer.controller->prepareOccasion(play.id, play.taskName, play.playMode);
}

void Performances::prepareResume(const OccasionPlay& play)
{
    // Without zones the window's performer resumes it; with them it may resume elsewhere.
    if (play.zones == kEveryZone)
        m_slots.front().performer.controller->prepareOccasion(play.id, play.taskName,
                                                              play.playMode);
}

void Performances::withdrawPrepared()
{
    m_slots.front().performer.controller->withdrawPrepared();
}

QList<Performances::Playing> Performances::playing() const
{
    QList<Playing> out;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.occasion == 0)
            continue;
        Playing p;
        p.lane = int(i);
        p.occasion = s.occasion;
        p.task = s.task;
        p.item = s.performer.controller->currentItem();
        p.positionSecs = s.performer.player->currentPosition();
        p.zones = s.zones;
        out.append(p);
    }
    return out;
}
