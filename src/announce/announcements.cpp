#include "announcements.h"

#include "builtinsounds.h"
#include "mediaplayer.h"
#include "playrecord.h"
#include "speechstream.h"
#include "speechtext.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

struct Announcements::Running
{
    quint64 id = 0;
    bool emergency = false;
    AnnouncementRequest request;
    QString spoken; // the text as it is spoken
    qint64 startedMs = 0;
    bool chimeDone = false;
    int filePlays = 0;
    bool alarmInstead = false; // the emergency's file could not be played
    std::unique_ptr<SpeechStream> stream;
    std::unique_ptr<LiveSound> live;
    QString failure;               // why its sound could not be started
    bool raisedVolume = false;     // it set the announcement's volume, to be given back
    quint64 zoneMask = kEveryZone; // the occasions' zones it takes

    QString what() const
    {
        if (emergency)
            return u"紧急广播"_s;
        if (request.kind == AnnouncementRequest::Kind::Live)
            return u"实时喊话"_s;
        return request.kind == AnnouncementRequest::Kind::Text ? u"文字广播"_s : u"文件广播"_s;
    }
};

Announcements::Announcements(PlaybackPort& timetable, PlayerSource player, PlayRecord& record,
                             Hooks hooks, QObject* parent)
    : QObject(parent), m_timetable(timetable), m_playerSource(std::move(player)), m_record(record),
      m_hooks(std::move(hooks))
{}

MediaPlayer& Announcements::player()
{
    if (!m_player) {
        m_player = m_playerSource();
        m_player->setItemEndHandler(
            [this](MediaPlayer::ItemEnd how) { onItemEnd(how == MediaPlayer::ItemEnd::Failed); });
    }
    return *m_player;
}

Announcements::~Announcements()
{
    if (!m_player)
        return;
    m_player->setItemEndHandler({});
    if (m_current) {
        m_player->close();
        if (m_current->emergency && m_hooks.restoreAfterEmergency)
            m_hooks.restoreAfterEmergency();
    }
}

bool Announcements::announcing() const
{
    return m_current && !m_current->emergency;
}

quint64 Announcements::currentId() const
{
    return m_current ? m_current->id : 0;
}

QStringList Announcements::currentZones() const
{
    return m_current ? m_current->request.zones : QStringList();
}

float Announcements::liveLevel() const
{
    return m_current && m_current->live ? m_current->live->level() : -1.0f;
}

bool Announcements::emergencyActive() const
{
    return m_current && m_current->emergency;
}

qint64 Announcements::emergencyStartedMs() const
{
    return emergencyActive() ? m_current->startedMs : -1;
}

QString Announcements::zonesText(const QStringList& zones)
{
    return zones.isEmpty() ? AnnouncementWords::WholeCampus : zones.join(u'、');
}

bool Announcements::check(const AnnouncementRequest& request, bool emergency, QString* error) const
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!emergency && emergencyActive())
        return refuse(u"紧急广播正在进行，不能开始其他广播。"_s);
    if (request.times < 1 || request.times > AnnouncementRequest::kMaxTimes)
        return refuse(u"播放次数只能是 1 到 %1 次。"_s.arg(AnnouncementRequest::kMaxTimes));
    for (const QString& zone : request.zones) {
        if (zone != AnnouncementWords::WholeCampus &&
            !(m_hooks.zoneKnown && m_hooks.zoneKnown(zone)))
            return refuse(u"没有名为“%1”的分区。"_s.arg(zone));
    }
    if (request.kind == AnnouncementRequest::Kind::File) {
        const QFileInfo file(request.file);
        if (request.file.isEmpty() || !file.isFile() || !file.isReadable())
            return refuse(u"找不到声音文件：%1"_s.arg(request.file));
    }
    if (request.kind == AnnouncementRequest::Kind::Live) {
        if (emergency || !m_hooks.startLive)
            return refuse(u"不能实时喊话"_s);
        if (request.input.isEmpty())
            return refuse(u"没有选择话筒（输入）"_s);
    }
    return true;
}

quint64 Announcements::announce(const AnnouncementRequest& request, QString* error)
{
    if (!check(request, false, error))
        return 0;
    auto running = std::make_unique<Running>();
    running->request = request;
    if (request.kind == AnnouncementRequest::Kind::Text) {
        const SpeechText text = SpeechText::prepare(request.text);
        if (!text.ok()) {
            if (error)
                *error = text.error;
            return 0;
        }
        running->spoken = text.spoken;
    }
    if (m_hooks.zoneMask)
        running->zoneMask = m_hooks.zoneMask(request.zones);
    if (running->zoneMask == 0)
        running->zoneMask = kEveryZone;
    running->id = m_nextId++;
    const quint64 id = running->id;
    return begin(std::move(running), error) ? id : 0;
}

bool Announcements::startEmergency(const AnnouncementRequest& request, QString* error)
{
    if (emergencyActive()) {
        if (error)
            *error = u"紧急广播已经在进行。"_s;
        return false;
    }
    AnnouncementRequest r = request;
    r.zones.clear(); // every zone
    r.times = 1;
    const bool hasText = r.kind == AnnouncementRequest::Kind::Text && !r.text.trimmed().isEmpty();
    auto running = std::make_unique<Running>();
    if (r.kind == AnnouncementRequest::Kind::File && !check(r, true, error))
        return false;
    if (hasText) {
        const SpeechText text = SpeechText::prepare(r.text);
        if (!text.ok()) {
            if (error)
                *error = text.error;
            return false;
        }
        running->spoken = text.spoken;
    }
    running->emergency = true;
    running->request = r;
    running->id = m_nextId++;
    return begin(std::move(running), error);
}

bool Announcements::begin(std::unique_ptr<Running> running, QString* error)
{
    running->startedMs = m_hooks.nowMs ? m_hooks.nowMs() : QDateTime::currentMSecsSinceEpoch();
    std::unique_ptr<Running> before = std::move(m_current);
    if (before) {
        // What was playing gives way; its stream goes with it.
        player().close();
        m_current = std::move(before);
        finish(running->emergency ? u"被紧急广播打断"_s : u"被新的广播取代"_s,
               running->request.source);
    }
    m_current = std::move(running);
    Running& r = *m_current;
    takeSpeakers(r.zoneMask);
    if (r.emergency && m_hooks.raiseForEmergency)
        m_hooks.raiseForEmergency();
    else if (!r.emergency && !m_partial && m_hooks.setVolume) {
        m_hooks.setVolume(kAnnouncementVolume);
        r.raisedVolume = true;
    }
    QString detail = u"来源：%1，分区：%2"_s.arg(r.request.source, zonesText(r.request.zones));
    if (!r.spoken.isEmpty())
        detail += u"，文字：%1"_s.arg(r.request.text.simplified());
    else if (r.request.kind == AnnouncementRequest::Kind::File)
        detail += u"，文件：%1"_s.arg(r.request.file);
    else if (r.request.kind == AnnouncementRequest::Kind::Live)
        detail += u"，话筒：%1"_s.arg(r.request.input);
    else
        detail += u"，警报声"_s;
    m_record.add(r.emergency ? PlayRecord::EmergencyStart : PlayRecord::AnnouncementStart, r.what(),
                 detail);
    QString why;
    if (!playNext()) {
        why = r.failure.isEmpty() ? u"无法播放"_s : r.failure;
        if (error)
            *error = why;
        finish(why, r.request.source);
        return false;
    }
    if (r.emergency)
        emit emergencyChanged(true);
    else
        emit announcementStarted(r.id);
    return true;
}

bool Announcements::playNext()
{
    Running& r = *m_current;
    r.stream.reset();
    QString error;
    if (r.request.kind == AnnouncementRequest::Kind::Live) {
        // The voice goes straight to the zones' streams, past the player; a lost input ends
        // it here, on this thread.
        r.live = m_hooks.startLive(
            r.request,
            [this, id = r.id](const QString& why) {
                QMetaObject::invokeMethod(
                    this, [this, id, why] { onLiveLost(id, why); }, Qt::QueuedConnection);
            },
            &r.failure);
        return r.live != nullptr;
    }
    const auto stream = [&](SpeechStream::Plan plan) {
        r.stream = SpeechStream::start(std::move(plan), &error);
        if (!r.stream)
            return false;
        player().setAutoStart(true);
        player().open(r.stream->url(), 0.0);
        return true;
    };
    const bool file = r.request.kind == AnnouncementRequest::Kind::File && !r.alarmInstead;
    if (!file) {
        if (!r.spoken.isEmpty())
            return stream(SpeechStream::Plan::speech(r.spoken, r.request.chime && !r.emergency,
                                                     r.emergency ? 0 : r.request.times));
        return stream(SpeechStream::Plan::ofSound(BuiltinSounds::alarm(), false, 0, 0));
    }
    if (r.request.chime && !r.emergency && !r.chimeDone) {
        r.chimeDone = true;
        return stream(SpeechStream::Plan::ofSound(BuiltinSounds::chime(), false, 1, 0));
    }
    ++r.filePlays;
    player().setAutoStart(true);
    player().open(r.request.file, 0.0);
    return true;
}

void Announcements::onItemEnd(bool failed)
{
    if (!m_current)
        return;
    Running& r = *m_current;
    const bool wasFile =
        r.request.kind == AnnouncementRequest::Kind::File && !r.alarmInstead && r.filePlays > 0;
    if (failed && wasFile && r.emergency) {
        // The emergency is heard whatever happens to its file: the alarm instead.
        r.alarmInstead = true;
        m_record.add(PlayRecord::ItemGivenUp, r.what(),
                     u"%1：%2，改播警报声"_s.arg(r.request.file, player().failureReason()));
        playNext();
        return;
    }
    if (failed && r.emergency) {
        // The alarm itself could not be played (no sound output, say): tried again in a
        // second rather than as fast as the player refuses it.
        QTimer::singleShot(1000, this, [this, id = r.id] {
            if (m_current && m_current->id == id)
                playNext();
        });
        return;
    }
    if (failed) {
        const QString reason = player().failureReason();
        finish(reason.isEmpty() ? u"无法播放"_s : u"无法播放：%1"_s.arg(reason), {});
        return;
    }
    if (r.emergency || (wasFile && r.filePlays < r.request.times) ||
        (r.request.kind == AnnouncementRequest::Kind::File && r.filePlays == 0)) {
        playNext();
        return;
    }
    finish(u"播放完毕"_s, {});
}

void Announcements::onLiveLost(quint64 id, const QString& why)
{
    if (m_current && m_current->id == id && m_current->live)
        finish(why, {});
}

bool Announcements::endAnnouncement(const QString& source, quint64 id)
{
    if (!announcing() || (id != 0 && id != m_current->id))
        return false;
    player().close();
    finish(u"被停止"_s, source);
    return true;
}

bool Announcements::stopEmergency(const QString& source)
{
    if (!emergencyActive())
        return false;
    player().close();
    finish(u"被停止"_s, source);
    return true;
}

void Announcements::finish(const QString& how, const QString& source)
{
    std::unique_ptr<Running> r = std::move(m_current);
    if (!r)
        return;
    r->stream.reset();
    r->live.reset();
    QString detail = how;
    if (!source.isEmpty())
        detail += u"（%1）"_s.arg(source);
    detail += u"，分区：%1"_s.arg(zonesText(r->request.zones));
    m_record.add(r->emergency ? PlayRecord::EmergencyEnd : PlayRecord::AnnouncementEnd, r->what(),
                 detail);
    if (r->emergency && m_hooks.restoreAfterEmergency)
        m_hooks.restoreAfterEmergency();
    if (r->raisedVolume && m_hooks.restoreVolume)
        m_hooks.restoreVolume();
    // A successor (begin) takes the speakers over at once; otherwise they go back.
    const bool succeeded = how == u"被紧急广播打断"_s || how == u"被新的广播取代"_s;
    if (!succeeded)
        giveSpeakersBack();
    if (r->emergency)
        emit emergencyChanged(false);
    else
        emit announcementEnded(r->id, how);
}

void Announcements::takeSpeakers(quint64 zones)
{
    if (zones != kEveryZone) {
        if (m_holding) {
            // From an announcement to every zone: everything was cut.
            m_holding = false;
            m_given.clear();
        } else if (!m_partial) {
            for (const auto& [id, play] : m_zoned)
                m_given[id] = play.zones;
        }
        holdZones(zones);
        if (m_hooks.setOwnLane)
            m_hooks.setOwnLane(zones);
        return;
    }
    if (m_partial) {
        // From an announcement to some zones: what still plays is cut as well.
        for (const auto& [id, given] : m_given)
            m_timetable.interruptOccasion(id);
        m_given.clear();
        m_partial = 0;
        if (m_hooks.setOwnLane)
            m_hooks.setOwnLane(0);
        m_holding = true;
        m_timetable.withdrawPrepared();
        if (m_hasHolder)
            m_timetable.interruptOccasion(m_holder.id);
        m_timetable.stopPlayback();
        return;
    }
    if (m_holding)
        return;
    m_holding = true;
    m_timetable.withdrawPrepared();
    if (m_hasHolder)
        m_timetable.interruptOccasion(m_holder.id);
    for (const auto& [id, play] : m_zoned)
        m_timetable.interruptOccasion(id);
    m_timetable.stopPlayback();
}

void Announcements::giveZones(quint64 id, const OccasionPlay& play, quint64 zones)
{
    const auto given = m_given.find(id);
    const quint64 had = given == m_given.end() ? 0 : given->second;
    if (zones == had)
        return;
    if (zones == 0) {
        m_timetable.interruptOccasion(id);
        m_given.erase(given);
    } else if (had == 0) {
        OccasionPlay p = play;
        p.zones = zones;
        m_timetable.resumeOccasion(p);
        m_given[id] = zones;
    } else {
        m_timetable.occasionZones(id, zones);
        given->second = zones;
    }
}

void Announcements::holdZones(quint64 zones)
{
    m_partial = zones;
    for (const auto& [id, play] : m_zoned)
        giveZones(id, play, play.zones & ~zones);
    if (!zones)
        m_given.clear();
}

void Announcements::giveSpeakersBack()
{
    if (m_partial) {
        holdZones(0);
        if (m_hooks.setOwnLane)
            m_hooks.setOwnLane(0);
        return;
    }
    if (!m_holding)
        return;
    m_holding = false;
    if (m_hasHolder)
        m_timetable.resumeOccasion(m_holder);
    for (const auto& [id, play] : m_zoned)
        m_timetable.resumeOccasion(play);
}

void Announcements::playOccasion(const OccasionPlay& play)
{
    if (play.zones != kEveryZone)
        m_zoned[play.id] = play;
    else {
        m_holder = play;
        m_hasHolder = true;
    }
    if (m_holding)
        return; // it gets the speakers when the announcement ends
    if (m_partial && play.zones != kEveryZone) {
        // Only the zones the announcement leaves it; none: it starts at the end.
        m_given.erase(play.id);
        if (const quint64 zones = play.zones & ~m_partial) {
            OccasionPlay p = play;
            p.zones = zones;
            m_given[play.id] = zones;
            m_timetable.playOccasion(p);
        }
        return;
    }
    m_timetable.playOccasion(play);
}

void Announcements::resumeOccasion(const OccasionPlay& play)
{
    if (play.zones != kEveryZone)
        m_zoned[play.id] = play;
    else {
        m_holder = play;
        m_hasHolder = true;
    }
    if (m_partial && play.zones != kEveryZone) {
        m_given.erase(play.id);
        giveZones(play.id, play, play.zones & ~m_partial);
        return;
    }
    if (!m_holding)
        m_timetable.resumeOccasion(play);
}

void Announcements::interruptOccasion(quint64 id)
{
    if (m_hasHolder && m_holder.id == id)
        m_hasHolder = false;
    m_zoned.erase(id);
    // While an announcement holds the speakers the occasion was cut already, its place kept.
    if (m_partial) {
        if (m_given.erase(id))
            m_timetable.interruptOccasion(id);
        return;
    }
    if (!m_holding)
        m_timetable.interruptOccasion(id);
}

void Announcements::forgetOccasion(quint64 id)
{
    if (m_hasHolder && m_holder.id == id)
        m_hasHolder = false;
    m_zoned.erase(id);
    m_given.erase(id);
    m_timetable.forgetOccasion(id);
}

void Announcements::occasionZones(quint64 id, quint64 zones)
{
    const auto it = m_zoned.find(id);
    if (it != m_zoned.end())
        it->second.zones = zones;
    if (m_partial && it != m_zoned.end()) {
        giveZones(id, it->second, zones & ~m_partial);
        return;
    }
    if (!m_holding)
        m_timetable.occasionZones(id, zones);
}

void Announcements::stopOccasion(quint64 id)
{
    m_zoned.erase(id);
    if (m_partial) {
        // Ended: playing in other zones it stops there; cut, its kept place goes.
        if (m_given.erase(id))
            m_timetable.stopOccasion(id);
        else
            m_timetable.forgetOccasion(id);
        return;
    }
    if (!m_holding)
        m_timetable.stopOccasion(id);
}

void Announcements::stopPlayback()
{
    m_hasHolder = false;
    m_zoned.clear();
    m_given.clear();
    if (!m_holding)
        m_timetable.stopPlayback();
}

void Announcements::closePlayer()
{
    // The scheduled shutdown: an announcement ends with the rest; the emergency goes on, and
    // the power-off waits for it.
    m_hasHolder = false;
    m_zoned.clear();
    m_given.clear();
    if (announcing()) {
        player().close();
        finish(u"被定时关机停止"_s, {});
    }
    m_timetable.closePlayer();
}

// What of an occasion may be prepared while an announcement holds some zones: the zones it
// leaves, or nothing when it holds them all (or the occasion has none left).
std::optional<OccasionPlay> Announcements::preparable(const OccasionPlay& play) const
{
    if (m_holding)
        return std::nullopt;
    if (!m_partial || play.zones == kEveryZone)
        return play;
    OccasionPlay p = play;
    p.zones &= ~m_partial;
    return p.zones ? std::optional(p) : std::nullopt;
}

void Announcements::prepareOccasion(const OccasionPlay& play)
{
    if (const auto p = preparable(play))
        m_timetable.prepareOccasion(*p);
}

void Announcements::prepareResume(const OccasionPlay& play)
{
    if (const auto p = preparable(play))
        m_timetable.prepareResume(*p);
}

void Announcements::withdrawPrepared()
{
    if (!m_holding)
        m_timetable.withdrawPrepared();
}
