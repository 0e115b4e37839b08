#include "datadir.h"

#include <QCoreApplication>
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
    void dataFilePath();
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

void TestDataDir::dataFilePath()
{
    QCOMPARE(DataFilePath(u"/d"_s, DataFile::Tasks), u"/d/song.ini"_s);
    QCOMPARE(DataFilePath(u"/d"_s, DataFile::Options), u"/d/复选控制.ini"_s);
}

QTEST_GUILESS_MAIN(TestDataDir)
#include "tst_datadir.moc"
