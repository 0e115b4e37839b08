#include "audiooutput.h"
#include "clock.h"
#include "cwmpplayer4.h"
#include "holidaytable.h"
#include "mediafixtures.h"
#include "monitorrecorder.h"
#include "outputrouter.h"
#include "playbackcontroller.h"
#include "playbackfakes.h"
#include "playbackportadapter.h"
#include "playerpair.h"
#include "playerwarmup.h"
#include "playlist.h"
#include "poweroffrequester.h"
#include "qttimerfacility.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "snaprooms.h"
#include "taskrecord.h"
#include "wallclockrig.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using WallClockRig::NoOptions;
using WallClockRig::NoPowerOff;

namespace {

QString at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
}

// The null sink's monitor hands out blocks of about 10 ms and its recording is placed in wall
// time from its first reads: a local sound in its second may show a few milliseconds before
// it. The rooms' files need no such allowance.
constexpr double kMonitorSlack = 0.02;

} // namespace

// The whole chain to the rooms: the timetable, the scheduler's seconds handed over early by
// the output's latency, the controller, the real player writing into the feed, the real
// snapserver and three real snapclients on loopback, each writing what it plays to a file
// whose frames have known wall times. Local playback goes to the harness's null sink.
class TestBroadcastSound final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    SnapRooms m_rooms;
    TaskTable m_tasks;
    HolidayTable m_holidays;
    NoOptions m_form;
    NoPowerOff m_power;
    SystemClock m_clock;
    std::unique_ptr<QtTimerFacility> m_base;
    std::unique_ptr<SchedulerTimers> m_timers;
    std::unique_ptr<OutputRouter> m_router;
    std::unique_ptr<CWMPPlayer4> m_player;
    std::unique_ptr<PlayerPair> m_pair;
    std::unique_ptr<PlaybackController> m_controller;
    std::unique_ptr<PlaybackPortAdapter> m_port;
    std::unique_ptr<Scheduler> m_scheduler;
    QList<int> m_localVolumes;

    void waitRooms(double until)
    {
        const auto done = [&] {
            for (int r = 0; r < SnapRooms::kRooms; ++r)
                if (m_rooms.recordedUntil(r) < until)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(), int((until - SnapRooms::wallSecs()) * 1000) + 10000);
    }
    static double spreadOf(const QList<double>& values)
    {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return *hi - *lo;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_rooms.available(), "needs the harness's snapcast service");
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"a.wav"_s), 1.0, 440));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"long.wav"_s), 4.0, 660));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"music.wav"_s), 20.0, 330));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"bell.wav"_s), 1.0, 880));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"counter.wav"_s), 20.0));
        const QString dir = m_dir.path();
        QVERIFY(WritePlaylist(dir, u"铃声"_s, {m_dir.filePath(u"a.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"轻声"_s, {m_dir.filePath(u"a.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"广播"_s, {m_dir.filePath(u"long.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"音乐"_s, {m_dir.filePath(u"music.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"通知"_s, {m_dir.filePath(u"bell.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"计数"_s, {m_dir.filePath(u"counter.wav"_s)}));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"一.wav"_s), 1.0));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"二.wav"_s), 1.0));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"三.wav"_s), 1.0));
        QVERIFY(WritePlaylist(dir, u"分段"_s,
                              {m_dir.filePath(u"一.wav"_s), m_dir.filePath(u"二.wav"_s),
                               m_dir.filePath(u"三.wav"_s)}));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"前.wav"_s), 3.0));
        QVERIFY(WritePlaylist(dir, u"前"_s, {m_dir.filePath(u"前.wav"_s)}));

        // The latency is left to the server's configuration (its buffer, 1000 ms).
        AudioOutputSettings settings;
        settings.kind = AudioOutputSettings::Kind::Broadcast;
        settings.stream = m_rooms.stream();
        QVERIFY(settings.write(dir));

        PlayerWarmUp warmUp;
        warmUp.start();
        QTRY_VERIFY_WITH_TIMEOUT(warmUp.isFinished(), 10000);

        m_base = std::make_unique<QtTimerFacility>();
        m_timers = std::make_unique<SchedulerTimers>(m_clock, *m_base);
        m_router = std::make_unique<OutputRouter>(dir, [this](int v) { m_localVolumes << v; });
        m_router->setSnapserverConf(m_rooms.serverConf());
        connect(m_router.get(), &OutputRouter::leadChanged, this,
                [this](int ms) { m_timers->setLeadMs(ms); });
        // The program's own pair of players, routed as the engine routes them.
        m_player = std::make_unique<CWMPPlayer4>(PlayerOptions{PlayerBackend::SoundServer});
        m_pair = std::make_unique<PlayerPair>(*m_player, [] {
            return std::make_unique<CWMPPlayer4>(PlayerOptions{PlayerBackend::SoundServer});
        });
        PlayerPair::Routes routes;
        routes.route = [this](RouteUse use) {
            return m_router->route(use);
        };
        routes.broadcasting = [this] {
            return m_router->broadcasting();
        };
        routes.cut = [this](const QByteArray& path) {
            m_router->cutItem(path);
        };
        routes.release = [this](const QByteArray& path) {
            m_router->releaseItem(path);
        };
        routes.heardSecs = [this](const QByteArray& path) {
            return m_router->heardSecs(path);
        };
        m_pair->setRoutes(std::move(routes));
        connect(m_router.get(), &OutputRouter::broadcastLost, m_pair.get(),
                &PlayerPair::rerouteCurrent);
        PlaybackController::Hooks hooks;
        hooks.setSystemVolume = [this](qint64 v) {
            m_router->setVolume(int(v));
        };
        m_controller = std::make_unique<PlaybackController>(*m_pair, *m_timers, dir, hooks);
        m_port = std::make_unique<PlaybackPortAdapter>(*m_controller, *m_pair);
        m_scheduler =
            std::make_unique<Scheduler>(*m_timers, m_tasks, m_holidays, m_form, *m_port, m_power);
        m_router->load();
        QTRY_VERIFY_WITH_TIMEOUT(m_router->broadcasting(), 5000);
        QCOMPARE(m_router->leadMs(), 1000 - OutputRouter::kLeadTrimMs);
        QCOMPARE(m_router->statusText(), u"声音输出：全校广播 (Snapcast)"_s);
        m_rooms.startSampling();
        m_scheduler->start();
    }

    void cleanupTestCase()
    {
        m_scheduler.reset();
        m_rooms.stopSampling();
        m_rooms.endRestarted();
    }

    void everyRoomHearsTheTaskInItsSecond()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({
            {u"铃声"_s, at(s), at(s + 3), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"轻声"_s, at(s + 4), at(s + 6), u"32768"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        waitRooms(s + 6);

        QList<double> loud;
        QList<double> soft;
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            loud << m_rooms.onset(r, s - 1.5, s + 1);
            soft << m_rooms.onset(r, s + 2, s + 5);
        }
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            qInfo("room %d: onsets %+.1f ms and %+.1f ms from their seconds", r + 1,
                  (loud[r] - s) * 1000, (soft[r] - s - 4) * 1000);
            QVERIFY2(loud[r] >= s && loud[r] < s + 0.1, qPrintable(QString::number(loud[r] - s)));
            QVERIFY2(soft[r] >= s + 4 && soft[r] < s + 4.1,
                     qPrintable(QString::number(soft[r] - s - 4)));
        }
        qInfo("spread of the rooms: %.2f ms and %.2f ms", spreadOf(loud) * 1000,
              spreadOf(soft) * 1000);
        QVERIFY2(spreadOf(loud) < 0.010, qPrintable(QString::number(spreadOf(loud))));
        QVERIFY2(spreadOf(soft) < 0.010, qPrintable(QString::number(spreadOf(soft))));

        // The task's volume is the stream's, on the sound server's curve: 32768 is an
        // eighth of the amplitude of 65535. The local mixer is left alone.
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            const double full = m_rooms.rms(r, loud[r] + 0.2, loud[r] + 0.8);
            const double half = m_rooms.rms(r, soft[r] + 0.2, soft[r] + 0.8);
            qInfo("room %d: RMS %.4f at 65535, %.4f at 32768", r + 1, full, half);
            QVERIFY2(std::abs(full - 0.5 / std::sqrt(2.0)) < 0.02,
                     qPrintable(QString::number(full)));
            QVERIFY2(std::abs(half / full - 0.125) < 0.0125,
                     qPrintable(QString::number(half / full)));
        }
        QVERIFY(m_localVolumes.isEmpty());
    }

    void anAnnouncementOverMusicIsHeardInItsSecond()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({
            {u"音乐"_s, at(s), at(s + 6), u"65535"_s, u"每天"_s, u"循环播放"_s, {}},
            {u"通知"_s, at(s + 2), at(s + 4), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        waitRooms(s + 5);
        const auto hz = [this](int r, double from, double to) {
            return MonitorRecorder::frequency(m_rooms.played(r, from, to));
        };
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            // The music stops where the bell begins: nothing of it is left in flight, and the
            // one-second bell ends a second after its start.
            const double music = hz(r, s + 1.5, s + 1.98);
            const double bell = hz(r, s + 2.1, s + 2.9);
            const double bellAt = m_rooms.onset(r, s + 2.5, s + 3.5, false);
            const double resumed = m_rooms.onset(r, s + 3.5, s + 4.5);
            qInfo("room %d: music %.0f Hz, bell %.0f Hz, bell over %+.1f ms from s + 3, music "
                  "again %+.1f ms from s + 4",
                  r + 1, music, bell, (bellAt - s - 3) * 1000, (resumed - s - 4) * 1000);
            QVERIFY2(std::abs(music - 330) < 10, qPrintable(QString::number(music)));
            QVERIFY2(std::abs(bell - 880) < 10, qPrintable(QString::number(bell)));
            QVERIFY2(bellAt >= s + 3 && bellAt < s + 3.1, qPrintable(QString::number(bellAt - s)));
            QVERIFY2(resumed >= s + 4 && resumed < s + 4.1,
                     qPrintable(QString::number(resumed - s)));
            QVERIFY(std::abs(hz(r, s + 4.2, s + 4.8) - 330) < 10);
        }
    }

    void interruptedMusicGoesOnWhereTheRoomsStoppedHearingIt()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({
            {u"计数"_s, at(s), at(s + 7), u"65535"_s, u"每天"_s, u"循环播放"_s, {}},
            {u"通知"_s, at(s + 3), at(s + 4), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        waitRooms(s + 5);
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            // The last moment of the music before the bell and its first one after it.
            const int before = m_rooms.counterAt(r, s + 3.05, true);
            const int after = m_rooms.counterAt(r, s + 3.95, false);
            qInfo("room %d: music heard up to %d ms, goes on at %d ms (%+d ms)", r + 1, before,
                  after, after - before);
            QVERIFY2(before > 2800 && before < 3100, qPrintable(QString::number(before)));
            QVERIFY2(std::abs(after - before) <= 50, qPrintable(QString::number(after - before)));
        }
    }

    // The items of one sequential task follow each other in every room without a gap and
    // without an overlap, frame by frame: the next one is written ahead by the second player
    // while the one before plays.
    void itemsFollowWithoutAGapInTheRooms()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({{u"分段"_s, at(s), at(s + 5), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}}});
        waitRooms(s + 3.5);
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            // Each frame as the counter it carries: 0 silence, -1 anything else.
            const QByteArray raw = m_rooms.played(r, s - 0.5, s + 3.5);
            QList<int> counters;
            for (qsizetype f = 0; f < raw.size() / 4; ++f) {
                std::int16_t lr[2] = {0, 0};
                std::memcpy(lr, raw.constData() + f * 4, 4);
                counters << (lr[0] == 0 && lr[1] == 0                        ? 0
                             : lr[0] >= 3000 && std::abs(lr[0] + lr[1]) <= 4 ? lr[0] - 2999
                                                                             : -1);
            }
            // Where each item begins (the counter back at its first millisecond) and the
            // silence between the end of one and the beginning of the next.
            QList<qsizetype> starts;
            QList<qsizetype> between;
            qsizetype lastFrame = -1;
            int previous = 0;
            for (qsizetype f = 0; f < counters.size(); ++f) {
                const int c = counters.at(f);
                if (c == 1 && previous != 1) {
                    starts << f;
                    if (lastFrame >= 0)
                        between << f - lastFrame - 1;
                }
                if (c > 0) {
                    previous = c;
                    lastFrame = c == 1000 ? f : lastFrame;
                }
            }
            QStringList gaps;
            for (qsizetype b : between)
                gaps << QString::number(b);
            qInfo("room %d: %lld items, frames between them: %s", r + 1, qlonglong(starts.size()),
                  qPrintable(gaps.join(u", "_s)));
            QCOMPARE(starts.size(), 3);
            QCOMPARE(between.size(), 2);
            QCOMPARE(counters.count(-1), 0);
            for (qsizetype b : between)
                QVERIFY2(b >= 0 && b <= 48 * 5, qPrintable(QString::number(b)));
            // Nothing skipped or repeated inside an item.
            for (qsizetype f = starts.first() + 1; f < counters.size(); ++f) {
                const int step = counters.at(f) - counters.at(f - 1);
                if (!starts.contains(f) && counters.at(f) > 0 && counters.at(f - 1) > 0)
                    QVERIFY2(step == 0 || step == 1, qPrintable(QString::number(f)));
            }
        }
    }

    // A task back to back after another is heard in its second in every room, as promptly
    // as one from silence: it was prepared on the second player, its FIFO held in the feed.
    void aTaskBackToBackIsHeardInItsSecond()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({
            {u"前"_s, at(s), at(s + 2), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"通知"_s, at(s + 2), at(s + 3), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        waitRooms(s + 3);
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            // The counter plays up to the second, the bell from it.
            const int last = m_rooms.counterAt(r, s + 2.0, true);
            const QByteArray raw = m_rooms.played(r, s + 1.5, s + 2.5);
            double bell = -1;
            for (qsizetype f = 0; f < raw.size() / 4 && bell < 0; ++f) {
                std::int16_t lr[2] = {0, 0};
                std::memcpy(lr, raw.constData() + f * 4, 4);
                if (std::abs(lr[0]) > 1000 && lr[0] == lr[1])
                    bell = s + 1.5 + double(f) / 48000;
            }
            qInfo("room %d: counter heard up to %d ms, bell %+.1f ms from its second", r + 1, last,
                  (bell - s - 2) * 1000);
            QVERIFY2(last > 1950, qPrintable(QString::number(last)));
            // The seconds reach the rooms OutputRouter::kLeadTrimMs late, so as never to be
            // early: the same bound as a first start has.
            QVERIFY2(bell >= s + 2 && bell < s + 2.05, qPrintable(QString::number(bell - s - 2)));
        }
    }

    void aRoomThatDropsOutPlaysOnInTime()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 2;
        m_tasks.assign({{u"广播"_s, at(s), at(s + 6), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}}});
        QTRY_VERIFY_WITH_TIMEOUT(SnapRooms::wallSecs() > s + 1, 5000);
        QVERIFY(m_rooms.stop(u"room2"_s));
        QTRY_VERIFY2_WITH_TIMEOUT(m_rooms.connectedRooms() == SnapRooms::kRooms - 1,
                                  "the server to count room 2 gone", 5000);
        QVERIFY(m_rooms.restart(u"room2"_s));
        waitRooms(s + 5);
        // The four-second tone ends at s + 4 in every room, the one that came back too.
        QList<double> ends;
        for (int r = 0; r < SnapRooms::kRooms; ++r)
            ends << m_rooms.onset(r, s + 3, s + 5, false);
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            qInfo("room %d: end of the tone %+.1f ms from s + 4", r + 1, (ends[r] - s - 4) * 1000);
            QVERIFY2(ends[r] >= s + 4 && ends[r] < s + 4.1,
                     qPrintable(QString::number(ends[r] - s)));
        }
        qInfo("spread of the ends: %.2f ms", spreadOf(ends) * 1000);
        QVERIFY2(spreadOf(ends) < 0.010, qPrintable(QString::number(spreadOf(ends))));
        // The room that came back was playing the tone again before its end.
        const double back = m_rooms.onset(1, m_rooms.startOf(1), s + 4);
        QVERIFY2(back > 0 && back < s + 3.5, qPrintable(QString::number(back - s)));
    }

    void withoutTheServerTheComputerPlaysIt()
    {
        MonitorRecorder recorder;
        QVERIFY(recorder.startPaced());
        const double recordStart = SnapRooms::wallSecs();

        QSignalSpy status(m_router.get(), &OutputRouter::statusChanged);
        QVERIFY(m_rooms.stop(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_router->broadcasting(), 5000);
        QCOMPARE(m_router->statusText(), u"全校广播不可用，已改为本机播放"_s);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), u"全校广播不可用，已改为本机播放"_s);
        QCOMPARE(m_router->leadMs(), 0);

        const qint64 s = qint64(SnapRooms::wallSecs()) + 2;
        m_tasks.assign({{u"铃声"_s, at(s), at(s + 2), u"40000"_s, u"每天"_s, u"顺序播放"_s, {}}});
        QTRY_VERIFY_WITH_TIMEOUT(recordStart + recorder.collect().size() / 4 / 48000.0 > s + 1.5,
                                 10000);
        // Heard here, in its own second, at the task's volume on the local mixer.
        const QByteArray raw = recorder.stop();
        double heard = -1;
        for (qsizetype i = 0; i + 48 <= raw.size() / 4; i += 48)
            if (MonitorRecorder::loudFrames(raw.mid(i * 4, 48 * 4)) > 4) {
                heard = recordStart + double(i) / 48000;
                break;
            }
        qInfo("local fallback: sound %+.0f ms from its second", (heard - s) * 1000);
        QVERIFY2(heard >= s - kMonitorSlack && heard < s + 0.1,
                 qPrintable(QString::number(heard - s)));
        QVERIFY(m_localVolumes.contains(40000));

        // The server comes back: the next item goes to the rooms again, in its second.
        QVERIFY(m_rooms.restart(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_router->broadcasting(), 10000);
        QCOMPARE(m_router->statusText(), u"声音输出：全校广播 (Snapcast)"_s);
        // The rooms find the server again by themselves (snapclient tries every second or so).
        QTRY_COMPARE_WITH_TIMEOUT(m_rooms.connectedRooms(), SnapRooms::kRooms, 20000);
        const qint64 t = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({{u"铃声"_s, at(t), at(t + 2), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}}});
        waitRooms(t + 1.5);
        for (int r = 0; r < SnapRooms::kRooms; ++r) {
            const double onset = m_rooms.onset(r, t - 1.5, t + 1);
            qInfo("room %d after the server's return: %+.1f ms", r + 1, (onset - t) * 1000);
            QVERIFY2(onset >= t && onset < t + 0.1, qPrintable(QString::number(onset - t)));
        }
    }

    void aServerLostMidTaskLeavesTheRestToThisComputer()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_router->broadcasting(), 10000);
        MonitorRecorder recorder;
        QVERIFY(recorder.startPaced());
        const double recordStart = SnapRooms::wallSecs();

        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        m_tasks.assign({{u"广播"_s, at(s), at(s + 6), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}}});
        QTRY_VERIFY_WITH_TIMEOUT(SnapRooms::wallSecs() > s + 1.5, 10000);
        const double lost = SnapRooms::wallSecs();
        QVERIFY(m_rooms.stop(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_router->broadcasting(), 5000);
        const double noticed = SnapRooms::wallSecs();
        QCOMPARE(m_router->statusText(), u"全校广播不可用，已改为本机播放"_s);
        QTRY_VERIFY_WITH_TIMEOUT(recordStart + recorder.collect().size() / 4 / 48000.0 > s + 5,
                                 15000);
        const QByteArray raw = recorder.stop();
        // The four-second item was 2.5 s in (it started a second early for the rooms): it goes
        // on here at once, from where the player had written it to the feed (which is up to
        // 1.4 s behind: mpv's pcm output writes in blocks of 65536 frames), not afresh.
        double first = -1;
        double last = -1;
        for (qsizetype i = 0; i + 48 <= raw.size() / 4; i += 48) {
            if (MonitorRecorder::loudFrames(raw.mid(i * 4, 48 * 4)) > 4) {
                last = recordStart + double(i) / 48000;
                if (first < 0)
                    first = last;
            }
        }
        qInfo(
            "server stopped at %+.0f ms, noticed at %+.0f ms: heard here from %+.0f ms to %+.0f ms",
            (lost - s) * 1000, (noticed - s) * 1000, (first - s) * 1000, (last - s) * 1000);
        QVERIFY2(first > lost && first < noticed + 0.3, qPrintable(QString::number(first - lost)));
        // Afresh it would sound the whole four seconds here; from where the feed was, 1.5 s
        // plus up to the 1.4 s the feed lags and the half second mpv's position lags it.
        QVERIFY2(last > first + 1.0 && last < first + 3.8,
                 qPrintable(QString::number(last - first)));
        QVERIFY(std::abs(MonitorRecorder::frequency(
                             raw.mid(qsizetype((first - recordStart + 0.1) * 48000) * 4, 48000)) -
                         660) < 15);
    }
};

QTEST_GUILESS_MAIN(TestBroadcastSound)
#include "tst_broadcastsound.moc"
