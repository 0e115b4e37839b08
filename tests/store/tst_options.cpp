#include "options.h"
#include "shutdowntime.h"
#include "storetestutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

class TestOptions final : public QObject
{
    Q_OBJECT

private slots:
    void readsWindowsOptions();
    void onlyExactlyOneIsOn();
    void writesKeyByKeyInPlace();
    void shutdownTime();
};

void TestOptions::readsWindowsOptions()
{
    QCOMPARE(OptionKeys().size(), 11);
    QCOMPARE(OptionKeys().first(), u"是否播放时全屏"_s);
    QCOMPARE(OptionKeys().last(), u"周日"_s);
    const QMap<QString, bool> options = ReadOptions(fixture(u"windows"_s));
    QCOMPARE(options.size(), 11);
    QStringList on;
    for (const QString& key : OptionKeys()) {
        if (options.value(key))
            on.append(key);
    }
    QCOMPARE(on, (QStringList{u"是否循环"_s, u"是否执行关机时间"_s, u"周六"_s, u"周日"_s}));
    QVERIFY(ReadOption(fixture(u"windows"_s), u"周六"_s));
    QTemporaryDir tmp;
    QCOMPARE(ReadOptions(tmp.path()).values(), QList<bool>(11, false));
    QVERIFY(QDir(tmp.path()).isEmpty());
}

void TestOptions::onlyExactlyOneIsOn()
{
    // Blanks around "=" go, as for every value; a quoted " 1", "1x" and "01" stay off.
    const QString dir = fixture(u"handedited"_s);
    QVERIFY(ReadOption(dir, u"周日"_s));
    QVERIFY(!ReadOption(dir, u"周六"_s));
    QVERIFY(!ReadOption(dir, u"是否执行关机时间"_s));
    QVERIFY(!ReadOption(dir, u"周一"_s));
}

void TestOptions::writesKeyByKeyInPlace()
{
    QTemporaryDir tmp;
    QVERIFY(WriteOption(tmp.path(), u"周日"_s, true));
    QCOMPARE(readBytes(tmp.filePath(u"复选控制.ini"_s)),
             QByteArray("[\xb8\xb4\xd1\xa1\xbf\xd8\xd6\xc6]\r\n\xd6\xdc\xc8\xd5=1\r\n"));
    QVERIFY(ReadOption(tmp.path(), u"周日"_s));
    QVERIFY(WriteOption(tmp.path(), u"周日"_s, false));
    QVERIFY(WriteOption(tmp.path(), u"是否循环"_s, true));
    QCOMPARE(readBytes(tmp.filePath(u"复选控制.ini"_s)),
             QByteArray("[\xb8\xb4\xd1\xa1\xbf\xd8\xd6\xc6]\r\n\xd6\xdc\xc8\xd5=0\r\n"
                        "\xca\xc7\xb7\xf1\xd1\xad\xbb\xb7=1\r\n"));

    // A hand-edited file keeps its other lines byte for byte.
    QVERIFY(writeBytes(tmp.filePath(u"复选控制.ini"_s),
                       "; mine\n[\xb8\xb4\xd1\xa1\xbf\xd8\xd6\xc6]\n \xd6\xdc\xc8\xd5 = 1 \n"));
    QVERIFY(WriteOption(tmp.path(), u"周日"_s, true));
    QCOMPARE(readBytes(tmp.filePath(u"复选控制.ini"_s)),
             QByteArray("; mine\n[\xb8\xb4\xd1\xa1\xbf\xd8\xd6\xc6]\n \xd6\xdc\xc8\xd5 = 1 \n"));
}

void TestOptions::shutdownTime()
{
    QCOMPARE(ReadShutdownTime(fixture(u"windows"_s)), u"22:30:00"_s);
    QTemporaryDir tmp;
    QCOMPARE(ReadShutdownTime(tmp.path()), QString());
    QVERIFY(WriteShutdownTime(tmp.path(), u"07:00:00"_s));
    QCOMPARE(readBytes(tmp.filePath(u"定时器时间设置.ini"_s)),
             QByteArray("[\xb6\xa8\xca\xb1\xc6\xf7\xca\xb1\xbc\xe4\xc9\xe8\xd6\xc3]\r\n"
                        "\xb9\xd8\xbb\xfa\xca\xb1\xbc\xe4=07:00:00\r\n"));
    QCOMPARE(ReadShutdownTime(tmp.path()), u"07:00:00"_s);
    {
        const FileSizeLimit full(8);
        QVERIFY(!WriteShutdownTime(tmp.path(), u"08:00:00"_s));
    }
    QCOMPARE(ReadShutdownTime(tmp.path()), u"07:00:00"_s);
}

QTEST_APPLESS_MAIN(TestOptions)
#include "tst_options.moc"
