#include "backup.h"
#include "storetestutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

namespace {

// Every file below `dir` with its bytes, by relative path.
QMap<QString, QByteArray> tree(const QString& dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), readBytes(path));
    }
    return files;
}

} // namespace

class TestBackup final : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryIniFile();
    void importReplacesAndKeepsTheRest();
    void copyOntoItselfKeepsTheData();
    void destinationInsideTheSource();
    void oneFailureDoesNotStopTheOthers();
};

void TestBackup::copiesEveryIniFile()
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(u"data"_s);
    QVERIFY(QDir().mkpath(data + u"/old.ini"_s));
    copyFixture(u"windows"_s, data);
    QVERIFY(writeBytes(data + u"/notes.txt"_s, "not copied"));
    QVERIFY(writeBytes(data + u"/UPPER.INI"_s, "[A]\r\n"));
    QVERIFY(writeBytes(data + u"/old.ini/inner.ini"_s, "[B]\r\n"));
    QVERIFY(QDir().mkpath(data + u"/plain/x.ini"_s));

    const QString backup = tmp.filePath(u"backup"_s);
    QVERIFY(CopyIniFiles(data, backup));
    QMap<QString, QByteArray> expected = tree(data);
    expected.remove(u"notes.txt"_s);
    QCOMPARE(tree(backup), expected);
    QCOMPARE(tree(backup).size(), 8);
}

void TestBackup::importReplacesAndKeepsTheRest()
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(u"data"_s);
    const QString older = tmp.filePath(u"older"_s);
    QDir().mkpath(data);
    QDir().mkpath(older);
    copyFixture(u"windows"_s, data);
    QVERIFY(writeBytes(older + u"/song.ini"_s, "[FileInfo0]\r\nName=old\r\n"));
    QVERIFY(CopyIniFiles(older, data));
    QCOMPARE(readBytes(data + u"/song.ini"_s), QByteArray("[FileInfo0]\r\nName=old\r\n"));
    QCOMPARE(readBytes(data + u"/早操.ini"_s), readBytes(fixture(u"windows/早操.ini"_s)));
}

void TestBackup::copyOntoItselfKeepsTheData()
{
    QTemporaryDir tmp;
    copyFixture(u"windows"_s, tmp.path());
    QVERIFY(QDir().mkpath(tmp.filePath(u"sub.ini"_s)));
    QVERIFY(writeBytes(tmp.filePath(u"sub.ini/a.ini"_s), "[A]\r\n"));
    const QMap<QString, QByteArray> before = tree(tmp.path());
    QVERIFY(CopyIniFiles(tmp.path(), tmp.path()));
    QVERIFY(CopyIniFiles(tmp.path(), tmp.path() + u"/./"_s));
    QCOMPARE(tree(tmp.path()), before);
    // The same file reached through a link.
    QVERIFY(QFile::link(tmp.path(), tmp.filePath(u"alias"_s)));
    QVERIFY(CopyIniFiles(tmp.path(), tmp.filePath(u"alias"_s)));
    QVERIFY(CopyIniFiles(tmp.filePath(u"alias"_s), tmp.path()));
    QCOMPARE(tree(tmp.path()), before);
}

void TestBackup::destinationInsideTheSource()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"song.ini"_s), "[S]\r\n"));
    QVERIFY(CopyIniFiles(tmp.path(), tmp.filePath(u"backup.ini"_s)));
    QCOMPARE(tree(tmp.path()).keys(), (QStringList{u"backup.ini/song.ini"_s, u"song.ini"_s}));
    QVERIFY(CopyIniFiles(tmp.path(), tmp.filePath(u"backup.ini"_s)));
    QCOMPARE(tree(tmp.path()).size(), 2);
}

void TestBackup::oneFailureDoesNotStopTheOthers()
{
    QTemporaryDir tmp;
    const QString from = tmp.filePath(u"from"_s);
    const QString to = tmp.filePath(u"to"_s);
    QDir().mkpath(from);
    QDir().mkpath(to + u"/b.ini"_s); // a folder where the file should go
    QVERIFY(writeBytes(from + u"/a.ini"_s, "[A]\r\n"));
    QVERIFY(writeBytes(from + u"/b.ini"_s, "[B]\r\n"));
    QVERIFY(writeBytes(from + u"/c.ini"_s, "[C]\r\n"));
    QVERIFY(!CopyIniFiles(from, to));
    QCOMPARE(readBytes(to + u"/a.ini"_s), QByteArray("[A]\r\n"));
    QCOMPARE(readBytes(to + u"/c.ini"_s), QByteArray("[C]\r\n"));
    QVERIFY(QFileInfo(to + u"/b.ini"_s).isDir());
    QVERIFY(!CopyIniFiles(tmp.filePath(u"missing"_s), to));
}

QTEST_APPLESS_MAIN(TestBackup)
#include "tst_backup.moc"
