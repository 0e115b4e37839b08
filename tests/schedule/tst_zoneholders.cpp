#include "schedulerrig.h"
#include "timetablepreview.h"
#include "zonecover.h"
#include "zones.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <set>

// The holder decided per zone, on the scheduler and its port as the program runs them: which
// occasion plays in which zones, and what playback is told when that changes.
class TestZoneHolders final : public QObject
{
    Q_OBJECT

private slots:
    void liveAgreesWithPreview();
    void zoneCases_data();
    void zoneCases();
    void zonesDefinedAndRemovedWhilePlaying();
};

namespace {

// A campus of three zones (and a fourth that is gone again): 教学楼, 宿舍楼, 操场.
ZoneSet campus()
{
    ZoneSet zones;
    QString reason;
    zones.setZone(u"教学楼"_s, {u"room-3-1"_s, u"room-3-2"_s}, false, &reason);
    zones.setZone(u"宿舍楼"_s, {u"dorm-1"_s}, false, &reason);
    zones.setZone(u"操场"_s, {u"field"_s}, false, &reason);
    zones.setZone(u"礼堂"_s, {}, false, &reason);
    zones.assign(u"起床音乐"_s, {u"宿舍楼"_s}, &reason);
    zones.assign(u"早操"_s, {u"操场"_s}, &reason);
    zones.assign(u"背景音乐"_s, {u"宿舍楼"_s, u"操场"_s}, &reason);
    zones.assign(u"礼堂演出"_s, {u"礼堂"_s}, &reason);
    zones.assign(u"教学楼通知"_s, {u"教学楼"_s}, &reason);
    zones.assign(u"宿舍通知"_s, {u"宿舍楼"_s}, &reason);
    zones.assign(u"课间音乐"_s, {u"教学楼"_s}, &reason);
    zones.assign(u"广播操"_s, {u"操场"_s}, &reason);
    zones.removeZone(u"礼堂"_s, &reason);
    return zones;
}

// What playback is told, with the zones by name: "HH:MM:SS start 背景音乐 宿舍楼+操场",
// "... zones 背景音乐 操场", "... interrupt 背景音乐", "... stop 背景音乐", "... close".
// Beside it, the lines of each zone as the preview prints them (time, zone, what), derived
// from the zones each occasion holds.
class ZonePort final : public PlaybackPort
{
public:
    ZonePort(const Clock& clock, const ZoneSet& zones) : m_clock(clock), m_zones(zones) {}

    void playOccasion(const OccasionPlay& p) override { holds(u"start"_s, p); }
    void resumeOccasion(const OccasionPlay& p) override { holds(u"resume"_s, p); }
    void occasionZones(quint64 id, quint64 zones) override
    {
        log << time() + u" zones "_s + m_plays.at(id).taskName + u' ' + names(zones);
        gain(id, zones);
    }
    void interruptOccasion(quint64 id) override
    {
        log << time() + u" interrupt "_s + m_plays.at(id).taskName;
        m_held[id] = 0;
    }
    void stopOccasion(quint64 id) override
    {
        log << time() + u" stop "_s + m_plays.at(id).taskName;
        for (int z = 0; z < zoneCount(); ++z) {
            if (m_held[id] & (quint64(1) << z))
                line(z, u"stop\t"_s + m_plays.at(id).taskName);
        }
        m_held.erase(id);
    }
    void forgetOccasion(quint64) override {}
    void stopPlayback() override
    {
        log << time() + u" stop all"_s;
        m_held.clear();
    }
    void closePlayer() override
    {
        log << time() + u" close"_s;
        line(zoneCount(), u"shutdown"_s);
        m_held.clear();
    }

    // The preview's lines: the zones in their order within a second, the shutdown last.
    QStringList zoneLines() const
    {
        std::vector<Line> lines = m_lines;
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            return a.at != b.at ? a.at < b.at : a.zone < b.zone;
        });
        QStringList out;
        for (const Line& l : lines) {
            const QString zone =
                l.zone < zoneCount() ? m_zones.zones()[l.zone].name + u'\t' : u""_s;
            out << formatFullMoment(toLocalMoment(l.at)) + u'\t' + zone + l.text;
        }
        return out;
    }
    QStringList log;

private:
    struct Line
    {
        qint64 at;
        int zone;
        QString text;
    };
    int zoneCount() const { return int(m_zones.zones().size()); }
    QString time() const { return formatTimeOfDay(toLocalMoment(m_clock.nowSecs())); }
    QString names(quint64 zones) const
    {
        QStringList n;
        for (int z = 0; z < zoneCount(); ++z) {
            if (zones & (quint64(1) << z))
                n << m_zones.zones()[z].name;
        }
        if (zones & kUnzonedZone)
            n << ZoneSet::kUnzoned;
        return n.join(u'+');
    }
    void holds(const QString& how, const OccasionPlay& p)
    {
        log << time() + u' ' + how + u' ' + p.taskName + u' ' + names(p.zones);
        m_plays[p.id] = p;
        m_held[p.id] = 0;
        gain(p.id, p.zones);
    }
    // The zones it gets print start (the first time in that zone) or resume, as the preview
    // of the zone's own tasks does; the zones it loses print nothing (an interruption).
    void gain(quint64 id, quint64 zones)
    {
        const OccasionPlay& p = m_plays.at(id);
        for (int z = 0; z < zoneCount(); ++z) {
            const quint64 bit = quint64(1) << z;
            if (!(zones & bit) || (m_held[id] & bit))
                continue;
            const bool again = !m_heardIn[z].insert(id).second;
            line(z, (again ? u"resume\t"_s : u"start\t"_s) + p.taskName + u'\t' + p.playMode +
                        u'\t' + QString::number(p.volume));
        }
        m_held[id] = zones;
    }
    void line(int zone, const QString& text) { m_lines.push_back({m_clock.nowSecs(), zone, text}); }

    const Clock& m_clock;
    const ZoneSet& m_zones;
    std::map<quint64, OccasionPlay> m_plays;
    std::map<quint64, quint64> m_held;
    std::map<int, std::set<quint64>> m_heardIn;
    std::vector<Line> m_lines;
};

struct ZoneRig
{
    explicit ZoneRig(const QString& startLocal, ZoneSet z)
        : zones(std::move(z)), clock(SchedulerRig::momentMs(startLocal)), base(clock),
          timers(clock, base), port(clock, zones),
          scheduler(timers, tasks, holidays, form, port, power)
    {}
    void useZones()
    {
        scheduler.setZones(decidedZones(zones),
                           [this](const QString& task) { return zoneCover(zones, task); });
    }
    // Half a second into the second named, so that it has been handled.
    void runUntil(const QString& localFull)
    {
        base.advanceTo(SchedulerRig::momentMs(localFull) + 500);
    }

    ZoneSet zones;
    SimulatedClock clock;
    ManualTimerFacility base;
    SchedulerTimers timers;
    TaskTable tasks;
    HolidayTable holidays;
    RecordingForm form;
    ZonePort port;
    ScriptedPowerOff power;
    Scheduler scheduler;
};

} // namespace

// A school's zoned day run second by second on the scheduler gives, zone by zone, exactly the
// lines the preview prints for the tasks that cover each zone: same-second starts, a bell for
// the whole campus over different music in different zones, announcements to one zone, a
// task whose zone is gone, a loop task taken up at the start, the scheduled shutdown.
void TestZoneHolders::liveAgreesWithPreview()
{
    QList<TaskRecord> list{
        task(u"背景音乐"_s, u"05:00:00"_s, u"23:30:00"_s, u"每天"_s, u"20000"_s, u"循环播放"_s),
        task(u"起床音乐"_s, u"06:30:00"_s, u"06:45:00"_s),
        task(u"早操"_s, u"06:30:00"_s, u"07:00:00"_s),
        task(u"宿舍通知"_s, u"06:40:00"_s, u"06:42:00"_s),
        task(u"上课铃"_s, u"08:00:00"_s, u"08:00:10"_s),
        task(u"课间音乐"_s, u"08:00:00"_s, u"08:10:00"_s),
        task(u"广播操"_s, u"08:00:05"_s, u"08:00:10"_s),
        task(u"礼堂演出"_s, u"10:00:00"_s, u"10:05:00"_s),
        task(u"教学楼通知"_s, u"12:00:00"_s, u"12:05:00"_s),
        task(u"午铃"_s, u"12:04:00"_s, u"12:04:30"_s),
        task(u"宿舍通知"_s, u"12:04:10"_s, u"12:06:00"_s),
        task(u"放学铃"_s, u"17:00:00"_s, u"17:00:20"_s),
        task(u"晚自习"_s, u"21:50:00"_s, u"22:30:00"_s),
    };
    ZoneRig rig(u"2024-05-06 00:00:00"_s, campus());
    rig.tasks.assign(list);
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:00:00"_s;
    rig.useZones();
    rig.scheduler.start();
    // The power-off is done (the preview goes on with nothing under way after a shutdown).
    rig.runUntil(u"2024-05-06 22:00:01"_s);
    QCOMPARE(rig.power.calls, 1);
    rig.power.answer(true);
    rig.runUntil(u"2024-05-06 23:59:59"_s);

    QStringList preview;
    struct Line
    {
        qint64 at;
        int zone;
        QString text;
    };
    std::vector<Line> lines;
    const int count = int(rig.zones.zones().size());
    for (int z = 0; z < count; ++z) {
        TaskTable covering;
        covering.assign(rig.zones.tasksCovering(rig.tasks, z));
        previewTimetable(covering, rig.holidays, rig.form,
                         SchedulerRig::momentMs(u"2024-05-06 00:00:00"_s) / 1000,
                         SchedulerRig::momentMs(u"2024-05-07 00:00:00"_s) / 1000,
                         [&](qint64 at, const TimetableChange& c) {
                             using Kind = TimetableChange::Kind;
                             QString text =
                                 c.kind == Kind::Stop ? u"stop\t"_s + c.occasion.name
                                 : c.kind == Kind::Shutdown
                                     ? u"shutdown"_s
                                     : (c.kind == Kind::Start ? u"start\t"_s : u"resume\t"_s) +
                                           c.occasion.name + u'\t' + c.playMode + u'\t' +
                                           QString::number(c.volume);
                             if (c.kind != Kind::Shutdown || z == 0)
                                 lines.push_back({at, c.kind == Kind::Shutdown ? count : z, text});
                             return true;
                         });
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.at != b.at ? a.at < b.at : a.zone < b.zone;
    });
    for (const Line& l : lines)
        preview << formatFullMoment(toLocalMoment(l.at)) + u'\t' +
                       (l.zone < count ? rig.zones.zones()[l.zone].name + u'\t' : u""_s) + l.text;

    const QStringList live = rig.port.zoneLines();
    if (live != preview)
        qWarning("live:\n%s\nplaying:\n%s", qPrintable(live.join(u'\n')),
                 qPrintable(rig.port.log.join(u'\n')));
    QCOMPARE(live, preview);
    // The day is not trivially quiet: several zones held by different occasions at once.
    QVERIFY(rig.port.log.contains(u"06:30:00 start 起床音乐 宿舍楼"_s));
    QVERIFY(rig.port.log.contains(u"06:30:00 start 早操 操场"_s));
    QVERIFY(preview.size() > 40);
}

void TestZoneHolders::zoneCases_data()
{
    QTest::addColumn<QList<TaskRecord>>("tasks");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("expected");
    const QList<TaskRecord> music{
        task(u"背景音乐"_s, u"09:00:00"_s, u"10:00:00"_s, u"每天"_s, u"20000"_s, u"循环播放"_s)};

    QTest::newRow("a whole-campus bell interrupts every zone")
        << (music + QList{task(u"上课铃"_s, u"09:30:00"_s, u"09:30:10"_s)}) << u"10:00:00"_s
        << QStringList{
               u"09:00:00 start 背景音乐 宿舍楼+操场"_s,
               u"09:30:00 interrupt 背景音乐"_s,
               u"09:30:00 start 上课铃 教学楼+宿舍楼+操场+未分区"_s,
               u"09:30:10 stop 上课铃"_s,
               u"09:30:10 resume 背景音乐 宿舍楼+操场"_s,
               u"10:00:00 stop 背景音乐"_s,
           };
    QTest::newRow("an announcement to one zone interrupts only that zone")
        << (music + QList{task(u"宿舍通知"_s, u"09:30:00"_s, u"09:32:00"_s)}) << u"10:00:00"_s
        << QStringList{
               u"09:00:00 start 背景音乐 宿舍楼+操场"_s, u"09:30:00 zones 背景音乐 操场"_s,
               u"09:30:00 start 宿舍通知 宿舍楼"_s,      u"09:32:00 stop 宿舍通知"_s,
               u"09:32:00 zones 背景音乐 宿舍楼+操场"_s, u"10:00:00 stop 背景音乐"_s,
           };
    QTest::newRow("two zones play different tasks at once")
        << QList{task(u"起床音乐"_s, u"06:30:00"_s, u"06:45:00"_s),
                 task(u"早操"_s, u"06:30:00"_s, u"06:50:00"_s),
                 task(u"课间音乐"_s, u"06:40:00"_s, u"06:41:00"_s)}
        << u"07:00:00"_s
        << QStringList{
               u"06:30:00 start 起床音乐 宿舍楼"_s, u"06:30:00 start 早操 操场"_s,
               u"06:40:00 start 课间音乐 教学楼"_s, u"06:41:00 stop 课间音乐"_s,
               u"06:45:00 stop 起床音乐"_s,         u"06:50:00 stop 早操"_s,
           };
    QTest::newRow("a task whose zones are all gone plays nowhere")
        << (QList{task(u"礼堂演出"_s, u"09:10:00"_s, u"09:20:00"_s)} + music) << u"10:00:00"_s
        << QStringList{
               u"09:00:00 start 背景音乐 宿舍楼+操场"_s,
               u"10:00:00 stop 背景音乐"_s,
           };
    QTest::newRow("a later whole-campus start, then one zone's, then the bell ends")
        << (music + QList{task(u"午铃"_s, u"09:30:00"_s, u"09:40:00"_s),
                          task(u"广播操"_s, u"09:35:00"_s, u"09:45:00"_s)})
        << u"10:00:00"_s
        << QStringList{
               u"09:00:00 start 背景音乐 宿舍楼+操场"_s,
               u"09:30:00 interrupt 背景音乐"_s,
               u"09:30:00 start 午铃 教学楼+宿舍楼+操场+未分区"_s,
               u"09:35:00 zones 午铃 教学楼+宿舍楼+未分区"_s,
               u"09:35:00 start 广播操 操场"_s,
               u"09:40:00 stop 午铃"_s,
               u"09:40:00 resume 背景音乐 宿舍楼"_s,
               u"09:45:00 stop 广播操"_s,
               u"09:45:00 zones 背景音乐 宿舍楼+操场"_s,
               u"10:00:00 stop 背景音乐"_s,
           };
}

void TestZoneHolders::zoneCases()
{
    QFETCH(QList<TaskRecord>, tasks);
    QFETCH(QString, until);
    QFETCH(QStringList, expected);
    ZoneRig rig(u"2024-05-06 06:00:00"_s, campus());
    rig.tasks.assign(tasks);
    rig.useZones();
    rig.scheduler.start();
    rig.runUntil(u"2024-05-06 "_s + until);
    QCOMPARE(rig.port.log, expected);
}

// Zones defined while music plays for the whole campus: it plays on in the zones it covers,
// without a restart; the zones removed again: it plays on everywhere, and what played in
// another zone beside it stops being heard (kept, as an interruption).
void TestZoneHolders::zonesDefinedAndRemovedWhilePlaying()
{
    ZoneRig rig(u"2024-05-06 08:59:59"_s, campus());
    rig.tasks.assign({
        task(u"背景音乐"_s, u"09:00:00"_s, u"10:00:00"_s, u"每天"_s, u"20000"_s, u"循环播放"_s),
        task(u"课间音乐"_s, u"09:10:00"_s, u"09:50:00"_s),
    });
    rig.scheduler.start();
    rig.runUntil(u"2024-05-06 09:05:00"_s);
    rig.useZones();
    rig.runUntil(u"2024-05-06 09:20:00"_s);
    rig.scheduler.setZones(0, {});
    rig.runUntil(u"2024-05-06 09:55:00"_s);
    QCOMPARE(rig.port.log, (QStringList{
                               u"09:00:00 start 背景音乐 教学楼+宿舍楼+操场+未分区"_s,
                               u"09:05:00 zones 背景音乐 宿舍楼+操场"_s,
                               u"09:10:00 start 课间音乐 教学楼"_s,
                               u"09:20:00 interrupt 背景音乐"_s,
                               u"09:20:00 zones 课间音乐 教学楼+宿舍楼+操场+未分区"_s,
                               u"09:50:00 stop all"_s,
                               u"09:50:00 resume 背景音乐 教学楼+宿舍楼+操场+未分区"_s,
                           }));
}

QTEST_GUILESS_MAIN(TestZoneHolders)
#include "tst_zoneholders.moc"
