#include "ini/savefailure.h"
#include "playlist.h"
#include "storetestutil.h"
#include "taskedit.h"
#include "taskfile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

class TestPlaylist final : public QObject
{
    Q_OBJECT

private slots:
    void writesTheBytesWindowsWrites();
    void readsWindowsPlaylistsWhole();
    void shorterListKeepsOldKeys();
    void emptyPlaylist();
    void boundsAbsurdCounts_data();
    void boundsAbsurdCounts();
    void keepsUtf8Files();
    void nameIsUsedTrimmed();
    void nameIsUsedAsTheTaskFileGivesItBack();
    void refusesHostileNames_data();
    void refusesHostileNames();
    void acceptsOrdinaryNames_data();
    void acceptsOrdinaryNames();
    void deletesThePlaylistFile();
    void unreadableFileIsNotReplaced();
    void longWindowsNameReadsAndSaves();
};

void TestPlaylist::writesTheBytesWindowsWrites()
{
    QTemporaryDir tmp;
    QVERIFY(WritePlaylist(tmp.path(), u"早操"_s,
                          {u"D:\\songs\\运动员进行曲.mp3"_s, u"E:\\broadcast\\news.wma"_s}));
    QCOMPARE(readBytes(tmp.filePath(u"早操.ini"_s)), readBytes(fixture(u"windows/早操.ini"_s)));
}

void TestPlaylist::readsWindowsPlaylistsWhole()
{
    // The count is authoritative (a third, older key is ignored); an entry far beyond 127
    // bytes and a URL with spaces read back as written.
    const QStringList entries = ReadPlaylist(fixture(u"windows"_s), u"午间音乐"_s);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0], u"mms://radio.example.cn/live stream 1"_s);
    QVERIFY(entries[1].endsWith(u"合并后的最终录音文件.mp3"_s));
    QVERIFY(entries[1].toUtf8().size() > 127);
    QVERIFY(ReadPlaylist(fixture(u"windows"_s), u"放学"_s).isEmpty());
}

void TestPlaylist::shorterListKeepsOldKeys()
{
    QTemporaryDir tmp;
    QVERIFY(WritePlaylist(tmp.path(), u"t"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    QVERIFY(WritePlaylist(tmp.path(), u"t"_s, {u"一"_s, u"二"_s}));
    const QByteArray file = readBytes(tmp.filePath(u"t.ini"_s));
    QVERIFY(file.contains("\xb8\xe8\xc7\xfa\xc3\xfb\xb3\xc6"
                          "4=5\r\n"));
    QVERIFY(file.endsWith("\xca\xfd\xc1\xbf=2\r\n"));
    QCOMPARE(ReadPlaylist(tmp.path(), u"t"_s), (QStringList{u"一"_s, u"二"_s}));
}

void TestPlaylist::emptyPlaylist()
{
    QTemporaryDir tmp;
    QVERIFY(WritePlaylist(tmp.path(), u"t"_s, {}));
    QCOMPARE(readBytes(tmp.filePath(u"t.ini"_s)),
             QByteArray("[\xb6\xe0\xc3\xbd\xcc\xe5\xce\xc4\xbc\xfe\xca\xfd\xc1\xbf]\r\n"
                        "\xca\xfd\xc1\xbf=0\r\n"));
    QVERIFY(ReadPlaylist(tmp.path(), u"t"_s).isEmpty());
    QVERIFY(ReadPlaylist(tmp.path(), u"missing"_s).isEmpty());
}

void TestPlaylist::boundsAbsurdCounts_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << QByteArray("-1") << 2;
    QTest::newRow("huge") << QByteArray("99999999999") << 2;
    QTest::newRow("a few more than present") << QByteArray("4") << 4;
    QTest::newRow("text") << QByteArray("abc") << 0;
}

void TestPlaylist::boundsAbsurdCounts()
{
    QFETCH(QByteArray, count);
    QFETCH(int, expected);
    QTemporaryDir tmp;
    QVERIFY(WritePlaylist(tmp.path(), u"t"_s, {u"a"_s, u"b"_s}));
    QByteArray file = readBytes(tmp.filePath(u"t.ini"_s));
    file.replace(QByteArray("\xca\xfd\xc1\xbf=2"),
                 QByteArray(QByteArray("\xca\xfd\xc1\xbf=") + count));
    QVERIFY(writeBytes(tmp.filePath(u"t.ini"_s), file));
    QCOMPARE(ReadPlaylist(tmp.path(), u"t"_s).size(), expected);
}

void TestPlaylist::keepsUtf8Files()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"t.ini"_s), "\xef\xbb\xbf; mine\n"));
    QVERIFY(WritePlaylist(tmp.path(), u"t"_s, {u"早.mp3"_s}));
    const QByteArray file = readBytes(tmp.filePath(u"t.ini"_s));
    QVERIFY(file.startsWith("\xef\xbb\xbf; mine\n[\xe6\xad\x8c"));
    QCOMPARE(ReadPlaylist(tmp.path(), u"t"_s), QStringList{u"早.mp3"_s});
}

void TestPlaylist::nameIsUsedTrimmed()
{
    QTemporaryDir tmp;
    QVERIFY(WritePlaylist(tmp.path(), u"  早操 \t"_s, {u"a.mp3"_s}));
    QCOMPARE(filesIn(tmp.path()), QStringList{u"早操.ini"_s});
    QCOMPARE(ReadPlaylist(tmp.path(), u"早操"_s), QStringList{u"a.mp3"_s});
    // Only the blanks of the file format are trimmed, not the ideographic space.
    QCOMPARE(PlaylistFilePath(tmp.path(), u"\u3000早"_s), tmp.filePath(u"\u3000早.ini"_s));
    // An empty name keeps its file ".ini".
    QVERIFY(WritePlaylist(tmp.path(), u"   "_s, {u"b.mp3"_s}));
    QCOMPARE(ReadPlaylist(tmp.path(), QString()), QStringList{u"b.mp3"_s});
    QVERIFY(QFile::exists(tmp.filePath(u".ini"_s)));
}

void TestPlaylist::nameIsUsedAsTheTaskFileGivesItBack()
{
    // The task file drops one pair of outer quotes, so the task comes back as 早操 and its
    // playlist must be found under that name.
    QTemporaryDir tmp;
    TaskTable table;
    QVERIFY(AddTask(tmp.path(), {u" '早操' "_s, {}, {}, {}, {}, {}, {}}, table));
    const QString stored = ReadTaskFile(tmp.path()).at(0).Name;
    QCOMPARE(stored, u"早操"_s);
    QVERIFY(WritePlaylist(tmp.path(), u" '早操' "_s, {u"a.mp3"_s}));
    QCOMPARE(ReadPlaylist(tmp.path(), stored), QStringList{u"a.mp3"_s});
    QCOMPARE(TrimmedTaskName(u"'早操'"), stored);
    QCOMPARE(TrimmedTaskName(u"\"a'"), u"\"a'"_s);
    // A quoted data-file stem would come back as that stem.
    QVERIFY(!IsValidTaskName(u"'song'"));
    QVERIFY(!IsValidTaskName(u"'date'"));
    QVERIFY(QFile::remove(tmp.filePath(u"song.ini"_s)));
    QCOMPARE(filesIn(tmp.path()), QStringList{u"早操.ini"_s});
}

void TestPlaylist::refusesHostileNames_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : {u"../outside"_s,
                                u"sub/x"_s,
                                u"..\\x"_s,
                                u"."_s,
                                u" .. "_s,
                                u"a:b"_s,
                                u"a*b"_s,
                                u"a?b"_s,
                                u"a\"b"_s,
                                u"a<b"_s,
                                u"a>b"_s,
                                u"a|b"_s,
                                u"a\u0001b"_s,
                                u"a\u007fb"_s,
                                u"song"_s,
                                u" SONG "_s,
                                u"Date"_s,
                                u"复选控制"_s,
                                u"定时器时间设置"_s,
                                QString(84, u'早')})
        QTest::newRow(qPrintable(name)) << name;
}

void TestPlaylist::refusesHostileNames()
{
    QFETCH(QString, name);
    QTemporaryDir outer;
    const QString dir = outer.filePath(u"data"_s);
    QVERIFY(QDir().mkpath(dir + u"/sub"_s));
    // Files that a careless join of the name would reach, inside and outside the folder.
    const QByteArray bait = "[\xb6\xe0\xc3\xbd\xcc\xe5\xce\xc4\xbc\xfe\xca\xfd\xc1\xbf]\r\n"
                            "\xca\xfd\xc1\xbf=0\r\n";
    for (const QString& file : {u"outside.ini"_s, u"data/sub/x.ini"_s, u"data/song.ini"_s,
                                u"data/Date.ini"_s, u"data/复选控制.ini"_s})
        QVERIFY(writeBytes(outer.filePath(file), bait));

    QVERIFY(!IsValidTaskName(name));
    QVERIFY(PlaylistFilePath(dir, name).isEmpty());
    QVERIFY(!WritePlaylist(dir, name, {u"x"_s}));
    QVERIFY(ReadPlaylist(dir, name).isEmpty());
    QVERIFY(!DeletePlaylist(dir, name));
    for (const QString& file : {u"outside.ini"_s, u"data/sub/x.ini"_s, u"data/song.ini"_s,
                                u"data/Date.ini"_s, u"data/复选控制.ini"_s})
        QCOMPARE(readBytes(outer.filePath(file)), bait);
    QCOMPARE(filesIn(dir).size(), 3);
    QCOMPARE(filesIn(outer.path()), QStringList{u"outside.ini"_s});
}

void TestPlaylist::acceptsOrdinaryNames_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : {u"早操"_s, u"a.b"_s, u"...x"_s, u"songs"_s, u"date2"_s,
                                u"课间 操"_s, u"x.ini"_s, u"€😀"_s, QString(79, u'早')})
        QTest::newRow(qPrintable(name)) << name;
}

void TestPlaylist::acceptsOrdinaryNames()
{
    QFETCH(QString, name);
    QTemporaryDir tmp;
    QVERIFY(IsValidTaskName(name));
    QVERIFY(WritePlaylist(tmp.path(), name, {u"a.mp3"_s}));
    QCOMPARE(filesIn(tmp.path()), QStringList{name + u".ini"_s});
    QCOMPARE(ReadPlaylist(tmp.path(), name), QStringList{u"a.mp3"_s});
}

void TestPlaylist::deletesThePlaylistFile()
{
    QTemporaryDir tmp;
    QVERIFY(WritePlaylist(tmp.path(), u"t"_s, {u"a"_s}));
    QVERIFY(DeletePlaylist(tmp.path(), u" t "_s));
    QVERIFY(filesIn(tmp.path()).isEmpty());
    QVERIFY(DeletePlaylist(tmp.path(), u"t"_s));
}

void TestPlaylist::unreadableFileIsNotReplaced()
{
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir(u"t.ini"_s));
    QVERIFY(!WritePlaylist(tmp.path(), u"t"_s, {u"a"_s}));
    QVERIFY(QFileInfo(tmp.filePath(u"t.ini"_s)).isDir());
    QVERIFY(ReadPlaylist(tmp.path(), u"t"_s).isEmpty());
}

void TestPlaylist::longWindowsNameReadsAndSaves()
{
    // 249 bytes as a file name with ".ini": the limit leaves no room for a temporary file
    // named after it, which the save must not need.
    const QString name = u"LongName-ABCDEFGHIJK"_s + QString(75, u'长');
    QCOMPARE(QFile::encodeName(name + u".ini"_s).size(), 249);
    QTemporaryDir tmp;
    // As the Windows program wrote it: GBK, CR LF.
    QVERIFY(writeBytes(tmp.filePath(name + u".ini"_s),
                       "[\xb8\xe8\xc7\xfa]\r\n\xb8\xe8\xc7\xfa\xc3\xfb\xb3\xc6"
                       "0=D:\\bell.mp3\r\n"
                       "\xb8\xe8\xc7\xfa\xc3\xfb\xb3\xc6"
                       "1=D:\\march.mp3\r\n"
                       "[\xb6\xe0\xc3\xbd\xcc\xe5\xce\xc4\xbc\xfe\xca\xfd\xc1\xbf]\r\n"
                       "\xca\xfd\xc1\xbf=2\r\n"));
    QVERIFY(IsValidTaskName(name));
    QCOMPARE(ReadPlaylist(tmp.path(), name), (QStringList{u"D:\\bell.mp3"_s, u"D:\\march.mp3"_s}));
    QVERIFY(WritePlaylist(tmp.path(), name, {u"D:\\bell.mp3"_s, u"D:\\march.mp3"_s, u"/x.mp3"_s}));
    QCOMPARE(ReadPlaylist(tmp.path(), name).size(), 3);
    QCOMPARE(filesIn(tmp.path()), QStringList{name + u".ini"_s});

    // One that cannot be a file name at all says so.
    const QString tooLong = QString(84, u'长');
    QVERIFY(!WritePlaylist(tmp.path(), tooLong, {u"x"_s}));
    QVERIFY2(SaveFailureMessage(u"播放列表"_s).contains(u"文件名太长"_s),
             qPrintable(SaveFailureMessage(u"播放列表"_s)));
    QCOMPARE(filesIn(tmp.path()), QStringList{name + u".ini"_s});
}

QTEST_APPLESS_MAIN(TestPlaylist)
#include "tst_playlist.moc"
