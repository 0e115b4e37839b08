#include "atomicsavecontent.h"
#include "storetestutil.h"
#include "taskfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

namespace {} // namespace

// A process killed while it saves leaves the old or the new file, never neither, never half.
class TestAtomicSave final : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesOldOrNew_data();
    void killedWriterLeavesOldOrNew();
};

void TestAtomicSave::killedWriterLeavesOldOrNew_data()
{
    QTest::addColumn<int>("savesBeforeKill");
    for (int round = 0; round < 12; ++round)
        QTest::addRow("round %d", round) << round % 4;
}

void TestAtomicSave::killedWriterLeavesOldOrNew()
{
    QFETCH(int, savesBeforeKill);
    static const QByteArray first = taskDocument(atomicSaveContent(u"甲"_s, 2000)).toBytes();
    static const QByteArray second = taskDocument(atomicSaveContent(u"乙"_s, 3000)).toBytes();
    QTemporaryDir tmp;
    QProcess saver;
    saver.start(QStringLiteral(TAVOLET_SAVER_PATH), {tmp.path()});
    QVERIFY(saver.waitForStarted(10000));
    int saves = 0;
    while (saves < savesBeforeKill) {
        QVERIFY2(saver.waitForReadyRead(30000), "the saver stopped saving");
        while (saver.canReadLine()) {
            saver.readLine();
            ++saves;
        }
    }
    saver.kill();
    QVERIFY(saver.waitForFinished(10000));

    const QString path = tmp.filePath(u"song.ini"_s);
    if (savesBeforeKill == 0 && !QFile::exists(path))
        return; // killed before its first save: there never was a file
    const QByteArray left = readBytes(path);
    QVERIFY2(left == first || left == second, "the task file is neither the old nor the new one");
    QCOMPARE(ReadTaskFile(tmp.path()).size(), left == first ? 2000 : 3000);
}

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "tst_atomicsave.moc"
