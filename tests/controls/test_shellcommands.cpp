#include "productinfo.h"
#include "programicons.h"
#include "resourcelookup.h"
#include "shellcommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestShellCommands final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dataDir.path().toLocal8Bit());
    }

    void mailIsPercentEncoded()
    {
        const QUrl url = ShellCommands::mailUrl();
        QCOMPARE(url.scheme(), u"mailto"_s);
        const QByteArray encoded = url.toEncoded();
        QVERIFY(encoded.startsWith(
            QByteArray("mailto:" + ProductInfo::supportMail().toUtf8() + "?Subject=")));
        QVERIFY(!encoded.contains(' '));
        for (char c : encoded)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        const QString decoded = QUrl::fromPercentEncoding(encoded);
        QCOMPARE(decoded, u"mailto:"_s + ProductInfo::supportMail() +
                              u"?Subject=软件订购.咨询.建议&Body=请在此填写邮件内容，谢谢"_s);
    }

    void helpIsFoundBesideTheProgramThenInShare()
    {
        QTemporaryDir root;
        const QString program = root.filePath(u"my programs/bin"_s);
        QDir().mkpath(program);
        // Nothing anywhere: the path beside the executable, whole, spaces included.
        QCOMPARE(ShellCommands::helpUrl(program), QUrl::fromLocalFile(program + u"/Help.html"_s));
        touch(root.filePath(u"my programs/share/tavolet/Help.html"_s));
        QCOMPARE(ShellCommands::helpUrl(program),
                 QUrl::fromLocalFile(root.filePath(u"my programs/share/tavolet/Help.html"_s)));
        touch(program + u"/Help.html"_s);
        QCOMPARE(ShellCommands::helpUrl(program).toLocalFile(), program + u"/Help.html"_s);
    }

    void lookupNeverUsesTheCurrentDirectory()
    {
        QTemporaryDir cwd;
        touch(cwd.filePath(u"Help.html"_s));
        const QString old = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        QTemporaryDir program;
        QCOMPARE(FindResourceIn(program.path(), u"Help.html"_s), QString());
        QCOMPARE(FindResourceIn(program.path(), u"/etc/passwd"_s), QString());
        QDir::setCurrent(old);
        // Pictures compiled into the program are found when no file stands beside it.
        QCOMPARE(FindResourceIn(program.path(), u"bitmaps/toolbar-133.png"_s),
                 u":/tavolet/bitmaps/toolbar-133.png"_s);
    }

    void commandsReturnBeforeTheDesktopIsAsked()
    {
        QList<QUrl> asked;
        ShellCommands commands(nullptr, [&asked](const QUrl& url) {
            asked << url;
            return false;
        });
        QSignalSpy opened(&commands, &ShellCommands::opened);
        commands.OpenHelp();
        commands.SendMail();
        commands.OpenHomepage();
        commands.OpenDownload();
        QVERIFY(asked.isEmpty());
        QTRY_COMPARE(opened.size(), 4);
        QCOMPARE(asked.at(0), ShellCommands::helpUrl(QCoreApplication::applicationDirPath()));
        QCOMPARE(asked.at(1), ShellCommands::mailUrl());
        QCOMPARE(asked.at(2), QUrl(ProductInfo::homepageUrl()));
        QCOMPARE(asked.at(3), QUrl(ProductInfo::downloadUrl()));
    }

    void productTextsShareTheAddresses()
    {
        QCOMPARE(ProductInfo::welcomeText(), u"欢迎使用Mirelu多媒体定时播放系统软件,网址: "_s +
                                                 ProductInfo::homepageUrl() + u" "_s);
        QVERIFY(ProductInfo::contactLine().contains(ProductInfo::homepageUrl()));
        QVERIFY(ProductInfo::contactLine().contains(ProductInfo::supportMail()));
        QCOMPARE(ProductInfo::appTitle(), u"Tavolet"_s);
    }

    void iconsComeInSeveralSizes()
    {
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes().size(), 7);
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        QVERIFY(!TrayIcon().isNull());
    }

private:
    QTemporaryDir m_dataDir;
};

QTEST_MAIN(TestShellCommands)
#include "test_shellcommands.moc"
