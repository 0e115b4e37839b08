#include "tickerstatic.h"

#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records the areas that the ticker repaints.
class RecordingTicker final : public CTickerStatic
{
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        CTickerStatic::paintEvent(event);
    }
};

} // namespace

class TestTickerStatic final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void speedSetsDelay_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("storedSpeed");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("scrolling");
        QTest::newRow("main form") << 500 << 500 << 20 << true;
        QTest::newRow("slowest") << 1 << 1 << 10000 << true;
        QTest::newRow("fastest") << 1000 << 1000 << 10 << true;
        QTest::newRow("rightwards") << -3 << -3 << 3333 << true;
        QTest::newRow("truncated") << 7 << 7 << 1428 << true;
        QTest::newRow("too fast ignored") << 1001 << 0 << 100 << false;
        QTest::newRow("too fast left ignored") << -1001 << 0 << 100 << false;
    }

    void speedSetsDelay()
    {
        QFETCH(int, speed);
        QFETCH(int, storedSpeed);
        QFETCH(int, delay);
        QFETCH(bool, scrolling);
        CTickerStatic ticker;
        QVERIFY(!ticker.isScrolling());
        ticker.SetSpeed(speed);
        QCOMPARE(ticker.speed(), storedSpeed);
        QCOMPARE(ticker.delay(), delay);
        QCOMPARE(ticker.isScrolling(), scrolling);
    }

    void zeroStopsButKeepsSpeed()
    {
        CTickerStatic ticker;
        ticker.SetSpeed(500);
        ticker.SetSpeed(0);
        QVERIFY(!ticker.isScrolling());
        QCOMPARE(ticker.speed(), 500);
        QCOMPARE(ticker.delay(), 20);
    }

    void leftStepsWrapToTheRightEdge()
    {
        CTickerStatic ticker;
        ticker.resize(100, 20);
        ticker.AddSegment(u"ab"_s, Qt::blue);
        ticker.SetSpeed(500);
        const int width = ticker.textWidth();
        QVERIFY(width > 0);
        ticker.scrollStep();
        QCOMPARE(ticker.scrollOffset(), -1);
        while (ticker.scrollOffset() + width >= 0 && ticker.scrollOffset() != 100)
            ticker.scrollStep();
        // The step that takes the text past the left edge brings it back at the right edge.
        QCOMPARE(ticker.scrollOffset(), 100);
        ticker.scrollStep();
        QCOMPARE(ticker.scrollOffset(), 99);
    }

    void rightStepsWrapToTheLeft()
    {
        CTickerStatic ticker;
        ticker.resize(50, 20);
        ticker.AddSegment(u"abc"_s, Qt::blue);
        ticker.SetSpeed(-500);
        for (int i = 0; i < 50; ++i)
            ticker.scrollStep();
        QCOMPARE(ticker.scrollOffset(), 50);
        ticker.scrollStep();
        QCOMPARE(ticker.scrollOffset(), -ticker.textWidth());
    }

    void withoutSegmentsTheChainRunsButNothingMoves()
    {
        CTickerStatic ticker;
        ticker.resize(100, 20);
        ticker.SetSpeed(1000);
        QTest::qWait(60);
        ticker.scrollStep();
        QVERIFY(ticker.isScrolling());
        QCOMPARE(ticker.scrollOffset(), 0);
    }

    void timerMovesTheText()
    {
        CTickerStatic ticker;
        ticker.resize(100, 20);
        ticker.AddSegment(u"滚动"_s, Qt::blue);
        ticker.SetSpeed(1000);
        ticker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ticker));
        QTRY_VERIFY_WITH_TIMEOUT(ticker.scrollOffset() <= -3, 5000);
        // Hidden, it pauses where it is and goes on once shown again.
        ticker.hide();
        const int paused = ticker.scrollOffset();
        QTest::qWait(50);
        QCOMPARE(ticker.scrollOffset(), paused);
        QVERIFY(ticker.isScrolling());
        ticker.show();
        QTRY_VERIFY_WITH_TIMEOUT(ticker.scrollOffset() <= paused - 3, 5000);
    }

    void replacingKeepsTheOffset()
    {
        CTickerStatic ticker;
        ticker.resize(200, 20);
        ticker.AddSegment(u"第一首"_s, Qt::blue);
        ticker.SetSpeed(500);
        for (int i = 0; i < 7; ++i)
            ticker.scrollStep();
        QVERIFY(ticker.SetSegment(0, TextSegment(u"第二首歌曲"_s, Qt::red)));
        QCOMPARE(ticker.scrollOffset(), -7);
        QVERIFY(ticker.RemoveSegment(0));
        QVERIFY(ticker.AddSegment(u"再来"_s, Qt::red));
        QCOMPARE(ticker.scrollOffset(), -7);
    }

    void hitTestFindsTheSegment()
    {
        CTickerStatic ticker;
        ticker.resize(400, 20);
        ticker.AddSegment(u"aaaa"_s, Qt::blue);
        ticker.AddSegment(u"bbbb"_s, Qt::red);
        ticker.SetSpeed(500);
        for (int i = 0; i < 10; ++i)
            ticker.scrollStep();
        const QList<int> starts = ticker.segmentStarts();
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts.at(0), -10);
        const int end = -10 + ticker.textWidth();
        QCOMPARE(ticker.HitTest(-11), -1);
        QCOMPARE(ticker.HitTest(-10), 0);
        QCOMPARE(ticker.HitTest(starts.at(1) - 1), 0);
        QCOMPARE(ticker.HitTest(starts.at(1)), 1);
        QCOMPARE(ticker.HitTest(end - 1), 1);
        QCOMPARE(ticker.HitTest(end), -1);
    }

    void aStepRepaintsOnlyTheUncoveredStrip()
    {
        RecordingTicker ticker;
        ticker.resize(200, 20);
        ticker.AddSegment(u"欢迎使用"_s, Qt::blue);
        ticker.SetSpeed(500);
        ticker.SetSpeed(0);
        ticker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ticker));
        QTRY_VERIFY(!ticker.painted.isEmpty());
        ticker.painted = QRegion();
        ticker.scrollStep();
        QTRY_VERIFY(!ticker.painted.isEmpty());
        QCOMPARE(ticker.painted, QRegion(199, 0, 1, 20));
    }

    void shownPixelsFollowTheOffset()
    {
        CTickerStatic ticker;
        ticker.resize(120, 20);
        ticker.SetBackground(QColor(202, 225, 243));
        ticker.AddSegment(TextSegment(u"MMMM"_s, Qt::blue, Qt::yellow));
        ticker.SetSpeed(500);
        ticker.SetSpeed(0);
        ticker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ticker));
        for (int i = 0; i < 5; ++i)
            ticker.scrollStep();
        QCoreApplication::processEvents();
        const QImage shot = ticker.grab().toImage();
        const int end = ticker.textWidth() - 5;
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::yellow));
        QCOMPARE(shot.pixelColor(end - 1, 0), QColor(Qt::yellow));
        QCOMPARE(shot.pixelColor(end + 1, 0), QColor(202, 225, 243));
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestTickerStatic)
#include "test_tickerstatic.moc"
