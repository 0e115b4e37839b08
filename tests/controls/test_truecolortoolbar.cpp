#include "truecolortoolbar.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

class TestTrueColorToolBar final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void maskIsTheBottomLeftPixel()
    {
        QImage strip(64, 8, QImage::Format_RGB32);
        strip.fill(QColor(10, 20, 30));
        strip.setPixelColor(0, 7, QColor(255, 0, 255));
        strip.setPixelColor(40, 3, QColor(255, 0, 255));
        strip.setPixelColor(0, 0, QColor(1, 2, 3));
        QCOMPARE(CTrueColorToolBar::maskColour(strip), QColor(255, 0, 255).rgb());
        const QList<QImage> buttons = CTrueColorToolBar::sliceStrip(strip, 32);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0).size(), QSize(32, 8));
        QCOMPARE(qAlpha(buttons.at(0).pixel(0, 7)), 0);
        QCOMPARE(qAlpha(buttons.at(1).pixel(8, 3)), 0);
        QCOMPARE(buttons.at(0).pixelColor(0, 0), QColor(1, 2, 3));
        QCOMPARE(buttons.at(1).pixelColor(0, 0), QColor(10, 20, 30));
        QCOMPARE(CTrueColorToolBar::sliceStrip(strip, 40).size(), 1);
    }

    void shippedStripsHoldTwelveButtons()
    {
        for (int bitmap : {133, 211}) {
            const QImage strip(CTrueColorToolBar::stripPath(bitmap));
            QCOMPARE(strip.size(), QSize(384, 32));
            const QList<QImage> buttons = CTrueColorToolBar::sliceStrip(strip, 32);
            QCOMPARE(buttons.size(), 12);
            for (const QImage& button : buttons) {
                int opaque = 0;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        opaque += qAlpha(button.pixel(x, y)) == 255;
                // Every button has a picture and a transparent surround.
                QVERIFY(opaque > 150);
                QVERIFY(opaque < 32 * 32 - 100);
            }
            QCOMPARE(QImage(CTrueColorToolBar::stripPath(bitmap, true)).size(), QSize(768, 64));
        }
        QVERIFY(CTrueColorToolBar::stripPath(134).isEmpty());
    }

    void buttonsTakeTheirPictures()
    {
        CTrueColorToolBar bar(u"工具栏"_s);
        bool added = false;
        QAction* add =
            bar.addCommand(1019, u"新增定时播放任务\n新增"_s, [&added] { added = true; });
        bar.addSeparator();
        QAction* modify =
            bar.addCommand(1021, u"修改定时播放任务，修改前请先选中一行\n修改"_s, [] {});
        QAction* clock = bar.addCommand(1023, u"时钟"_s);
        // The frame's call: the disabled strip does not exist, which fails after the others.
        QVERIFY(!bar.SetTrueColorImages(32, 133, 211, 134));
        QVERIFY(bar.SetTrueColorImages(32, 133, 211, 0));
        QCOMPARE(bar.iconSize(), QSize(32, 32));
        QCOMPARE(add->statusTip(), u"新增定时播放任务"_s);
        QCOMPARE(add->toolTip(), u"新增"_s);
        QCOMPARE(bar.commandAction(1021), modify);
        QVERIFY(add->isEnabled());
        QVERIFY(!clock->isEnabled());
        const QList<QImage> normal =
            CTrueColorToolBar::sliceStrip(QImage(CTrueColorToolBar::stripPath(133)), 32);
        const QList<QImage> hot =
            CTrueColorToolBar::sliceStrip(QImage(CTrueColorToolBar::stripPath(211)), 32);
        const auto picture = [](QAction* action, QIcon::Mode mode) {
            return action->icon()
                .pixmap(QSize(32, 32), 1.0, mode)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        };
        // The separator takes no picture: the second button has the strip's second picture.
        QCOMPARE(picture(add, QIcon::Normal), normal.at(0));
        QCOMPARE(picture(modify, QIcon::Normal), normal.at(1));
        QCOMPARE(picture(modify, QIcon::Active), hot.at(1));
        QCOMPARE(picture(clock, QIcon::Normal), normal.at(2));
        QVERIFY(picture(clock, QIcon::Disabled) != normal.at(2));
        add->trigger();
        QVERIFY(added);
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestTrueColorToolBar)
#include "test_truecolortoolbar.moc"
