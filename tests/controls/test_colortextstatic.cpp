#include "colortextstatic.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestColorTextStatic final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void setSegmentRules_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("negative") << -1 << u"x"_s << false << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("past end") << 3 << u"x"_s << false << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty text") << 0 << QString() << false << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("replace first") << 0 << u"x"_s << true << QStringList{u"x"_s, u"b"_s};
        QTest::newRow("replace last") << 1 << u"x"_s << true << QStringList{u"a"_s, u"x"_s};
        QTest::newRow("append") << 2 << u"x"_s << true << QStringList{u"a"_s, u"b"_s, u"x"_s};
    }

    void setSegmentRules()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QStringList, after);
        CColorTextStatic control;
        QVERIFY(control.AddSegment(u"a"_s, Qt::red));
        QVERIFY(control.AddSegment(TextSegment(u"b"_s)));
        QCOMPARE(control.SetSegment(index, TextSegment(text, Qt::blue)), accepted);
        QStringList texts;
        for (int i = 0; i < control.segmentCount(); ++i)
            texts << control.GetSegment(i).text();
        QCOMPARE(texts, after);
    }

    void getAndRemoveOutsideRange()
    {
        CColorTextStatic control;
        control.AddSegment(u"one"_s, Qt::red, Qt::yellow);
        const TextSegment outside = control.GetSegment(1);
        QVERIFY(outside.text().isEmpty());
        QCOMPARE(outside.colour(), QColor(Qt::black));
        QVERIFY(!outside.hasOwnBackground());
        QCOMPARE(control.GetSegment(-1), outside);
        QCOMPARE(control.GetSegment(0).background(), QColor(Qt::yellow));
        QVERIFY(!control.RemoveSegment(1));
        QVERIFY(!control.RemoveSegment(-1));
        QVERIFY(control.RemoveSegment(0));
        QCOMPARE(control.segmentCount(), 0);
        control.AddSegment(u"a"_s, Qt::red);
        control.AddSegment(u"b"_s, Qt::red);
        control.RemoveAllSegments();
        QCOMPARE(control.segmentCount(), 0);
        QCOMPARE(control.textWidth(), 0);
    }

    void attributesPackColourAndStyle()
    {
        TextSegment segment(u"t"_s, QColor(0x12, 0x34, 0x56));
        QCOMPARE(segment.attributes(), 0x563412u);
        segment.setBold(true);
        segment.setUnderline(true);
        QCOMPARE(segment.attributes(), 0x563412u | (1u << 24) | (1u << 26));
        segment.setColour(QColor(0, 0, 255));
        QCOMPARE(segment.attributes(), 0xff0000u | (1u << 24) | (1u << 26));
        segment.setBold(false);
        QVERIFY(!segment.isBold());
        QVERIFY(segment.isUnderline());
        QVERIFY(!segment.isItalic());
    }

    void backgroundDefaultsToButtonFace()
    {
        CColorTextStatic control;
        QCOMPARE(control.background(), control.palette().color(QPalette::Button));
        control.SetBackground(QColor(202, 225, 243));
        QCOMPARE(control.background(), QColor(202, 225, 243));
        control.SetBackground(QColor());
        QCOMPARE(control.background(), control.palette().color(QPalette::Button));
    }

    void renderLineDrawsSegmentsSideBySide()
    {
        const QList<TextSegment> segments{TextSegment(u"红色"_s, Qt::red),
                                          TextSegment(u"WWW"_s, Qt::blue, Qt::yellow)};
        QList<int> offsets;
        const QColor background(202, 225, 243);
        const QImage line =
            CColorTextStatic::renderLine(segments, QFont(), 20, background, 1.0, &offsets);
        QCOMPARE(line.height(), 20);
        QCOMPARE(offsets.size(), 2);
        QCOMPARE(offsets.at(0), 0);
        QVERIFY(offsets.at(1) > 10);
        QVERIFY(line.width() > offsets.at(1) + 10);
        // The first segment has the control's background, the second its own.
        QCOMPARE(line.pixelColor(0, 0), background);
        QCOMPARE(line.pixelColor(offsets.at(1), 0), QColor(Qt::yellow));
        bool red = false, blue = false;
        for (int x = 0; x < line.width(); ++x) {
            for (int y = 0; y < line.height(); ++y) {
                const QColor c = line.pixelColor(x, y);
                red |= x < offsets.at(1) && c.red() > 200 && c.green() < 80;
                blue |= x >= offsets.at(1) && c.blue() > 200 && c.red() < 80;
            }
        }
        QVERIFY(red);
        QVERIFY(blue);
    }

    void segmentFontFillsTheHeight()
    {
        TextSegment bold(u"x"_s);
        bold.setBold(true);
        bold.setItalic(true);
        const QFont font = CColorTextStatic::segmentFont(QFont(), 20, bold);
        QVERIFY(font.bold());
        QVERIFY(font.italic());
        QVERIFY(QFontMetrics(font).height() <= 20);
        QVERIFY(QFontMetrics(font).height() >= 15);
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestColorTextStatic)
#include "test_colortextstatic.moc"
