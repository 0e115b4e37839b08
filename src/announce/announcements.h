#pragma once

#include "announcement.h"
#include "playbackport.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class MediaPlayer;
class PlayRecord;
class SpeechStream;

// Announcements and the emergency broadcast, between the scheduler and the playback of the
// timetable. While one is on it holds the speakers: what the timetable plays is cut (its
// place kept, as for any interruption), the announcement plays on a player of its own, and
// when it ends the speakers go back to the occasion that holds them by then, which resumes
// where it was cut. The scheduler goes on meanwhile; what it asks is kept for that moment.
//
// With zones in use, an announcement to some zones takes only those: an occasion that holds
// none of its zones any more is cut (its place kept), one that keeps other zones plays on
// there, and the zones are held back from what the timetable gives them meanwhile. At the
// end each occasion gets its zones back: a performance that played on is joined where it
// is, a cut one resumes where it was cut. The live voice (实时喊话) to some zones likewise;
// the emergency takes every zone.
//
// An announcement ends when its sound ends or someone ends it; a later one takes the place
// of the one playing. The emergency broadcast ends an announcement, takes no others while it
// runs, repeats its sound until stopEmergency() (not by "停止当前播放"), and while it runs
// the scheduled shutdown waits (emergencyActive()). Each start and end goes into the play
// record with who asked and the zones.
class Announcements final : public QObject, public PlaybackPort
{
    Q_OBJECT
public:
    struct Hooks
    {
        // The emergency is heard everywhere at full loudness: raise() before its sound,
        // restore() after it (this computer's mixer; muted or turned-down rooms).
        std::function<void()> raiseForEmergency;
        std::function<void()> restoreAfterEmergency;
        // The volume of an announcement on the mixer (0..65535); nothing when empty. After
        // it (before what it interrupted resumes at its own volume) restoreVolume() gives
        // back the volume found before it.
        std::function<void(int)> setVolume;
        std::function<void()> restoreVolume;
        // Whether a zone name is known (besides 全校); empty: only 全校 is.
        std::function<bool(const QString&)> zoneKnown;
        // While the timetable decides per zone (the broadcast, with zones): the zones named
        // as a mask of the occasions' zones; kEveryZone when they are every zone (全校) or
        // the timetable has one zone. Empty: always kEveryZone.
        std::function<quint64(const QStringList&)> zoneMask;
        // An announcement to some zones is heard on a feed lane of its own, at its own
        // volume, in these zones (0: the lane is let go).
        std::function<void(quint64 zones)> setOwnLane;
        // The time (ms since the epoch); empty: the wall clock.
        std::function<qint64()> nowMs;
        // The live voice of a request of Kind::Live to its zones, heard until the sound is
        // destroyed; null with the reason. `lost` may be called from any thread when the
        // input goes away. Empty: live announcements are refused.
        using LostHandler = std::function<void(const QString& why)>;
        std::function<std::unique_ptr<LiveSound>(const AnnouncementRequest&, LostHandler,
                                                 QString* error)>
            startLive;
    };
    static constexpr int kAnnouncementVolume = 60000;

    // The player is asked for when the first announcement begins (a player costs memory and
    // threads while nothing is announced), and kept.
    using PlayerSource = std::function<MediaPlayer*()>;

    Announcements(PlaybackPort& timetable, PlayerSource player, PlayRecord& record,
                  Hooks hooks = {}, QObject* parent = nullptr);
    ~Announcements() override;

    // Starts the announcement at once; its id, or 0 with the reason.
    quint64 announce(const AnnouncementRequest& request, QString* error);
    // Ends the announcement playing (0: whichever plays); false when none was.
    bool endAnnouncement(const QString& source, quint64 id = 0);
    bool announcing() const;
    quint64 currentId() const;
    // The zones of what is announced now (empty: every zone).
    QStringList currentZones() const;
    // The live voice's input level (0..1) while one is heard; -1 otherwise.
    float liveLevel() const;

    // Starts the emergency broadcast: the request's file or text, else the alarm, again and
    // again until stopEmergency(). False with the reason (one already runs, say).
    bool startEmergency(const AnnouncementRequest& request, QString* error);
    bool stopEmergency(const QString& source);
    bool emergencyActive() const;
    // When the emergency started (ms since the epoch), -1 when none runs.
    qint64 emergencyStartedMs() const;

    // What the scheduler asks of playback.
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

    // The zones of a request as the record and the messages name them.
    static QString zonesText(const QStringList& zones);

signals:
    void announcementStarted(quint64 id);
    // `how`: "播放完毕", "被停止", "无法播放：…", "被紧急广播打断", "被新的广播取代".
    void announcementEnded(quint64 id, const QString& how);
    void emergencyChanged(bool active);

private:
    struct Running;
    bool check(const AnnouncementRequest& request, bool emergency, QString* error) const;
    std::optional<OccasionPlay> preparable(const OccasionPlay& play) const;
    bool begin(std::unique_ptr<Running> running, QString* error);
    bool playNext();
    void onItemEnd(bool failed);
    void onLiveLost(quint64 id, const QString& why);
    void finish(const QString& how, const QString& source);
    void takeSpeakers(quint64 zones);
    void giveSpeakersBack();
    // The occasion is given `zones` below the announcement (0: none, it is cut).
    void giveZones(quint64 id, const OccasionPlay& play, quint64 zones);
    void holdZones(quint64 zones);

    PlaybackPort& m_timetable;
    MediaPlayer& player();

    PlayerSource m_playerSource;
    MediaPlayer* m_player = nullptr;
    PlayRecord& m_record;
    Hooks m_hooks;
    std::unique_ptr<Running> m_current;
    quint64 m_nextId = 1;
    bool m_holding = false; // the timetable's playback has been cut for an announcement
    // The occasion that holds the speakers by the scheduler, to be given them back.
    bool m_hasHolder = false;
    OccasionPlay m_holder;
    // With zones, every occasion playing in its zones, to be given its zones back.
    std::map<quint64, OccasionPlay> m_zoned;
    // An announcement to some zones holds these (0: none); m_given, the zones each occasion
    // plays in below it.
    quint64 m_partial = 0;
    std::map<quint64, quint64> m_given;
};
