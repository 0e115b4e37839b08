#include "backup.h"
#include "childprocess.h"
#include "dirstate.h"
#include "editscript.h"
#include "taskfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QByteArray> fileIn(const DirState& state, const QString& name)
{
    const auto it = state.constFind(name);
    return it == state.cend() ? std::nullopt : std::optional<QByteArray>(*it);
}

// Busy-waits: the kill must land at a chosen point inside a save of a few milliseconds,
// finer than a timer wake-up.
void spinFor(qint64 micros)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < until) {
    }
}

int stepOf(const QByteArray& line, char kind)
{
    return line.size() > 2 && line[0] == kind ? line.mid(2).toInt() : -1;
}

} // namespace

class KilledEditsTest final : public QObject
{
    Q_OBJECT

private slots:
    void filesAreOldOrNewAfterEveryKill();
};

// A child makes 200 confirmed edits through the store and is killed with SIGKILL at random
// moments, most of them inside a save. After every kill each data file must be byte for
// byte the file before or after the step in progress, the task file must hold every task
// the confirmed edits left, and nothing the program would read as data may be left over.
// The child then resumes where the disk says it stopped.
void KilledEditsTest::filesAreOldOrNewAfterEveryKill()
{
    const quint32 seed = qEnvironmentVariableIsSet("TAVOLET_FAULT_SEED")
                             ? qEnvironmentVariable("TAVOLET_FAULT_SEED").toUInt()
                             : 20250607u;
    constexpr int kEdits = 200;
    constexpr int kKills = 100;
    qInfo("seed %u (set TAVOLET_FAULT_SEED to repeat a run)", seed);
    const EditScript script = makeEditScript(seed, kEdits);
    const auto steps = static_cast<int>(script.steps.size());

    // The expected directory after each step, from an uninterrupted run of the same steps.
    QTemporaryDir shadow;
    QVERIFY(shadow.isValid());
    QList<DirState> states{readDir(shadow.path())};
    EditRunner shadowRunner(shadow.path());
    QElapsedTimer timer;
    timer.start();
    for (const EditStep& s : script.steps) {
        QVERIFY(shadowRunner.run(s));
        DirState next = states.last();
        if (const auto bytes = fileIn(readDir(shadow.path()), s.file))
            next.insert(s.file, *bytes);
        else
            next.remove(s.file);
        QCOMPARE(readDir(shadow.path()), next); // a step saves its own file only
        states << next;
    }
    const qint64 stepMicros = qMax<qint64>(50, timer.nsecsElapsed() / 1000 / steps);
    qInfo("%d steps, %lld us each on average", steps, stepMicros);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    QRandomGenerator rng(seed ^ 0x5bd1e995u);
    QSet<QString> leftovers;
    int next = 0, kills = 0, midStep = 0;
    for (int run = 0; next < steps; ++run) {
        QVERIFY2(run < kKills * 3, "the child makes no progress");
        ChildProcess child;
        QVERIFY(child.start(
            QStringLiteral(TAVOLET_KILL_CHILD),
            {data.path(), QString::number(seed), QString::number(kEdits), QString::number(next)}));
        const bool lastRun = kills >= kKills;
        if (!lastRun) {
            // At most three steps a run, so that all the kills land before the last step.
            const int target = qMin(steps - 1, next + rng.bounded(3));
            if (rng.bounded(8) == 0) {
                // Early, while the child starts and loads its tables, or at the latest when
                // it begins its second step.
                const int ms = static_cast<int>(rng.bounded(stepMicros * 4) / 1000);
                child.waitForLine([next](const QByteArray& l) { return stepOf(l, 'B') > next; },
                                  ms);
            } else {
                QVERIFY(child.waitForLine(
                    [target](const QByteArray& l) { return stepOf(l, 'B') == target; }, 30000));
                spinFor(rng.bounded(stepMicros * 2));
            }
            child.kill();
            ++kills;
        }
        const int exitCode = child.finish(60000);
        int done = next, begun = -1;
        for (const QByteArray& l : child.lines()) {
            QVERIFY2(!l.startsWith('F'), l.constData()); // a confirmed edit failed
            if (stepOf(l, 'D') >= 0)
                done = stepOf(l, 'D') + 1;
            begun = qMax(begun, stepOf(l, 'B'));
        }
        if (lastRun)
            QCOMPARE(exitCode, 0);
        const bool inFlight = begun == done && done < steps;
        midStep += inFlight;

        const DirState actual = readDir(data.path());
        const DirState& before = states[done];
        const DirState* after = inFlight ? &states[done + 1] : nullptr;
        QSet<QString> names(actual.keyBegin(), actual.keyEnd());
        names.unite(QSet<QString>(before.keyBegin(), before.keyEnd()));
        if (after)
            names.unite(QSet<QString>(after->keyBegin(), after->keyEnd()));
        for (const QString& name : std::as_const(names)) {
            const bool expected = before.contains(name) || (after && after->contains(name));
            if (!expected) {
                // A save cut short may leave its temporary file; it must not be one that
                // the program or a backup takes for data.
                QVERIFY2(!name.endsWith(u".ini"_s, Qt::CaseInsensitive), qPrintable(name));
                leftovers.insert(name);
                continue;
            }
            const auto now = fileIn(actual, name);
            const bool old = now == fileIn(before, name);
            const bool fresh = after && now == fileIn(*after, name);
            QVERIFY2(old || fresh, qPrintable(u"%1 after a kill at step %2 is neither the old "
                                              u"nor the new file"_s.arg(name)
                                                  .arg(done)));
        }
        const QList<TaskRecord> tasks = ReadTaskFile(data.path());
        QVERIFY2(tasks == script.tasksAfter[done] ||
                     (inFlight && tasks == script.tasksAfter[done + 1]),
                 qPrintable(u"tasks lost or changed at step %1"_s.arg(done)));

        next = done;
        if (inFlight) {
            const QString& file = script.steps[done].file;
            const auto now = fileIn(actual, file);
            if (now == fileIn(*after, file) && now != fileIn(before, file))
                next = done + 1;
        }
    }
    QCOMPARE(kills, kKills);
    qInfo("%d kills, %d inside a step, %lld leftover temporary files: %s", kills, midStep,
          qint64(leftovers.size()), qPrintable(QStringList(leftovers.values()).join(u' ')));
    DirState kept = readDir(data.path());
    for (const QString& name : std::as_const(leftovers))
        kept.remove(name);
    QCOMPARE(kept, states.last());
    QCOMPARE(ReadTaskFile(data.path()), script.tasksAfter.last());
    // A backup copies the data files and none of the leftovers.
    QTemporaryDir backup;
    QVERIFY(CopyIniFiles(data.path(), backup.path()));
    QCOMPARE(readDir(backup.path()), states.last());
}

QTEST_APPLESS_MAIN(KilledEditsTest)
#include "tst_killededits.moc"
