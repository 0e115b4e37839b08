#include "datadir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestDataDir final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void environmentOverridesEverything();
    void portableFolderBesideTheExecutable();
    void fallsBackToXdgDataHome();
    void installedProgramUsesXdgDataHome();
    void dataFilePath();
    void staleTempFilesAreRemoved();
};

void TestDataDir::init()
{
    qunsetenv("TAVOLET_DATA_DIR");
}

void TestDataDir::environmentOverridesEverything()
{
    QTemporaryDir tmp;
    qputenv("TAVOLET_DATA_DIR", QFile::encodeName(tmp.path() + u"/x/../data/"_s));
    QCOMPARE(ResolveDataDir(), tmp.path() + u"/data"_s);
    QCOMPARE(resolveDataDirFor(u"/nonexistent"_s), tmp.path() + u"/data"_s);
}

void TestDataDir::portableFolderBesideTheExecutable()
{
    QCOMPARE(ResolveDataDir(), QCoreApplication::applicationDirPath());
    QTemporaryDir exe;
    QCOMPARE(resolveDataDirFor(exe.path()), exe.path());
}

void TestDataDir::fallsBackToXdgDataHome()
{
    QTemporaryDir tmp;
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(u"share"_s)));
    const QString dir = resolveDataDirFor(tmp.filePath(u"not-a-folder"_s));
    QCOMPARE(dir, tmp.filePath(u"share/tavolet"_s));
    QVERIFY(QFileInfo(dir).isDir());

    qputenv("HOME", QFile::encodeName(tmp.filePath(u"home"_s)));
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(resolveDataDirFor(QString()), tmp.filePath(u"home/.local/share/tavolet"_s));
}

void TestDataDir::installedProgramUsesXdgDataHome()
{
    // A writable bin/ with share/tavolet beside it is an installed program (root can write
    // to /usr/bin): its data never goes there.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(u"bin"_s));
    QVERIFY(QDir(prefix.path()).mkpath(u"share/tavolet"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(prefix.filePath(u"home-share"_s)));
    QCOMPARE(resolveDataDirFor(prefix.filePath(u"bin"_s)),
             prefix.filePath(u"home-share/tavolet"_s));
}

void TestDataDir::staleTempFilesAreRemoved()
{
    QTemporaryDir dir;
    const auto make = [&](const QString& name, int ageSecs) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSecs),
                              QFileDevice::FileModificationTime));
    };
    make(u".tavolet-save-1z3k9"_s, 3600);
    make(u".tavolet-save-2b"_s, 0);       // another instance may be saving right now
    make(u".tavolet-save-x.ini"_s, 3600); // the playlist of the task ".tavolet-save-x"
    make(u"song.ini.tmp-abc"_s, 3600);    // written by an earlier version
    make(u"早操.ini.tmp-1x"_s, 3600);
    make(u"date.ini.tmp-new"_s, 0); // another instance may be saving right now
    make(u"song.ini"_s, 3600);
    make(u"notes.tmp-old"_s, 3600);   // not ours
    make(u"a.ini.tmp-b.ini"_s, 3600); // the playlist of the task "a.ini.tmp-b"
    RemoveStaleTempFiles(dir.path());
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    left.sort();
    QStringList expected{u".tavolet-save-2b"_s, u".tavolet-save-x.ini"_s, u"a.ini.tmp-b.ini"_s,
                         u"date.ini.tmp-new"_s, u"notes.tmp-old"_s,       u"song.ini"_s};
    expected.sort();
    QCOMPARE(left, expected);
}

void TestDataDir::dataFilePath()
{
    QCOMPARE(DataFilePath(u"/d"_s, DataFile::Tasks), u"/d/song.ini"_s);
    QCOMPARE(DataFilePath(u"/d"_s, DataFile::Options), u"/d/复选控制.ini"_s);
}

QTEST_GUILESS_MAIN(TestDataDir)
#include "tst_datadir.moc"
