#include "cwmpplayer4.h"
#include "mediafixtures.h"
#include "monitorrecorder.h"
#include "playerarea.h"
#include "playerpair.h"
#include "systemvolume.h"
#include "videosurface.h"
#include "videowidget.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The player area of a pair of players, on a real X display and a real sound server: the bar
// follows whichever of the two plays, and the picture is always the first one's.
class TestPairTransport final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // As the engine makes them: the first draws video, the second is sound only.
    struct Rig
    {
        CWMPPlayer4 first{PlayerOptions{PlayerBackend::Video}};
        PlayerPair pair{first, [] {
                            return std::make_unique<CWMPPlayer4>(
                                PlayerOptions{PlayerBackend::SoundServer});
                        }};
        PlayerArea area{pair};
        QToolButton* playPause = nullptr;
        QToolButton* stop = nullptr;
        QSlider* seek = nullptr;
        QLabel* time = nullptr;

        bool show()
        {
            area.resize(320, 280);
            area.show();
            playPause = area.findChild<QToolButton*>(u"playPause"_s);
            stop = area.findChild<QToolButton*>(u"stop"_s);
            seek = area.findChild<QSlider*>(u"seek"_s);
            time = area.findChild<QLabel*>(u"time"_s);
            return QTest::qWaitForWindowExposed(&area) && playPause && stop && seek && time;
        }
        // The first player plays `now`; `next` is prepared on the second and let go.
        bool handOver(const QString& now, const QString& next)
        {
            pair.open(now, 0.0);
            if (!QTest::qWaitFor([&] { return first.currentPosition() > 0.3; }, 10000))
                return false;
            return pair.prepare(next, 0.0) && pair.hasSecond() && pair.startPrepared(next) &&
                   &pair.playing() != &first;
        }
    };

    static int distinctColours(const QImage& image)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    }

    // At least `secs` more of the monitor recorded after `from` bytes (bounded), then the last
    // `tail` seconds of it.
    static QByteArray recordedAfter(MonitorRecorder& recorder, qsizetype from, double secs,
                                    double tail)
    {
        const qsizetype wanted = from + qsizetype(secs * 48000) * 4;
        if (!QTest::qWaitFor([&] { return recorder.collect().size() >= wanted; }, 10000))
            return {};
        const QByteArray& all = recorder.collect();
        return all.right(qsizetype(tail * 48000) * 4);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toUtf8());
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "needs the test sound server");
        QVERIFY(SetSystemVolume(65535) == 0);
        QVERIFY(MediaFixtures::makeTone(file(u"before.wav"_s), 3.0, 440));
        QVERIFY(MediaFixtures::makeTone(file(u"after.wav"_s), 30.0, 880));
        QVERIFY(MediaFixtures::makeTone(file(u"short.wav"_s), 1.5, 660));
        QVERIFY(MediaFixtures::makeVideo(file(u"clip.mp4"_s), 5.0));
    }

    // An item let go on the second player: the bar shows its moving position and its length,
    // and its pause, seek and stop act on what is heard.
    void barFollowsTheItemOnTheSecondPlayer()
    {
        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        Rig rig;
        QVERIFY(rig.show());
        QVERIFY(rig.handOver(file(u"before.wav"_s), file(u"after.wav"_s)));
        CWMPPlayer4& second = rig.pair.playing();

        const QRegularExpression shown(u"^00:0([1-9]) / 00:30$"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown.match(rig.time->text()).hasMatch(), 5000);
        const int shownAt = shown.match(rig.time->text()).captured(1).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(shown.match(rig.time->text()).captured(1).toInt() > shownAt, 5000);
        QCOMPARE(rig.seek->maximum(), 30);
        QVERIFY(rig.seek->value() >= 1);
        QVERIFY(rig.playPause->isEnabled() && rig.seek->isEnabled());
        // What the status (web console) reads: the pair's position, the second's.
        QVERIFY(rig.pair.currentPosition() >= 1.0);
        QCOMPARE(rig.first.currentPosition(), 0.0);
        // The second's tone is what is heard.
        QByteArray heard = recordedAfter(recorder, recorder.collect().size(), 0.5, 0.3);
        QVERIFY2(std::abs(MonitorRecorder::frequency(heard) - 880) < 20,
                 qPrintable(QString::number(MonitorRecorder::frequency(heard))));

        QTest::mouseClick(rig.playPause, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(second.isPaused(), 5000);
        QCOMPARE(rig.playPause->toolTip(), u"播放"_s);
        // Once what the server held has gone out (well within a second), nothing is heard.
        heard = recordedAfter(recorder, recorder.collect().size(), 1.2, 0.5);
        QVERIFY2(!heard.isEmpty(), "the monitor recorded nothing");
        QCOMPARE(MonitorRecorder::loudFrames(heard), 0);
        // The position stays put. (mpv may report it once more just after the pause, so it
        // is taken once the sound has stopped.)
        const double pausedAt = rig.pair.currentPosition();
        QVERIFY(!recordedAfter(recorder, recorder.collect().size(), 0.5, 0.1).isEmpty());
        QCOMPARE(rig.pair.currentPosition(), pausedAt);

        QTest::mouseClick(rig.playPause, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!second.isPaused(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.pair.currentPosition() > pausedAt + 0.2, 5000);
        heard = recordedAfter(recorder, recorder.collect().size(), 1.0, 0.3);
        QVERIFY2(MonitorRecorder::loudFrames(heard) > 10000, "not heard again after the pause");

        // A click beside the handle seeks a page (ten seconds) ahead.
        rig.seek->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTRY_VERIFY_WITH_TIMEOUT(rig.pair.currentPosition() >= pausedAt + 9.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.time->text().startsWith(u"00:1"_s), 5000);

        QTest::mouseClick(rig.stop, Qt::LeftButton);
        QCOMPARE(rig.pair.currentPosition(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.time->text(), u"00:00 / 00:00"_s, 5000);
        QVERIFY(!rig.stop->isEnabled());
        recorder.stop();
    }

    // A video coming while the second player plays is not taken by it: queued behind its item
    // it is left to be opened at its turn, and opened it goes to the first player, the one the
    // picture shows, even when that one held what was prepared.
    void videoGoesToTheFirstPlayer()
    {
        Rig rig;
        QVERIFY(rig.show());
        QList<MediaPlayer::ItemEnd> ends;
        rig.pair.setItemEndHandler([&](MediaPlayer::ItemEnd how) { ends.append(how); });
        QVERIFY(rig.handOver(file(u"before.wav"_s), file(u"short.wav"_s)));
        rig.pair.queueNext(file(u"clip.mp4"_s));
        QTRY_COMPARE_WITH_TIMEOUT(ends, QList{MediaPlayer::ItemEnd::Finished}, 10000);

        QVERIFY(rig.pair.prepare(file(u"after.wav"_s), 0.0)); // on the first player
        rig.pair.open(file(u"clip.mp4"_s), 0.0);
        QCOMPARE(&rig.pair.playing(), &rig.first);
        QVERIFY(!rig.pair.startPrepared(file(u"after.wav"_s)));
        VideoWidget* video = rig.area.videoWidget();
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->surface() && video->surface()->hasRenderContext(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(distinctColours(video->surface()->grabFramebuffer()) > 20, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            QRegularExpression(u"^00:0[0-4] / 00:05$"_s).match(rig.time->text()).hasMatch(), 5000);
        if (const QString shot = qEnvironmentVariable("TAVOLET_SHOT"); !shot.isEmpty())
            rig.area.grab().save(shot);
    }
};

QTEST_MAIN(TestPairTransport)
#include "tst_pairtransport.moc"
