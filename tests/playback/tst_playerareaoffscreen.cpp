#include "cwmpplayer4.h"
#include "mediafixtures.h"
#include "playerarea.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A platform without OpenGL (the offscreen one): the area stays black and the item still
// plays to its end, without a picture and without a crash.
class TestPlayerAreaOffscreen final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void videoPlaysWithoutOpenGL()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toUtf8());
        QCOMPARE(QGuiApplication::platformName(), u"offscreen"_s);
        const QString clip = m_dir.filePath(u"clip.mp4"_s);
        QVERIFY(MediaFixtures::makeVideo(clip, 2.0));

        CWMPPlayer4 player({PlayerBackend::Video});
        PlayerArea area(player);
        area.resize(320, 280);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        player.setURL(clip);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 15000);
        // The picture place is still painted: black.
        const QImage shot = area.grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 4), QColor(Qt::black));
    }
};

QTEST_MAIN(TestPlayerAreaOffscreen)
#include "tst_playerareaoffscreen.moc"
