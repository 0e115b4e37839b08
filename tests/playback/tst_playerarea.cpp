#include "cwmpplayer4.h"
#include "mediafixtures.h"
#include "playerarea.h"
#include "transportbar.h"
#include "videosurface.h"
#include "videowidget.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <QToolButton>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

// The player's area on a real X display: the video picture and the transport bar.
class TestPlayerArea final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }

    static int distinctColours(const QImage& image)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toUtf8());
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY(MediaFixtures::makeVideo(file(u"clip.mp4"_s), 5.0));
        QVERIFY(MediaFixtures::makeTone(file(u"long.wav"_s), 30.0));
    }

    void videoShowsInTheArea()
    {
        CWMPPlayer4 player({PlayerBackend::Video});
        PlayerArea area(player);
        area.resize(320, 280);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        VideoWidget* video = area.videoWidget();
        QVERIFY(video);
        // Idle: a plain black place, no OpenGL.
        QVERIFY(!video->surface());
        QCOMPARE(distinctColours(video->grab().toImage()), 1);

        player.setURL(file(u"clip.mp4"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 1.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(video->surface() && video->surface()->hasRenderContext(), 5000);
        // The test picture has colour bars and a moving pattern: many colours at once.
        QTRY_VERIFY_WITH_TIMEOUT(distinctColours(video->surface()->grabFramebuffer()) > 20, 5000);
        player.close();
        QCOMPARE(player.currentPosition(), 0.0);
    }

    // The OpenGL surface exists only while a video item plays: an audio item or idle drops it.
    void surfaceGoesWithTheVideo()
    {
        CWMPPlayer4 player({PlayerBackend::Video});
        PlayerArea area(player);
        area.resize(320, 280);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        VideoWidget* video = area.videoWidget();
        for (const QString& next : {u"long.wav"_s, QString()}) {
            player.setURL(file(u"clip.mp4"_s));
            QTRY_VERIFY_WITH_TIMEOUT(video->surface() && video->surface()->hasRenderContext(),
                                     10000);
            QTRY_VERIFY_WITH_TIMEOUT(distinctColours(video->surface()->grabFramebuffer()) > 20,
                                     5000);
            QVERIFY(!video->findChildren<QWidget*>().isEmpty());
            if (next.isEmpty())
                player.close();
            else
                player.setURL(file(next));
            QTRY_VERIFY_WITH_TIMEOUT(!video->surface(), 5000);
            QVERIFY(video->findChildren<QWidget*>().isEmpty());
            QCOMPARE(distinctColours(video->grab().toImage()), 1);
            QCOMPARE(player.currentPosition() > 0.0, !next.isEmpty());
        }
        // The audio item went on playing while the surface went away.
        player.setURL(file(u"long.wav"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.5, 5000);
        QVERIFY(!video->surface());
    }

    // Without a shown video area (no render context yet) an item still plays.
    void videoPlayerWithoutAreaStillPlays()
    {
        CWMPPlayer4 player({PlayerBackend::Video});
        player.setURL(file(u"clip.mp4"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 15000);
    }

    // Pausing on the bar keeps the item open, so a playlist waits; stopping closes it.
    void transportPauseAndStop()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        PlayerArea area(player);
        area.show();
        auto* playPause = area.findChild<QToolButton*>(u"playPause"_s);
        auto* stop = area.findChild<QToolButton*>(u"stop"_s);
        auto* time = area.findChild<QLabel*>(u"time"_s);
        QVERIFY(playPause && stop && time);
        QVERIFY(!playPause->isEnabled());
        QCOMPARE(time->text(), u"00:00 / 00:00"_s);

        player.setURL(file(u"long.wav"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 1.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            QRegularExpression(u"^00:0[1-9] / 00:30$"_s).match(time->text()).hasMatch(), 5000);
        player.seek(20.0);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() >= 20.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(u"00:2"_s), 5000);
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPaused(), 5000);
        QVERIFY(!QTest::qWaitFor([&] { return player.currentPosition() == 0.0; }, 300));
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 5000);
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(player.currentPosition(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), u"00:00 / 00:00"_s, 5000);
        QVERIFY(!stop->isEnabled());
    }

    void timeText()
    {
        QCOMPARE(TransportBar::timeText(0.0), u"00:00"_s);
        QCOMPARE(TransportBar::timeText(61.9), u"01:01"_s);
        QCOMPARE(TransportBar::timeText(3725.0), u"62:05"_s);
        // What a broken file may report stays bounded.
        QCOMPARE(TransportBar::timeText(-5.0), u"00:00"_s);
        QCOMPARE(TransportBar::timeText(std::nan("")), u"00:00"_s);
        QCOMPARE(TransportBar::timeText(1e300), u"35791394:07"_s);
    }
};

QTEST_MAIN(TestPlayerArea)
#include "tst_playerarea.moc"
