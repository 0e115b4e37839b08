#include "timetable.h"

#include "calendar.h"
#include "localmoment.h"
#include "momenttext.h"
#include "schedulerformstate.h"
#include "taskvolume.h"

#include "holidaytable.h"
#include "taskrecord.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kNever = std::numeric_limits<qint64>::max();

// A task moment as one number, for the memos of a round.
qint64 packed(const TaskMoment& m)
{
    qint64 v = static_cast<qint64>(m.kind) * 10000 + m.year;
    for (const int part : {m.month, m.day, m.hour, m.minute, m.second})
        v = v * 100 + part;
    return v;
}

// The first second after s at which one of the seconds of the day in `events` (sorted)
// comes, assuming the UTC offset of s; when the offset changes before it, the first second
// of the new offset instead, so that the caller looks again from there.
qint64 nextClockEvent(qint64 s, const LocalMoment& lm, const std::vector<int>& events)
{
    if (events.empty())
        return kNever;
    const int sod = lm.hour * 3600 + lm.minute * 60 + lm.second;
    const auto it = std::upper_bound(events.begin(), events.end(), sod);
    const qint64 candidate =
        it != events.end() ? s + (*it - sod) : s + (86400 - sod) + events.front();
    if (toLocalMoment(candidate).utcOffsetSecs == lm.utcOffsetSecs)
        return candidate;
    qint64 lo = s;
    qint64 hi = candidate;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (toLocalMoment(mid).utcOffsetSecs == lm.utcOffsetSecs ? lo : hi) = mid;
    }
    return hi;
}

} // namespace

Timetable::Timetable(const TaskTable& tasks, const HolidayTable& holidays,
                     const SchedulerFormState& form)
    : m_tasks(tasks), m_holidays(holidays), m_form(form)
{}

void Timetable::refreshTables()
{
    if (!m_holidaysBuilt || m_holidayGeneration != m_holidays.generation()) {
        m_holidaysBuilt = true;
        m_holidayGeneration = m_holidays.generation();
        m_holidayDates.clear();
        for (const QString& date : m_holidays.slotList()) {
            if (!date.isEmpty())
                m_holidayDates.insert(date);
        }
        m_workdayDates = QSet<QString>(m_holidays.workdays().begin(), m_holidays.workdays().end());
    }
    if (m_taskTimesBuilt && m_taskGeneration == m_tasks.generation())
        return;
    m_taskTimesBuilt = true;
    m_taskGeneration = m_tasks.generation();
    m_index.refresh(m_tasks);
    m_times.assign(static_cast<size_t>(m_tasks.size()), SlotTimes{});
    m_clockEvents.clear();
    m_fullStarts.clear();
    for (int i = 0; i < m_tasks.size(); ++i) {
        const TaskRecord& t = m_tasks.at(i);
        if (t.Time.isEmpty())
            continue;
        SlotTimes& times = m_times[static_cast<size_t>(i)];
        times.start = readTaskMoment(t.Time);
        times.end = readTaskMoment(t.Duration);
        if (times.start.kind == TaskMoment::Kind::TimeOfDay)
            m_clockEvents.push_back(times.start.secondOfDay());
        else if (const auto at = momentOfFull(times.start))
            m_fullStarts.push_back(*at);
    }
    std::sort(m_clockEvents.begin(), m_clockEvents.end());
    m_clockEvents.erase(std::unique(m_clockEvents.begin(), m_clockEvents.end()),
                        m_clockEvents.end());
    std::sort(m_fullStarts.begin(), m_fullStarts.end());
    m_fullStarts.erase(std::unique(m_fullStarts.begin(), m_fullStarts.end()), m_fullStarts.end());
}

bool Timetable::isPlayDay(qint64 s)
{
    refreshTables();
    const LocalMoment lm = toLocalMoment(s);
    return isPlayDate(formatDate(lm), DayOfWeek(lm.year, lm.month, lm.day));
}

bool Timetable::isPlayDate(const QString& date, int dayOfWeek) const
{
    return ::isPlayDay(m_holidayDates.contains(date), m_form.restDayChecked(dayOfWeek),
                       m_workdayDates.contains(date));
}

const Occasion* Timetable::holder() const
{
    const auto it = m_occasions.find(m_holderId);
    return it == m_occasions.end() ? nullptr : &it->second;
}

QString Timetable::dismissKey(const Occasion& o)
{
    return o.name + u'\n' + o.startText + u'\n' + QString::number(o.start);
}

void Timetable::add(Occasion occasion)
{
    occasion.id = m_nextId++;
    m_byHolding.insert({-occasion.start, occasion.end, occasion.slot, occasion.id});
    m_byEnd.insert({occasion.end, occasion.id});
    m_underWay.insert(dismissKey(occasion));
    m_occasions.emplace(occasion.id, std::move(occasion));
}

void Timetable::rekey(quint64 id, int slot, qint64 end)
{
    Occasion& o = m_occasions.at(id);
    m_byHolding.erase({-o.start, o.end, o.slot, o.id});
    m_byEnd.erase({o.end, o.id});
    o.slot = slot;
    o.end = end;
    m_byHolding.insert({-o.start, o.end, o.slot, o.id});
    m_byEnd.insert({o.end, o.id});
}

void Timetable::remove(quint64 id)
{
    const auto it = m_occasions.find(id);
    if (it == m_occasions.end())
        return;
    const Occasion& o = it->second;
    m_byHolding.erase({-o.start, o.end, o.slot, o.id});
    m_byEnd.erase({o.end, o.id});
    m_held.erase(id);
    m_underWay.remove(dismissKey(o));
    m_occasions.erase(it);
}

TimetableChange Timetable::playChange(TimetableChange::Kind kind, const Occasion& o) const
{
    TimetableChange c{kind, o, QString(), 0};
    if (o.slot >= 0 && o.slot < m_tasks.size()) {
        const TaskRecord& t = m_tasks.at(o.slot);
        c.playMode = t.Recurrence;
        c.volume = taskVolume(t.Type);
    }
    return c;
}

bool Timetable::tryStart(int slot, qint64 startSecs, int dayOfWeek, const QString& date,
                         MomentMemo& memo)
{
    const TaskRecord& t = m_tasks.at(slot);
    const SlotTimes& times = m_times[static_cast<size_t>(slot)];
    if (!playDatePasses(t.Device, dayOfWeek) || !isPlayDate(date, dayOfWeek))
        return false;
    const auto endKey = std::make_tuple(startSecs, packed(times.start), packed(times.end));
    auto known = memo.ends.find(endKey);
    if (known == memo.ends.end())
        known = memo.ends.emplace(endKey, occasionEnd(startSecs, times.start, times.end)).first;
    const std::optional<qint64> end = known->second;
    if (!end)
        return false;
    Occasion o;
    o.slot = slot;
    o.name = t.Name;
    o.startText = t.Time;
    o.start = startSecs;
    o.end = *end;
    const QString key = dismissKey(o);
    if (m_dismissed.contains(key))
        return false;
    // An occasion is under way once: a take-up after a change of the tasks meets the ones
    // already under way (two slots of one name and start text make one occasion).
    if (m_underWay.contains(key))
        return false;
    add(std::move(o));
    return true;
}

void Timetable::startsAt(qint64 s, const QString& clock, const QString& full)
{
    const LocalMoment lm = toLocalMoment(s);
    const int dow = DayOfWeek(lm.year, lm.month, lm.day);
    const QString date = full.left(10);
    MomentMemo memo;
    for (const QString* text : {&clock, &full}) {
        for (int slot : m_index.startSlots(*text)) {
            if (m_times[static_cast<size_t>(slot)].start.readable())
                tryStart(slot, s, dow, date, memo);
        }
    }
}

void Timetable::takeUp(Round& round, qint64 s, bool throughNow)
{
    const qint64 before = throughNow ? s + 1 : s;
    MomentMemo memo;
    for (int slot = 0; slot < m_tasks.size(); ++slot) {
        const TaskMoment& start = m_times[static_cast<size_t>(slot)].start;
        if (!start.readable())
            continue;
        auto last = memo.starts.find(packed(start));
        if (last == memo.starts.end()) {
            std::optional<qint64> at;
            if (start.kind == TaskMoment::Kind::TimeOfDay)
                at = lastMomentWithClock(before, start);
            else
                at = momentOfFull(start);
            last = memo.starts.emplace(packed(start), at).first;
        }
        const std::optional<qint64> at = last->second;
        if (!at || *at >= before)
            continue;
        auto day = memo.days.find(*at);
        if (day == memo.days.end()) {
            const LocalMoment lm = toLocalMoment(*at);
            day = memo.days
                      .emplace(*at, std::pair{DayOfWeek(lm.year, lm.month, lm.day), formatDate(lm)})
                      .first;
        }
        const quint64 id = m_nextId;
        if (m_shutDown.contains(m_tasks.at(slot).Name + u'\n' + m_tasks.at(slot).Time + u'\n' +
                                QString::number(*at)))
            continue;
        if (!tryStart(slot, *at, day->second.first, day->second.second, memo))
            continue;
        if (m_occasions.at(id).end <= s)
            remove(id);
        else if (*at < s)
            round.takenUp.insert(id);
    }
}

Timetable::Round Timetable::beginRound() const
{
    Round round;
    round.previous = m_holderId;
    if (const Occasion* h = holder())
        round.previousOccasion = *h;
    return round;
}

void Timetable::drop(Round& round, quint64 id)
{
    if (const auto held = m_held.find(id); held != m_held.end())
        round.goneHolders.push_back({m_occasions.at(id), held->second});
    else if (zoned())
        round.out.append({TimetableChange::Kind::Forget, m_occasions.at(id), QString(), 0});
    else if (id == round.previous)
        round.previousGone = true;
    else
        round.out.append({TimetableChange::Kind::Forget, m_occasions.at(id), QString(), 0});
    remove(id);
}

void Timetable::followEdit(Round& round)
{
    // An edit keeps an occasion while its task keeps its name and start text; its slot and
    // end follow the edit.
    std::vector<quint64> ids;
    for (const auto& [id, o] : m_occasions)
        ids.push_back(id);
    if (ids.empty())
        return;
    // The first slot of each name and start text, found once for all the occasions.
    QHash<QString, int> firstSlot;
    firstSlot.reserve(m_tasks.size());
    for (int i = m_tasks.size() - 1; i >= 0; --i)
        firstSlot.insert(m_tasks.at(i).Name + u'\n' + m_tasks.at(i).Time, i);
    for (quint64 id : ids) {
        const Occasion& o = m_occasions.at(id);
        const int slot = firstSlot.value(o.name + u'\n' + o.startText, -1);
        const std::optional<qint64> end =
            slot < 0 ? std::nullopt
                     : occasionEnd(o.start, m_times[static_cast<size_t>(slot)].start,
                                   m_times[static_cast<size_t>(slot)].end);
        if (!end) {
            drop(round, id);
            continue;
        }
        rekey(id, slot, *end);
    }
}

void Timetable::finishRound(Round& round, qint64 s, bool takeUpRule)
{
    using Kind = TimetableChange::Kind;
    // With zones, and once more after the zones are gone (the occasions still playing).
    if (zoned() || !m_held.empty()) {
        finishZonedRound(round, s);
        return;
    }
    QList<TimetableChange>& out = round.out;
    const Occasion* now =
        m_byHolding.empty() ? nullptr : &m_occasions.at(std::get<3>(*m_byHolding.begin()));
    const quint64 nowId = now ? now->id : 0;
    if (round.previous != 0 && round.previousGone)
        out.append({takeUpRule && nowId != 0 ? Kind::Forget : Kind::Stop, round.previousOccasion,
                    QString(), 0});
    if (nowId != round.previous) {
        if (round.previous != 0 && !round.previousGone)
            out.append(playChange(Kind::Interrupt, m_occasions.at(round.previous)));
        if (now) {
            Occasion& o = m_occasions.at(nowId);
            TimetableChange c = playChange(o.heard ? Kind::Resume : Kind::Start, o);
            if (!o.heard && round.takenUp.contains(nowId))
                c.joinSecs = s - o.start;
            out.append(c);
            o.heard = true;
        }
    }
    m_holderId = nowId;
}

void Timetable::setZones(quint64 zones, ZoneCover cover)
{
    // What holds the speakers goes on playing, in the zones it then holds.
    if (zones != 0 && m_zoneBits == 0 && m_held.empty() && m_holderId != 0)
        m_held[m_holderId] = kEveryZone;
    m_zoneBits = zones;
    m_cover = std::move(cover);
}

QList<TimetableChange> Timetable::handleZoneChange(qint64 s)
{
    refreshTables();
    Round round = beginRound();
    finishRound(round, s, false);
    return round.out;
}

const Occasion* Timetable::zoneHolder(int zone) const
{
    const quint64 bit = quint64(1) << zone;
    for (const auto& [id, zones] : m_held) {
        if (zones & bit)
            return &m_occasions.at(id);
    }
    return nullptr;
}

quint64 Timetable::heldZones(quint64 id) const
{
    if (!zoned() && m_held.empty())
        return id != 0 && id == m_holderId ? kEveryZone : 0;
    const auto it = m_held.find(id);
    return it == m_held.end() ? 0 : it->second;
}

void Timetable::finishZonedRound(Round& round, qint64 s)
{
    using Kind = TimetableChange::Kind;
    QList<TimetableChange>& out = round.out;
    // Each zone's holder: the first occasion in holding order whose task covers the zone.
    // After the zones are gone, the whole campus is one zone again.
    std::vector<quint64> zones;
    if (zoned()) {
        for (int z = 0; z < 64; ++z) {
            if (m_zoneBits & (quint64(1) << z))
                zones.push_back(quint64(1) << z);
        }
    } else {
        zones.push_back(kEveryZone);
    }
    std::map<QString, quint64> covers;
    const auto coverOf = [&](const Occasion& o) {
        if (!zoned() || !m_cover)
            return kEveryZone;
        const auto it = covers.find(o.name);
        return it != covers.end() ? it->second : covers[o.name] = m_cover(o.name);
    };
    std::map<quint64, quint64> now;
    for (const quint64 zone : zones) {
        for (const HolderKey& key : m_byHolding) {
            const quint64 id = std::get<3>(key);
            if (coverOf(m_occasions.at(id)) & zone) {
                now[id] |= zone;
                break;
            }
        }
    }
    // The ends first, then what gives up its last zone, what holds other zones, what plays
    // again or for the first time: a zone is let go before another occasion takes it.
    for (const auto& [o, held] : round.goneHolders) {
        TimetableChange c{Kind::Stop, o, QString(), 0};
        c.zones = held;
        out.append(c);
    }
    QList<TimetableChange> changed;
    QList<TimetableChange> started;
    for (const HolderKey& key : m_byHolding) {
        const quint64 id = std::get<3>(key);
        const auto was = m_held.find(id);
        const quint64 before = was == m_held.end() ? 0 : was->second;
        const quint64 after = now.count(id) ? now.at(id) : 0;
        if (before == after)
            continue;
        Occasion& o = m_occasions.at(id);
        if (after == 0) {
            TimetableChange c = playChange(Kind::Interrupt, o);
            c.zones = 0;
            out.append(c);
        } else if (before != 0) {
            TimetableChange c = playChange(Kind::Zones, o);
            c.zones = after;
            changed.append(c);
        } else {
            TimetableChange c = playChange(o.heard ? Kind::Resume : Kind::Start, o);
            if (!o.heard && round.takenUp.contains(id))
                c.joinSecs = s - o.start;
            c.zones = after;
            started.append(c);
            o.heard = true;
        }
    }
    out += changed;
    out += started;
    m_held = zoned() ? now : std::map<quint64, quint64>{};
    m_holderId = 0;
    for (const quint64 zone : zones) {
        for (const auto& [id, held] : now) {
            if (held & zone) {
                m_holderId = id;
                break;
            }
        }
        if (m_holderId != 0)
            break;
    }
}

QList<TimetableChange> Timetable::handleTaskChange(qint64 s)
{
    refreshTables();
    if (m_handledOnce && m_handledGeneration == m_tasks.generation())
        return {};
    m_handledOnce = true;
    m_handledGeneration = m_tasks.generation();
    Round round = beginRound();
    followEdit(round);
    takeUp(round, s, true);
    finishRound(round, s, false);
    return round.out;
}

QList<TimetableChange> Timetable::handleSecond(qint64 s, bool takeUpRule)
{
    using Kind = TimetableChange::Kind;
    refreshTables();
    // Seen by the generation the last round handled: a look-ahead reads the tables too.
    const bool tablesChanged = m_handledOnce && m_handledGeneration != m_tasks.generation();
    m_handledOnce = true;
    m_handledGeneration = m_tasks.generation();
    Round round = beginRound();

    if (takeUpRule) {
        std::vector<quint64> ids;
        for (const auto& [id, o] : m_occasions)
            ids.push_back(id);
        for (quint64 id : ids)
            drop(round, id);
        m_shutDown.clear();
        takeUp(round, s, false);
    } else if (tablesChanged) {
        followEdit(round);
        // What the new tasks make under way since before this second is taken up now.
        takeUp(round, s, false);
    }

    while (!m_byEnd.empty() && m_byEnd.begin()->first <= s)
        drop(round, m_byEnd.begin()->second);

    const QString full = formatFullMoment(toLocalMoment(s));
    const QString clock = full.mid(11);
    startsAt(s, clock, full);

    finishRound(round, s, takeUpRule);
    QList<TimetableChange>& out = round.out;

    const QString at = m_form.shutdownTime();
    if (!at.isEmpty() && at == clock && m_form.shutdownEnabled() && isPlayDay(s)) {
        for (const auto& [id, o] : m_occasions) {
            m_shutDown.insert(dismissKey(o));
            if (m_held.empty() ? id != m_holderId : !m_held.count(id))
                out.append({Kind::Forget, o, QString(), 0});
        }
        m_occasions.clear();
        m_underWay.clear();
        m_byHolding.clear();
        m_byEnd.clear();
        m_held.clear();
        m_holderId = 0;
        out.append({Kind::Shutdown, Occasion{}, QString(), 0});
    }
    return out;
}

QList<TimetableChange> Timetable::dismissAll()
{
    QList<TimetableChange> out;
    for (const auto& [id, o] : m_occasions) {
        m_dismissed.insert(dismissKey(o));
        const bool holds = m_held.empty() ? id == m_holderId : m_held.count(id) > 0;
        TimetableChange c{holds ? TimetableChange::Kind::Stop : TimetableChange::Kind::Forget, o,
                          QString(), 0};
        if (!m_held.empty())
            c.zones = holds ? m_held.at(id) : 0;
        out.append(c);
    }
    m_occasions.clear();
    m_underWay.clear();
    m_byHolding.clear();
    m_byEnd.clear();
    m_held.clear();
    m_holderId = 0;
    return out;
}

qint64 Timetable::nextEventAfter(qint64 s)
{
    refreshTables();
    qint64 best = kNever;
    if (!m_byEnd.empty())
        best = std::max(m_byEnd.begin()->first, s + 1);
    const auto full = std::upper_bound(m_fullStarts.begin(), m_fullStarts.end(), s);
    if (full != m_fullStarts.end())
        best = std::min(best, *full);
    const LocalMoment lm = toLocalMoment(s);
    best = std::min(best, nextClockEvent(s, lm, m_clockEvents));
    if (m_form.shutdownEnabled()) {
        const TaskMoment at = readTaskMoment(m_form.shutdownTime());
        if (at.kind == TaskMoment::Kind::TimeOfDay)
            best = std::min(best, nextClockEvent(s, lm, {at.secondOfDay()}));
    }
    return best;
}
