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

bool Performances::isFree(int slot, quint64 forOccasion) const
{
    if (m_slots[size_t(slot)].occasion != 0)
        return false;
    for (const auto& [id, at] : m_prepared)
        if (at == slot && id != forOccasion)
            return false;
    return true;
}

int Performances::freeSlot(int preferred, quint64 forOccasion, bool make)
{
    if (preferred >= 0 && isFree(preferred, forOccasion))
        return preferred;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (isFree(int(i), forOccasion))
            return int(i);
    }
    if (!make || !m_hooks.make || int(m_slots.size()) >= kMaxPerformers)
        return -1;
    const int lane = int(m_slots.size());
    const Performer made = m_hooks.make(lane);
    if (!made.controller || !made.player)
        return -1;
    m_slots.push_back(Slot{made, 0, {}, 0});
    return lane;
}

int Performances::takePrepared(quint64 id)
{
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if (it->first == id) {
            const int slot = it->second;
            m_prepared.erase(it);
            return slot;
        }
    }
    return -1;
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
    const int prepared = takePrepared(play.id);
    int slot = m_zoned ? slotOf(play.id) : 0;
    // Performer 0 when it is free (what played there may have given way in this second),
    // else the one that opened the occasion ahead.
    if (slot < 0)
        slot = freeSlot(isFree(0, play.id) ? 0 : prepared, play.id);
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
    takePrepared(play.id);
    // The performer that keeps its place, when it is free; else the place moves.
    const int owner = keeperOf(play.id);
    int slot = m_zoned ? freeSlot(owner, play.id) : 0;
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

int Performances::keeperOf(quint64 id) const
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].performer.controller->keeps(id))
            return int(i);
    }
    return -1;
}

void Performances::prepareOn(int slot, const OccasionPlay& play)
{
    takePrepared(play.id);
    m_prepared.push_back({play.id, slot});
    if (m_hooks.setTask)
        m_hooks.setTask(slot, play.taskName);
    m_slots[size_t(slot)].performer.controller->prepareOccasion(play.id, play.taskName,
                                                                play.playMode);
}

void Performances::prepareOccasion(const OccasionPlay& play)
{
    // Without zones the window's performer opens ahead (beside what it plays, if anything).
    if (play.zones == kEveryZone) {
        m_slots.front().performer.controller->prepareOccasion(play.id, play.taskName,
                                                              play.playMode);
        return;
    }
    // With zones a free performer opens it ahead, the one that takes the start then unless
    // performer 0 comes free in that second; occasions starting in the same second each on
    // one of their own. No performer is made for it: one may not be needed at the start.
    if (slotOf(play.id) >= 0)
        return;
    const int slot = freeSlot(-1, play.id, false);
    if (slot >= 0)
        prepareOn(slot, play);
}

void Performances::prepareResume(const OccasionPlay& play)
{
    // Without zones the window's performer resumes it; with them the performer that keeps
    // its place, when that is free (elsewhere the place is handed over at the start).
    if (play.zones == kEveryZone) {
        m_slots.front().performer.controller->prepareOccasion(play.id, play.taskName,
                                                              play.playMode);
        return;
    }
    const int owner = keeperOf(play.id);
    if (owner >= 0 && slotOf(play.id) < 0 && isFree(owner, play.id))
        prepareOn(owner, play);
}

void Performances::withdrawPrepared()
{
    m_slots.front().performer.controller->withdrawPrepared();
    for (const auto& [id, slot] : std::exchange(m_prepared, {})) {
        Slot& s = m_slots[size_t(slot)];
        if (slot == 0 || s.occasion != 0)
            continue;
        s.performer.controller->withdrawPrepared();
        if (m_hooks.setTask)
            m_hooks.setTask(slot, {});
    }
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
