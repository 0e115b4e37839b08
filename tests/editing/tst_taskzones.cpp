#include "editingfixture.h"
#include "taskedit.h"
#include "taskzones.h"
#include "zonechoice.h"
#include "zones.h"

#include <QAction>
#include <QMenu>
#include <QTextDocument>

#include <QSignalSpy>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TaskRecord task(const QString& name)
{
    return TaskRecord{name, u"08:00:00"_s, u"08:10:00"_s, u"65535"_s, u"每天"_s, u"顺序播放"_s, {}};
}

// A school of three zones, in this order.
ZoneSet school()
{
    ZoneSet zones;
    QString reason;
    zones.setZone(u"教学楼"_s, {u"r31"_s}, false, &reason);
    zones.setZone(u"宿舍楼"_s, {u"d1"_s}, false, &reason);
    zones.setZone(u"操场"_s, {u"field"_s}, false, &reason);
    return zones;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The text a button or a menu entry shows for its text: "&&" is one "&", a lone "&" marks
// the shortcut key and is not shown.
QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

quint64 inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// The 播放分区 field's rules (shared by the dialogs and the web console) and its save through
// the data session.
class TestTaskZones final : public QObject
{
    Q_OBJECT
private slots:
    void choicesReadAndShow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << u""_s << true << QStringList() << u"全校"_s;
        QTest::newRow("全校") << u" 全校 "_s << true << QStringList() << u"全校"_s;
        QTest::newRow("zones order") << u"操场、教学楼"_s << true
                                     << QStringList{u"教学楼"_s, u"操场"_s} << u"教学楼、操场"_s;
        QTest::newRow("commas and a repeat")
            << u"宿舍楼, 操场，宿舍楼\n"_s << true << QStringList{u"宿舍楼"_s, u"操场"_s}
            << u"宿舍楼、操场"_s;
        QTest::newRow("unknown zone") << u"教学楼、礼堂"_s << false << QStringList() << QString();
        QTest::newRow("全校 beside a zone")
            << u"全校、操场"_s << false << QStringList() << QString();
        QTest::newRow("a blank inside a name is no separator")
            << u"教学 楼"_s << false << QStringList() << QString();
    }
    void choicesReadAndShow()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QStringList, chosen);
        QFETCH(QString, shown);
        QStringList got{u"untouched"_s};
        QString reason;
        QCOMPARE(TaskZones::parseChoice(school(), text, &got, &reason), ok);
        QCOMPARE(reason.isEmpty(), ok);
        if (!ok)
            return;
        QCOMPARE(got, chosen);
        QCOMPARE(TaskZones::formatChoice(got), shown);
        // What is shown reads back as the same choice.
        QVERIFY(TaskZones::parseChoice(school(), shown, &got));
        QCOMPARE(got, chosen);
    }

    void ticksFollowTheRules_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("after");
        const QStringList none;
        QTest::newRow("a zone leaves 全校") << none << u"操场"_s << true << QStringList{u"操场"_s};
        QTest::newRow("a second zone, in order")
            << QStringList{u"操场"_s} << u"教学楼"_s << true << QStringList{u"教学楼"_s, u"操场"_s};
        QTest::newRow("全校 clears")
            << QStringList{u"教学楼"_s, u"操场"_s} << u"全校"_s << true << none;
        QTest::newRow("the last zone off is 全校")
            << QStringList{u"操场"_s} << u"操场"_s << false << none;
        QTest::newRow("全校 cannot be unticked") << none << u"全校"_s << false << none;
        QTest::newRow("a zone gone is dropped") << QStringList{u"礼堂"_s, u"操场"_s} << u"宿舍楼"_s
                                                << true << QStringList{u"宿舍楼"_s, u"操场"_s};
    }
    void ticksFollowTheRules()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, item);
        QFETCH(bool, on);
        QFETCH(QStringList, after);
        QCOMPARE(TaskZones::toggled(school(), before, item, on), after);
    }

    void theColumnSaysWhereATaskPlays()
    {
        ZoneSet zones = school();
        QString reason;
        QCOMPARE(TaskZones::columnText(zones, u"早操"_s), u"全校"_s);
        QVERIFY(zones.assign(u"早操"_s, {u"操场"_s, u"宿舍楼"_s}, &reason));
        QVERIFY(zones.assign(u"午休"_s, {u"宿舍楼"_s}, &reason));
        QCOMPARE(TaskZones::columnText(zones, u"早操"_s), u"宿舍楼、操场"_s);
        QCOMPARE(TaskZones::chosenZones(zones, u"早操"_s), (QStringList{u"宿舍楼"_s, u"操场"_s}));
        QVERIFY(zones.removeZone(u"宿舍楼"_s, &reason));
        QCOMPARE(TaskZones::columnText(zones, u"早操"_s), u"操场"_s);
        QVERIFY(!TaskZones::coversNone(zones, u"早操"_s));
        // All its zones gone: it plays nowhere, and says so.
        QVERIFY(TaskZones::coversNone(zones, u"午休"_s));
        QCOMPARE(TaskZones::columnText(zones, u"午休"_s), u"（无）"_s);
        QVERIFY(TaskZones::chosenZones(zones, u"午休"_s).isEmpty());
        // Without zones the campus is one: the field is not shown, every task plays everywhere.
        QVERIFY(TaskZones::fieldShown(zones));
        QVERIFY(!TaskZones::fieldShown(ZoneSet()));
    }

    // Names as users write them: "&" and "<" are shown as they are, in the menu, on the button
    // and in its tooltip, and ticking one chooses exactly that zone.
    void theFieldShowsNamesAsWritten()
    {
        ZoneSet zones;
        QString reason;
        for (const QString& zone : {u"音乐&体育"_s, u"<b>礼堂</b>"_s, u"操场"_s})
            QVERIFY(zones.setZone(zone, {}, false, &reason));
        ZoneChoice choice;
        choice.resize(400, 30);
        choice.setZones(zones, {u"操场"_s});
        QAction* music = choice.choiceAction(u"音乐&体育"_s);
        QVERIFY(music);
        QCOMPARE(shownText(music->text()), u"音乐&体育"_s);
        QCOMPARE(shownText(choice.choiceAction(u"<b>礼堂</b>"_s)->text()), u"<b>礼堂</b>"_s);
        music->trigger();
        choice.choiceAction(u"<b>礼堂</b>"_s)->trigger();
        QCOMPARE(choice.chosen(), (QStringList{u"音乐&体育"_s, u"<b>礼堂</b>"_s, u"操场"_s}));
        QVERIFY(choice.changedByUser());
        QCOMPARE(shownText(choice.text()), u"音乐&体育、<b>礼堂</b>、操场"_s);
        QTextDocument tip;
        tip.setHtml(choice.toolTip());
        QCOMPARE(tip.toPlainText(), u"播放分区：音乐&体育、<b>礼堂</b>、操场"_s);
        // 全校 clears; a choice set again is no change by the user.
        choice.choiceAction(u"全校"_s)->trigger();
        QVERIFY(choice.chosen().isEmpty());
        QVERIFY(choice.choiceAction(u"全校"_s)->isChecked());
        choice.setZones(zones, {u"操场"_s});
        QVERIFY(!choice.changedByUser());
    }

    // The session's edit reads the files afresh and changes the task's line only; it writes
    // nothing when the files hold that already, and refuses a zone that is gone.
    void theSessionSavesOneTasksZones()
    {
        EditingFixture f({task(u"早操"_s), task(u"升旗"_s), task(u"午休"_s)});
        ZoneSet zones = school();
        QVERIFY(zones.write(f.dir));
        f.session.reload();
        QSignalSpy changed(&f.session, &DataSession::changed);

        QString reason;
        QCOMPARE(f.session.setTaskZones(u"早操"_s, {u"操场"_s, u"教学楼"_s}, &reason),
                 DataSession::ZoneEdit::Saved);
        QCOMPARE(f.session.zones().namedZones(u"早操"_s), (QStringList{u"操场"_s, u"教学楼"_s}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<DataSession::Parts>(),
                 DataSession::Parts(DataSession::Zones));

        // Another program meanwhile: a zone volume and another task's zones.
        ZoneSet other = ZoneSet::read(f.dir);
        QVERIFY(other.setVolume(u"操场"_s, 40, &reason));
        QVERIFY(other.assign(u"升旗"_s, {u"宿舍楼"_s}, &reason));
        QVERIFY(other.write(f.dir));
        QCOMPARE(f.session.setTaskZones(u"午休"_s, {u"宿舍楼"_s}, &reason),
                 DataSession::ZoneEdit::Saved);
        const ZoneSet stored = ZoneSet::read(f.dir);
        QCOMPARE(stored.zones().at(2).volume, 40);
        QCOMPARE(stored.namedZones(u"升旗"_s), QStringList{u"宿舍楼"_s});
        QCOMPARE(stored.namedZones(u"午休"_s), QStringList{u"宿舍楼"_s});
        QCOMPARE(f.session.zones(), stored);

        // The same again writes nothing (a save would be a new file).
        const auto files = f.snapshot();
        const quint64 inode = inodeOf(f.path(u"zone-tasks.conf"_s));
        QCOMPARE(f.session.setTaskZones(u"午休"_s, {u"宿舍楼"_s}, &reason),
                 DataSession::ZoneEdit::Saved);
        QCOMPARE(f.session.setTaskZones(u"没有的任务"_s, {u"操场"_s}, &reason),
                 DataSession::ZoneEdit::Refused);
        QCOMPARE(f.session.setTaskZones(u"没有的任务"_s, {}, &reason),
                 DataSession::ZoneEdit::Saved);
        QCOMPARE(f.session.setTaskZones(u"早操"_s, {u"礼堂"_s}, &reason),
                 DataSession::ZoneEdit::Refused);
        QVERIFY2(reason.contains(u"礼堂"_s), qPrintable(reason));
        QCOMPARE(f.snapshot(), files);
        QCOMPARE(inodeOf(f.path(u"zone-tasks.conf"_s)), inode);

        // 全校 takes the task's line away.
        QCOMPARE(f.session.setTaskZones(u"早操"_s, {u"全校"_s}, &reason),
                 DataSession::ZoneEdit::Saved);
        QVERIFY(!ZoneSet::read(f.dir).assignments().contains(u"早操"_s));
    }

    // A renamed task plays where it played, also where the new name had a line left from a
    // task that is gone, and also when another task keeps the old name.
    void aRenamedTaskKeepsItsZones()
    {
        EditingFixture f({task(u"早操"_s), task(u"升旗"_s), task(u"升旗"_s), task(u"课间操"_s)});
        QVERIFY(school().write(f.dir));
        QVERIFY(writeText(f.path(u"zone-tasks.conf"_s),
                          "早操\t操场\n升旗\t教学楼\n旧任务\t宿舍楼\n"_ba));
        f.session.reload();
        const QList<TaskRecord> rows = ReadTaskFile(f.dir);

        QCOMPARE(f.session.modifyTask(0, rows[0], task(u"早锻炼"_s), {}),
                 DataSession::TaskEdit::Saved);
        QCOMPARE(f.session.zones().namedZones(u"早锻炼"_s), QStringList{u"操场"_s});
        // 升旗 renamed once of two: both keep 教学楼.
        QCOMPARE(f.session.modifyTask(1, rows[1], task(u"升旗仪式"_s), {}),
                 DataSession::TaskEdit::Saved);
        QCOMPARE(f.session.zones().namedZones(u"升旗仪式"_s), QStringList{u"教学楼"_s});
        QCOMPARE(f.session.zones().namedZones(u"升旗"_s), QStringList{u"教学楼"_s});
        // A task renamed to a name a gone task left in the file: still everywhere.
        QCOMPARE(f.session.modifyTask(3, ReadTaskFile(f.dir)[3], task(u"旧任务"_s), {}),
                 DataSession::TaskEdit::Saved);
        QVERIFY(!f.session.zones().assignments().contains(u"旧任务"_s));
        QCOMPARE(TaskZones::columnText(f.session.zones(), u"旧任务"_s), u"全校"_s);
    }
};

QTEST_MAIN(TestTaskZones)
#include "tst_taskzones.moc"
