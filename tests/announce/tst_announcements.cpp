#include "announcements.h"
#include "mediaplayer.h"
#include "playrecord.h"
#include "speechtext.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The timetable's playback as calls: "play A", "resume A", "interrupt A", "forget A", "stop",
// "close", "prepare A", "withdraw"; with zones shown, also "zones A 3", "end A", and the
// zones of "play A 3" and "resume A 3".
class CallLog final : public PlaybackPort
{
public:
    QStringList calls;
    QHash<quint64, QString> names;
    bool showZones = false;
    void playOccasion(const OccasionPlay& p) override { add(u"play "_s + p.taskName, p); }
    void resumeOccasion(const OccasionPlay& p) override { add(u"resume "_s + p.taskName, p); }
    void interruptOccasion(quint64 id) override { calls << u"interrupt "_s + names.value(id); }
    void forgetOccasion(quint64 id) override { calls << u"forget "_s + names.value(id); }
    void stopPlayback() override { calls << u"stop"_s; }
    void closePlayer() override { calls << u"close"_s; }
    void prepareOccasion(const OccasionPlay& p) override { add(u"prepare "_s + p.taskName, p); }
    void withdrawPrepared() override { calls << u"withdraw"_s; }
    void occasionZones(quint64 id, quint64 zones) override
    {
        calls << u"zones %1 %2"_s.arg(names.value(id)).arg(zones);
    }
    void stopOccasion(quint64 id) override
    {
        if (!showZones)
            return PlaybackPort::stopOccasion(id);
        calls << u"end "_s + names.value(id);
    }
    QStringList take() { return std::exchange(calls, {}); }

private:
    void add(const QString& what, const OccasionPlay& p)
    {
        names[p.id] = p.taskName;
        calls << (showZones && p.zones != kEveryZone ? u"%1 %2"_s.arg(what).arg(p.zones) : what);
    }
};

// The announcements' own player: it takes what it is given and ends it when told. A stream's
// end it is handed is closed at once (the stream's writer then stops on its own).
class HandPlayer final : public MediaPlayer
{
public:
    QStringList opened;
    int closes = 0;
    bool open_ = false;
    void close() override
    {
        ++closes;
        open_ = false;
    }
    void setAutoStart(bool) override {}
    void open(const QString& url, double) override
    {
        if (url.startsWith(u"fdclose://")) {
            ::close(url.mid(10).toInt());
            opened << u"stream"_s;
        } else {
            opened << url;
        }
        open_ = true;
    }
    double currentPosition() const override { return open_ ? 1.0 : 0.0; }
    int playState() const override { return open_ ? 3 : 0; }
    void setPaused(bool) override {}
    QString failureReason() const override { return u"坏文件"_s; }
    void end(bool failed = false)
    {
        QVERIFY(open_);
        open_ = false;
        itemEnded(failed ? ItemEnd::Failed : ItemEnd::Finished);
    }
};

// The live voice as the engine would start it: alive until destroyed; its `lost` kept so
// that the test can pull the microphone; refused with a reason when told to.
struct LiveLog
{
    int alive = 0;
    QStringList started; // "input zones"
    Announcements::Hooks::LostHandler lost;
    QString refuse;
};

class HandLive final : public LiveSound
{
public:
    explicit HandLive(LiveLog& log) : m_log(log) { ++m_log.alive; }
    ~HandLive() override { --m_log.alive; }
    float level() const override { return 0.5f; }

private:
    LiveLog& m_log;
};

struct Rig
{
    QTemporaryDir dir;
    LiveLog live;
    CallLog timetable;
    HandPlayer player;
    PlayRecord record{dir.path()};
    QStringList volume;
    // The timetable decides per zone: 教学楼 is bit 0, 办公楼 bit 1, 食堂 bit 2; `lane`, the
    // zones of the announcement's own lane as it is set.
    bool zonesInUse = false;
    QList<quint64> lane;
    Announcements announcements{timetable, [this] { return &player; }, record, hooks()};

    Announcements::Hooks hooks()
    {
        Announcements::Hooks h;
        h.raiseForEmergency = [this] {
            volume << u"raise"_s;
        };
        h.restoreAfterEmergency = [this] {
            volume << u"restore"_s;
        };
        h.zoneKnown = [](const QString& z) {
            return z == u"教学楼"_s || z == u"办公楼"_s || z == u"食堂"_s;
        };
        h.zoneMask = [this](const QStringList& names) {
            static const QStringList order{u"教学楼"_s, u"办公楼"_s, u"食堂"_s};
            quint64 mask = 0;
            for (const QString& name : names)
                mask |= order.contains(name) ? quint64(1) << order.indexOf(name) : 0;
            return zonesInUse && mask ? mask : kEveryZone;
        };
        h.setOwnLane = [this](quint64 zones) {
            lane << zones;
        };
        h.startLive = [this](const AnnouncementRequest& r, Announcements::Hooks::LostHandler lost,
                             QString* error) -> std::unique_ptr<LiveSound> {
            if (!live.refuse.isEmpty()) {
                *error = live.refuse;
                return nullptr;
            }
            live.started << r.input + u' ' + Announcements::zonesText(r.zones);
            live.lost = std::move(lost);
            return std::make_unique<HandLive>(live);
        };
        return h;
    }
    // The record's entries, oldest first, as "kind task detail".
    QStringList entries() const
    {
        QStringList out;
        const QList<PlayRecord::Entry> all = PlayRecord::read(dir.path());
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            out << it->kind + u' ' + it->task + u' ' + it->detail;
        return out;
    }
    quint64 say(const QString& text, const QString& source = u"窗口"_s, QStringList zones = {})
    {
        AnnouncementRequest r;
        r.text = text;
        r.source = source;
        r.zones = zones;
        QString error;
        const quint64 id = announcements.announce(r, &error);
        if (!id)
            qWarning("refused: %s", qPrintable(error));
        return id;
    }
};

OccasionPlay occasion(quint64 id, const QString& name, quint64 zones = kEveryZone)
{
    return {id, name, u"循环播放"_s, 30000, 0, zones};
}

} // namespace

class TestAnnouncements : public QObject
{
    Q_OBJECT
private slots:
    void announcementCutsAndResumesTheHolder();
    void timetableGoesOnUnderTheAnnouncement();
    void fileAnnouncementPlaysChimeThenFileTimes();
    void laterAnnouncementTakesTheSpeakers();
    void emergencyOverAnnouncementRepeatsUntilItsStop();
    void emergencyFileThatFailsFallsBackToTheAlarm();
    void shutdownEndsAnAnnouncementNotTheEmergency();
    void liveVoiceHoldsTheSpeakersUntilEndedOrLost();
    void announcementToOneZoneLeavesTheOthersPlaying();
    void occasionLosingItsLastZoneIsCutAndResumes();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
};

void TestAnnouncements::announcementCutsAndResumesTheHolder()
{
    Rig rig;
    rig.announcements.playOccasion(occasion(1, u"背景音乐"_s));
    QCOMPARE(rig.timetable.take(), QStringList{u"play 背景音乐"_s});
    const quint64 id = rig.say(u"请各班班主任到会议室开会"_s);
    QVERIFY(id);
    QVERIFY(rig.announcements.announcing());
    QCOMPARE(rig.timetable.take(),
             (QStringList{u"withdraw"_s, u"interrupt 背景音乐"_s, u"stop"_s}));
    QCOMPARE(rig.player.opened, QStringList{u"stream"_s});
    rig.player.end();
    QVERIFY(!rig.announcements.announcing());
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 背景音乐"_s});
    QCOMPARE(
        rig.entries(),
        (QStringList{u"广播开始 文字广播 来源：窗口，分区：全校，文字：请各班班主任到会议室开会"_s,
                     u"广播结束 文字广播 播放完毕，分区：全校"_s}));
}

void TestAnnouncements::timetableGoesOnUnderTheAnnouncement()
{
    // While the announcement holds the speakers the bell's start, its end and the music's
    // return are kept, not played; at its end the one holding them by then gets them.
    Rig rig;
    rig.announcements.playOccasion(occasion(1, u"背景音乐"_s));
    rig.say(u"请注意"_s);
    rig.timetable.take();
    rig.announcements.interruptOccasion(1);
    rig.announcements.prepareOccasion(occasion(2, u"午铃"_s));
    rig.announcements.playOccasion(occasion(2, u"午铃"_s));
    QCOMPARE(rig.timetable.take(), QStringList{});
    rig.player.end();
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 午铃"_s});
    // And the ordinary way back once it is over.
    rig.announcements.forgetOccasion(2);
    rig.announcements.stopPlayback();
    rig.announcements.resumeOccasion(occasion(1, u"背景音乐"_s));
    QCOMPARE(rig.timetable.take(),
             (QStringList{u"forget 午铃"_s, u"stop"_s, u"resume 背景音乐"_s}));
    // A bell that starts and ends under an announcement leaves nothing to resume but the music.
    rig.say(u"请注意"_s);
    rig.announcements.interruptOccasion(1);
    rig.announcements.playOccasion(occasion(3, u"短铃"_s));
    rig.announcements.forgetOccasion(3);
    rig.announcements.stopPlayback();
    rig.announcements.resumeOccasion(occasion(1, u"背景音乐"_s));
    rig.timetable.take();
    rig.player.end();
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 背景音乐"_s});
    // "停止当前播放" under an announcement: nothing comes back after it.
    rig.say(u"请注意"_s);
    rig.announcements.forgetOccasion(1);
    rig.announcements.stopPlayback();
    rig.timetable.take();
    rig.player.end();
    QCOMPARE(rig.timetable.take(), QStringList{});
}

void TestAnnouncements::fileAnnouncementPlaysChimeThenFileTimes()
{
    Rig rig;
    const QString file = rig.dir.filePath(u"通知.wav"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    AnnouncementRequest r;
    r.kind = AnnouncementRequest::Kind::File;
    r.file = file;
    r.times = 2;
    r.zones = QStringList{u"教学楼"_s};
    r.source = u"命令行"_s;
    QString error;
    QVERIFY2(rig.announcements.announce(r, &error), qPrintable(error));
    rig.player.end(); // the chime
    rig.player.end();
    QVERIFY(rig.announcements.announcing());
    rig.player.end();
    QVERIFY(!rig.announcements.announcing());
    QCOMPARE(rig.player.opened, (QStringList{u"stream"_s, file, file}));
    QCOMPARE(rig.entries().last(), u"广播结束 文件广播 播放完毕，分区：教学楼"_s);
    QVERIFY(rig.entries().first().contains(u"来源：命令行，分区：教学楼，文件："_s));
    // A file that cannot be played ends the announcement and says why.
    r.chime = false;
    QVERIFY(rig.announcements.announce(r, &error));
    rig.player.end(true);
    QCOMPARE(rig.entries().last(), u"广播结束 文件广播 无法播放：坏文件，分区：教学楼"_s);
}

void TestAnnouncements::liveVoiceHoldsTheSpeakersUntilEndedOrLost()
{
    Rig rig;
    rig.announcements.playOccasion(occasion(1, u"背景音乐"_s));
    rig.timetable.take();
    AnnouncementRequest r;
    r.kind = AnnouncementRequest::Kind::Live;
    r.input = u"alsa_input.usb-mic"_s;
    r.zones = QStringList{u"教学楼"_s};
    r.source = u"窗口"_s;
    QString error;
    const quint64 id = rig.announcements.announce(r, &error);
    QVERIFY2(id, qPrintable(error));
    QCOMPARE(rig.live.started, QStringList{u"alsa_input.usb-mic 教学楼"_s});
    QCOMPARE(rig.live.alive, 1);
    QCOMPARE(rig.announcements.liveLevel(), 0.5f);
    // Past the player, which is not touched; the music is cut as for any announcement.
    QVERIFY(rig.player.opened.isEmpty());
    QCOMPARE(rig.timetable.take(),
             (QStringList{u"withdraw"_s, u"interrupt 背景音乐"_s, u"stop"_s}));
    // A bell under it is kept, not played; the person's end gives the speakers back.
    rig.announcements.playOccasion(occasion(2, u"午铃"_s));
    QCOMPARE(rig.timetable.take(), QStringList{});
    QVERIFY(rig.announcements.endAnnouncement(u"窗口"_s, id));
    QCOMPARE(rig.live.alive, 0);
    QCOMPARE(rig.announcements.liveLevel(), -1.0f);
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 午铃"_s});

    // The microphone pulled: reported from the capture's thread, ended here with the reason.
    rig.announcements.forgetOccasion(2);
    rig.announcements.resumeOccasion(occasion(1, u"背景音乐"_s));
    r.zones.clear();
    QVERIFY(rig.announcements.announce(r, &error));
    rig.timetable.take();
    std::thread([lost = rig.live.lost] { lost(u"话筒“alsa_input.usb-mic”已断开"_s); }).join();
    QCOMPARE(rig.live.alive, 1);
    QTRY_COMPARE(rig.live.alive, 0);
    QVERIFY(!rig.announcements.announcing());
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 背景音乐"_s});

    // The emergency ends it; a capture that cannot start refuses the request with its reason.
    QVERIFY(rig.announcements.announce(r, &error));
    AnnouncementRequest alarm;
    alarm.source = u"命令行"_s;
    QVERIFY(rig.announcements.startEmergency(alarm, &error));
    QCOMPARE(rig.live.alive, 0);
    QVERIFY(!rig.announcements.announce(r, &error));
    QVERIFY(rig.announcements.stopEmergency(u"命令行"_s));
    rig.live.refuse = u"无法打开话筒“x”"_s;
    QVERIFY(!rig.announcements.announce(r, &error));
    QCOMPARE(error, rig.live.refuse);

    const QStringList e = rig.entries();
    QCOMPARE(e.at(0), u"广播开始 实时喊话 来源：窗口，分区：教学楼，话筒：alsa_input.usb-mic"_s);
    QCOMPARE(e.at(1), u"广播结束 实时喊话 被停止（窗口），分区：教学楼"_s);
    QCOMPARE(e.at(2), u"广播开始 实时喊话 来源：窗口，分区：全校，话筒：alsa_input.usb-mic"_s);
    QCOMPARE(e.at(3), u"广播结束 实时喊话 话筒“alsa_input.usb-mic”已断开，分区：全校"_s);
    QCOMPARE(e.at(5), u"广播结束 实时喊话 被紧急广播打断（命令行），分区：全校"_s);
    QCOMPARE(e.last(), u"广播结束 实时喊话 无法打开话筒“x”（窗口），分区：全校"_s);
}

void TestAnnouncements::laterAnnouncementTakesTheSpeakers()
{
    Rig rig;
    rig.announcements.playOccasion(occasion(1, u"背景音乐"_s));
    const quint64 first = rig.say(u"第一条"_s);
    rig.timetable.take();
    const quint64 second = rig.say(u"第二条"_s, u"网页"_s);
    QVERIFY(second != first);
    QCOMPARE(rig.announcements.currentId(), second);
    QCOMPARE(rig.timetable.take(), QStringList{});
    QVERIFY(!rig.announcements.endAnnouncement(u"窗口"_s, first));
    QVERIFY(rig.announcements.endAnnouncement(u"网页"_s));
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 背景音乐"_s});
    const QStringList e = rig.entries();
    QCOMPARE(e.at(1), u"广播结束 文字广播 被新的广播取代（网页），分区：全校"_s);
    QCOMPARE(e.at(3), u"广播结束 文字广播 被停止（网页），分区：全校"_s);
}

void TestAnnouncements::emergencyOverAnnouncementRepeatsUntilItsStop()
{
    Rig rig;
    rig.announcements.playOccasion(occasion(1, u"全校铃"_s));
    rig.say(u"请注意"_s);
    rig.timetable.take();
    QString error;
    AnnouncementRequest alarm;
    alarm.source = u"窗口"_s;
    QVERIFY2(rig.announcements.startEmergency(alarm, &error), qPrintable(error));
    QVERIFY(rig.announcements.emergencyActive());
    QVERIFY(!rig.announcements.announcing());
    QCOMPARE(rig.volume, QStringList{u"raise"_s});
    // Nothing else starts, a second emergency neither; an end of its sound plays it again.
    QCOMPARE(rig.say(u"再来一条"_s), 0u);
    QVERIFY(!rig.announcements.startEmergency(alarm, &error));
    QCOMPARE(error, u"紧急广播已经在进行。"_s);
    rig.player.end();
    QCOMPARE(rig.player.opened, (QStringList{u"stream"_s, u"stream"_s, u"stream"_s}));
    // "停止当前播放" is an announcement's end and the timetable's dismissal: not the emergency's.
    QVERIFY(!rig.announcements.endAnnouncement(u"窗口"_s));
    rig.announcements.forgetOccasion(1);
    rig.announcements.stopPlayback();
    QVERIFY(rig.announcements.emergencyActive());
    QCOMPARE(rig.timetable.take(), QStringList{u"forget 全校铃"_s});
    // A bell that starts during it waits for its end.
    rig.announcements.playOccasion(occasion(2, u"下课铃"_s));
    QCOMPARE(rig.timetable.take(), QStringList{});
    QVERIFY(rig.announcements.stopEmergency(u"命令行"_s));
    QVERIFY(!rig.announcements.emergencyActive());
    QCOMPARE(rig.volume, (QStringList{u"raise"_s, u"restore"_s}));
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 下课铃"_s});
    QCOMPARE(rig.entries(),
             (QStringList{u"广播开始 文字广播 来源：窗口，分区：全校，文字：请注意"_s,
                          u"广播结束 文字广播 被紧急广播打断（窗口），分区：全校"_s,
                          u"紧急广播开始 紧急广播 来源：窗口，分区：全校，警报声"_s,
                          u"紧急广播结束 紧急广播 被停止（命令行），分区：全校"_s}));
    QVERIFY(!rig.announcements.stopEmergency(u"命令行"_s));
}

void TestAnnouncements::emergencyFileThatFailsFallsBackToTheAlarm()
{
    Rig rig;
    const QString file = rig.dir.filePath(u"警报.mp3"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    AnnouncementRequest r;
    r.kind = AnnouncementRequest::Kind::File;
    r.file = file;
    r.source = u"命令行"_s;
    QString error;
    QVERIFY(rig.announcements.startEmergency(r, &error));
    rig.player.end();
    rig.player.end(true);
    QVERIFY(rig.announcements.emergencyActive());
    QCOMPARE(rig.player.opened, (QStringList{file, file, u"stream"_s}));
    QVERIFY(rig.entries().last().startsWith(u"放弃 紧急广播 "_s));
}

void TestAnnouncements::shutdownEndsAnAnnouncementNotTheEmergency()
{
    Rig rig;
    rig.say(u"请注意"_s);
    rig.announcements.closePlayer();
    QVERIFY(!rig.announcements.announcing());
    QCOMPARE(rig.entries().last(), u"广播结束 文字广播 被定时关机停止，分区：全校"_s);
    QString error;
    QVERIFY(rig.announcements.startEmergency({}, &error));
    rig.announcements.closePlayer();
    QVERIFY(rig.announcements.emergencyActive());
    QCOMPARE(rig.timetable.take().last(), u"close"_s);
}

void TestAnnouncements::badRequestsAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty text") << QString() << QString() << QString() << 1 << u"请输入"_s;
    QTest::newRow("too long") << QString(2001, u'会') << QString() << QString() << 1
                              << u"最多 2000 个字"_s;
    QTest::newRow("four times") << u"你好"_s << QString() << QString() << 4 << u"1 到 3 次"_s;
    QTest::newRow("no times") << u"你好"_s << QString() << QString() << 0 << u"1 到 3 次"_s;
    QTest::newRow("unknown zone") << u"你好"_s << QString() << u"操场"_s << 1
                                  << u"没有名为“操场”的分区"_s;
    QTest::newRow("missing file") << QString() << u"/nonexistent/a.mp3"_s << QString() << 1
                                  << u"找不到声音文件"_s;
    QTest::newRow("a folder") << QString() << u"/tmp"_s << QString() << 1 << u"找不到声音文件"_s;
}

void TestAnnouncements::badRequestsAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(QString, zone);
    QFETCH(int, times);
    QFETCH(QString, says);
    Rig rig;
    rig.announcements.playOccasion(occasion(1, u"背景音乐"_s));
    rig.timetable.take();
    AnnouncementRequest r;
    r.kind = file.isEmpty() ? AnnouncementRequest::Kind::Text : AnnouncementRequest::Kind::File;
    r.text = text;
    r.file = file;
    if (!zone.isEmpty())
        r.zones = QStringList{zone};
    r.times = times;
    QString error;
    QCOMPARE(rig.announcements.announce(r, &error), 0u);
    QVERIFY2(error.contains(says), qPrintable(error));
    // A refused request changes nothing that is heard and leaves no record.
    QCOMPARE(rig.timetable.take(), QStringList{});
    QVERIFY(rig.player.opened.isEmpty());
    QVERIFY(rig.entries().isEmpty());
}

void TestAnnouncements::announcementToOneZoneLeavesTheOthersPlaying()
{
    // Music in 教学楼 and 办公楼; a text to 教学楼: the music plays on in 办公楼 alone, the
    // announcement on its own lane in 教学楼. The timetable meanwhile starts 眼保健操 in
    // 食堂 (it plays) and a bell in 教学楼 (held back: it ends under the announcement).
    // At the end 教学楼 rejoins the music where it is; nothing was cut.
    Rig rig;
    rig.zonesInUse = true;
    rig.timetable.showZones = true;
    rig.announcements.playOccasion(occasion(1, u"背景音乐"_s, 0b011));
    QCOMPARE(rig.timetable.take(), QStringList{u"play 背景音乐 3"_s});
    QVERIFY(rig.say(u"请各班班主任到会议室开会"_s, u"窗口"_s, {u"教学楼"_s}));
    QCOMPARE(rig.timetable.take(), QStringList{u"zones 背景音乐 2"_s});
    QCOMPARE(rig.lane, QList<quint64>{0b001});
    QCOMPARE(rig.player.opened, QStringList{u"stream"_s});

    rig.announcements.playOccasion(occasion(2, u"眼保健操"_s, 0b100));
    rig.announcements.occasionZones(1, 0b010);
    rig.timetable.names[3] = u"铃声"_s;
    rig.announcements.prepareOccasion(occasion(3, u"铃声"_s, 0b001));
    rig.announcements.playOccasion(occasion(3, u"铃声"_s, 0b001));
    rig.announcements.stopOccasion(3);
    rig.announcements.occasionZones(1, 0b011);
    QCOMPARE(rig.timetable.take(), (QStringList{u"play 眼保健操 4"_s, u"forget 铃声"_s}));

    rig.player.end();
    QVERIFY(!rig.announcements.announcing());
    QCOMPARE(rig.timetable.take(), (QStringList{u"zones 背景音乐 3"_s}));
    QCOMPARE(rig.lane, (QList<quint64>{0b001, 0}));
    QCOMPARE(rig.entries().last(), u"广播结束 文字广播 播放完毕，分区：教学楼"_s);
}

void TestAnnouncements::occasionLosingItsLastZoneIsCutAndResumes()
{
    // 眼保健操 holds 教学楼 alone, 背景音乐 办公楼: a text to 教学楼 cuts 眼保健操 (its
    // place kept) and leaves 背景音乐 alone; the emergency over it takes every zone as
    // before; after the emergency both get the speakers back.
    Rig rig;
    rig.zonesInUse = true;
    rig.timetable.showZones = true;
    rig.announcements.playOccasion(occasion(1, u"眼保健操"_s, 0b001));
    rig.announcements.playOccasion(occasion(2, u"背景音乐"_s, 0b010));
    rig.timetable.take();
    QVERIFY(rig.say(u"请各班班主任到会议室开会"_s, u"窗口"_s, {u"教学楼"_s}));
    QCOMPARE(rig.timetable.take(), QStringList{u"interrupt 眼保健操"_s});
    rig.player.end();
    QCOMPARE(rig.timetable.take(), QStringList{u"resume 眼保健操 1"_s});

    QVERIFY(rig.say(u"请各班班主任到会议室开会"_s, u"窗口"_s, {u"教学楼"_s}));
    QCOMPARE(rig.timetable.take(), QStringList{u"interrupt 眼保健操"_s});
    QString error;
    QVERIFY2(rig.announcements.startEmergency({}, &error), qPrintable(error));
    QCOMPARE(rig.timetable.take(),
             (QStringList{u"interrupt 背景音乐"_s, u"withdraw"_s, u"stop"_s}));
    QCOMPARE(rig.lane, (QList<quint64>{0b001, 0, 0b001, 0}));
    QVERIFY(rig.announcements.stopEmergency(u"窗口"_s));
    QCOMPARE(rig.timetable.take(), (QStringList{u"resume 眼保健操 1"_s, u"resume 背景音乐 2"_s}));
}

QTEST_GUILESS_MAIN(TestAnnouncements)
#include "tst_announcements.moc"
