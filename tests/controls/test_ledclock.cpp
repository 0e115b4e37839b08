#include "ledclock.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

class CountingClock final : public CLedClock
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CLedClock::paintEvent(event);
    }
};

} // namespace

class TestLedClock final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void cellsHaveLeadingZeros()
    {
        const QDateTime moment(QDate(2026, 12, 7), QTime(9, 5, 3));
        const CLedClock::Cells expected{2,
                                        0,
                                        2,
                                        6,
                                        CLedClock::Dash,
                                        1,
                                        2,
                                        CLedClock::Dash,
                                        0,
                                        7,
                                        CLedClock::Blank,
                                        0,
                                        9,
                                        CLedClock::Colon,
                                        0,
                                        5,
                                        CLedClock::Colon,
                                        0,
                                        3};
        QCOMPARE(CLedClock::cellsFor(moment), expected);
        const CLedClock::Cells late =
            CLedClock::cellsFor(QDateTime(QDate(1999, 1, 31), QTime(23, 59, 58)));
        QCOMPARE(late[11], 2);
        QCOMPARE(late[12], 3);
        QCOMPARE(late[17], 5);
        QCOMPARE(late[18], 8);
    }

    void picturesAreThirteenOfTheStatedSize()
    {
        const QList<QImage> pictures = CLedClock::loadPictures(QColor(0, 255, 0));
        QCOMPARE(pictures.size(), 13);
        for (const QImage& picture : pictures)
            QCOMPARE(picture.size(), QSize(13, 23));
        // Digits are red on black; the blank is all black.
        const QImage& eight = pictures.at(8);
        bool lit = false;
        for (int y = 0; y < 23; ++y)
            lit |= eight.pixelColor(6, y).red() > 200 && eight.pixelColor(6, y).green() < 80;
        QVERIFY(lit);
        QCOMPARE(eight.pixelColor(0, 0), QColor(Qt::black));
        const QImage& blank = pictures.at(CLedClock::Blank);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 13; ++x)
                QCOMPARE(blank.pixelColor(x, y), QColor(Qt::black));
        const QList<QImage> dense = CLedClock::loadPictures(QColor(0, 255, 0), 2.0);
        QCOMPARE(dense.first().deviceIndependentSize(), QSizeF(13, 23));
    }

    void nineteenCellsOfWidthOverEighteen()
    {
        CLedClock clock;
        clock.resize(270, 24);
        const QDateTime moment(QDate(2026, 12, 7), QTime(9, 5, 3));
        clock.setTimeSource([moment] { return moment; });
        QCOMPARE(clock.cellSize(), QSize(15, 24));
        const QList<QImage> pictures = CLedClock::loadPictures(QColor(0, 255, 0));
        const QImage shot = clock.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const CLedClock::Cells cells = CLedClock::cellsFor(moment);
        QCOMPARE(shot, CLedClock::renderCells(cells, pictures, QSize(270, 24)));
        // Each cell shows its own picture stretched to the cell.
        for (int k = 0; k < CLedClock::CellCount; ++k) {
            QImage cell(15, 24, QImage::Format_RGB32);
            cell.fill(Qt::black);
            QPainter painter(&cell);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(0, 0, 15, 24), pictures.at(cells.at(k)));
            painter.end();
            const int visible = qMin(15, 270 - k * 15);
            QCOMPARE(shot.copy(k * 15, 0, visible, 24), cell.copy(0, 0, visible, 24));
        }
    }

    void digitColourReplacesOnlyTheMappedColour()
    {
        CLedClock clock;
        QCOMPARE(clock.digitColour(), QColor(0, 255, 0));
        QCOMPARE(clock.SetDigitColour(QColor(0, 255, 0)), QColor(0, 255, 0));
        QCOMPARE(clock.SetDigitColour(QColor(0, 0, 255)), QColor(0, 255, 0));
        QCOMPARE(clock.digitColour(), QColor(0, 0, 255));
        // The pictures hold no pure green, so the main form's call leaves them as drawn.
        QCOMPARE(CLedClock::loadPictures(QColor(0, 0, 255)),
                 CLedClock::loadPictures(QColor(0, 255, 0)));
    }

    void refreshesAsEachSecondBegins()
    {
        // Only cells that change are painted: the seconds' last digit must be in sight.
        CountingClock clock;
        clock.resize(190, 20);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock));
        QTRY_VERIFY(clock.paints > 0);
        const int before = clock.paints;
        QTRY_VERIFY_WITH_TIMEOUT(clock.paints >= before + 2, 3500);
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestLedClock)
#include "test_ledclock.moc"
