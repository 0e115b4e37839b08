#include "playerwarmup.h"

#include <QSignalSpy>
#include <QTest>

// The start-up warm-up opens its in-memory silence with the real libmpv and lets go of it.
class TestPlayerWarmUp final : public QObject
{
    Q_OBJECT

private slots:
    void decodesTheSilenceAndFinishes()
    {
        PlayerWarmUp warmUp;
        QSignalSpy finished(&warmUp, &PlayerWarmUp::finished);
        warmUp.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 8000);
        QVERIFY(warmUp.isFinished());
        // Given up (an unknown protocol, say) would leave the libraries unread.
        QVERIFY(warmUp.decoded());
        // A second start does nothing.
        warmUp.start();
        QCOMPARE(finished.count(), 1);
    }

    void destroyedWhilePlaying()
    {
        auto* warmUp = new PlayerWarmUp;
        warmUp->start();
        delete warmUp; // the program may end before the warm-up does
    }
};

QTEST_GUILESS_MAIN(TestPlayerWarmUp)
#include "tst_playerwarmup.moc"
