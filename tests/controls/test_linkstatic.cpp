#include "dialogunits.h"
#include "linkstatic.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

class TestLinkStatic final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void coloursFollowTheState()
    {
        CLinkStatic link(u"视频定时播放版本点此下载"_s);
        QCOMPARE(link.linkColour(), QColor(0, 0, 238));
        QCOMPARE(link.visitedColour(), QColor(85, 26, 139));
        QCOMPARE(link.hoverColour(), QColor(255, 0, 0));
        QCOMPARE(link.currentColour(), QColor(0, 0, 238));
        link.setVisited(true);
        QCOMPARE(link.currentColour(), QColor(85, 26, 139));
        link.show();
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        QTest::mouseMove(&link, QPoint(3, 3));
        QTRY_VERIFY(link.isOver());
        QCOMPARE(link.currentColour(), QColor(255, 0, 0));
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    }

    void drawnInTheCurrentColour()
    {
        CLinkStatic link(u"WWWW"_s);
        link.SetUnderline(CLinkStatic::UnderlineAlways);
        const QImage shot = link.grab().toImage();
        bool linkBlue = false;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                linkBlue |= shot.pixelColor(x, y) == QColor(0, 0, 238);
        QVERIFY(linkBlue);
        QCOMPARE(shot.pixelColor(0, 0), link.palette().color(QPalette::Button));
    }

    // With the form's Song face, whose own underline lies below the box, a solid line still
    // runs under the caption: one pixel row almost all in the link's colour.
    void underlineIsSeenWithTheFormsFont()
    {
        CLinkStatic link(u"视频定时播放版本点此下载"_s);
        link.setFont(DialogUnits::dialogFont());
        link.SetUnderline(CLinkStatic::UnderlineAlways);
        link.resize(link.sizeHint().width() + 4, link.sizeHint().height());
        const QImage shot = link.grab().toImage();
        int longestRow = 0;
        for (int y = 0; y < shot.height(); ++y) {
            int blue = 0;
            for (int x = 0; x < shot.width(); ++x)
                blue += shot.pixelColor(x, y) == QColor(0, 0, 238) ? 1 : 0;
            longestRow = qMax(longestRow, blue);
        }
        QVERIFY2(longestRow > shot.width() * 3 / 4, qPrintable(QString::number(longestRow)));
    }

    void emptyTargetIsTheCaption()
    {
        CLinkStatic link(u"https://www.example.com/a"_s);
        QCOMPARE(link.url(), u"https://www.example.com/a"_s);
        QCOMPARE(link.toolTip(), u"https://www.example.com/a"_s);
        link.SetURL(u"https://www.example.com/b"_s);
        QCOMPARE(link.toolTip(), u"https://www.example.com/b"_s);
        QCOMPARE(link.text(), u"https://www.example.com/a"_s);
        CLinkStatic blank;
        blank.SetURL(u"https://www.example.com/c"_s);
        QCOMPARE(blank.text(), u"https://www.example.com/c"_s);
    }

    void underlineAlwaysKeepsTheFontOnLeave()
    {
        CLinkStatic link(u"下载"_s);
        link.SetUnderline(CLinkStatic::UnderlineAlways);
        link.show();
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        QTest::mouseMove(&link, QPoint(2, 2));
        QTRY_VERIFY(link.isOver());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QVERIFY(!link.isOver());
        QCOMPARE(link.underline(), int(CLinkStatic::UnderlineAlways));
        QCOMPARE(link.currentColour(), QColor(0, 0, 238));
    }

    void successfulOpenMarksVisited()
    {
        CLinkStatic link(u"主页"_s);
        link.SetURL(u"https://www.example.com/tavolet/"_s);
        QList<QUrl> asked;
        link.setOpener([&asked](const QUrl& url) {
            asked << url;
            return true;
        });
        QSignalSpy finished(&link, &CLinkStatic::openFinished);
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
        // The click returns before the desktop is asked.
        QVERIFY(asked.isEmpty());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(asked, QList<QUrl>{QUrl(u"https://www.example.com/tavolet/"_s)});
        QVERIFY(link.isVisited());
    }

    void failedOpenExplainsOncePerClick()
    {
        // Under the offscreen platform the desktop opens nothing: the real path fails.
        CLinkStatic link(u"视频定时播放版本点此下载"_s);
        link.SetURL(u"https://www.example.com/tavolet/video-edition/"_s);
        QSignalSpy finished(&link, &CLinkStatic::openFinished);
        QStringList texts, captions;
        int boxes = 0;
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, answer);
                return;
            }
            ++boxes;
            texts << box->text();
            captions << box->windowTitle();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            box->accept();
        };
        QTimer::singleShot(0, answer);
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(boxes, 1);
        QCOMPARE(texts.first(), u"Unable to open hyperlink:\n\nThere is no application "
                                u"associated\nwith the given filename extension."_s);
        QCOMPARE(captions.first(), u"Mirelu多媒体定时播放系统"_s);
        QVERIFY(!link.isVisited());

        link.SetURL(m_dataDir.filePath(u"missing file.html"_s));
        QTimer::singleShot(0, answer);
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(boxes, 2);
        QCOMPARE(texts.last(), u"Unable to open hyperlink:\n\nThe specified file was not found."_s);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"The operating system is out\nof memory or resources."_s;
        QTest::newRow("3") << 3 << u"The specified path was not found."_s;
        QTest::newRow("26") << 26 << u"A sharing violation occurred. "_s;
        QTest::newRow("30") << 30
                            << u"The DDE transaction could not\nbe completed because other DDE "
                               u"transactions\nwere being processed."_s;
        QTest::newRow("32") << 32 << u"The specified dynamic-link library was not found."_s;
        QTest::newRow("other") << 42 << u"Unknown Error (42) occurred."_s;
    }

    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(CLinkStatic::errorText(code), text);
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestLinkStatic)
#include "test_linkstatic.moc"
