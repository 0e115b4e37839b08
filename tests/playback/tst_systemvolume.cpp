#include "systemvolume.h"

#include <QElapsedTimer>
#include <QTest>

// Without a sound server the mixer is simply missing: reading gives -1, setting does
// nothing, and neither waits. The test's ALSA configuration routes "default" only to a
// sound server that does not exist, so no real card is ever touched.
class TestSystemVolume final : public QObject
{
    Q_OBJECT

private slots:
    void noServerMeansNoMixer()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(GetSystemVolume(), qint64(-1));
        QVERIFY(SetSystemVolume(30000) < 0);
        QVERIFY(SetSystemVolume(-5) < 0);
        QCOMPARE(GetSystemVolume(), qint64(-1));
        QCOMPARE(ExchangeSystemVolume(65535), qint64(-1));
        qInfo("five mixer calls without a server took %lld ms", clock.elapsed());
    }
};

QTEST_APPLESS_MAIN(TestSystemVolume)
#include "tst_systemvolume.moc"
