#include "caddtaskdlg.h"
#include "cmodifytaskdlg.h"
#include "editingfixture.h"
#include "zones.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
QList<QWidget*> idControls(const QWidget* dialog)
{
    QList<QWidget*> controls;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->property("controlId").isValid() && w->isVisible())
            controls.append(w);
    }
    return controls;
}

QString nameOf(const QWidget* w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return w->objectName() + (button ? u' ' + button->text() : QString());
}
} // namespace

// The dialogs are laid out by fixed rectangles: every control must sit inside the dialog,
// clear of the others, and be large enough for its text with the font actually in use.
class TestDialogLayout final : public QObject
{
    Q_OBJECT
private slots:
    void controlsFitAndDoNotOverlap_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("zones");
        QTest::addColumn<int>("controlCount");
        QTest::newRow("新增") << true << false << 26;
        QTest::newRow("修改") << false << false << 24;
        // Once zones are defined, the 播放分区 row.
        QTest::newRow("新增 分区") << true << true << 27;
        QTest::newRow("修改 分区") << false << true << 25;
    }
    void controlsFitAndDoNotOverlap()
    {
        QFETCH(bool, add);
        QFETCH(bool, zones);
        QFETCH(int, controlCount);
        EditingFixture f;
        if (zones) {
            ZoneSet school;
            QString reason;
            for (const QString& zone : {u"教学楼"_s, u"宿舍楼"_s, u"操场"_s, u"办公室"_s})
                QVERIFY(school.setZone(zone, {}, false, &reason));
            QVERIFY(school.write(f.dir));
            f.session.reload();
        }
        f.prompts.mediaFiles = {u"/home/user/音乐/晨曲.mp3"_s, u"http://radio.example/live"_s};
        const TaskRecord weekly{u"早操"_s,  u"08:00:00"_s,     u"08:15:00"_s,
                                u"60000"_s, u"周一周三周五"_s, u"循环播放"_s,
                                {}};
        std::unique_ptr<TaskDialogBase> dialog;
        if (add)
            dialog = std::make_unique<CAddTaskDlg>(f.editor, f.prompts);
        else
            dialog = std::make_unique<CModifyTaskDlg>(f.editor, f.prompts, weekly, -1);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        clickControl(dialog.get(), ControlId::AddMedia);

        QString dir = qEnvironmentVariable("TAVOLET_SCREENSHOT_DIR");
        if (dir.isEmpty())
            dir = QStringLiteral(TAVOLET_TEST_BINARY_DIR);
        const QString file = dir + (add ? u"/dialog-add-task"_s : u"/dialog-modify-task"_s) +
                             (zones ? u"-zones.png"_s : u".png"_s);
        QVERIFY(dialog->grab().save(file));

        const QList<QWidget*> controls = idControls(dialog.get());
        QCOMPARE(controls.size(), controlCount);
        const QRect inside = dialog->rect().adjusted(2, 2, -2, -2);
        for (const QWidget* w : controls) {
            QVERIFY2(inside.contains(w->geometry()), qPrintable(nameOf(w)));
            // Push buttons ask for a minimum width whatever their text; their text must fit.
            const auto* button = qobject_cast<const QAbstractButton*>(w);
            if (qobject_cast<const QPushButton*>(w))
                QVERIFY2(w->fontMetrics().horizontalAdvance(button->text()) + 8 <= w->width(),
                         qPrintable(nameOf(w)));
            else if (button)
                QVERIFY2(button->sizeHint().width() <= w->width(),
                         qPrintable(nameOf(w) +
                                    u" %1 > %2"_s.arg(button->sizeHint().width()).arg(w->width())));
            for (const QWidget* other : controls) {
                if (other != w)
                    QVERIFY2(!w->geometry().intersects(other->geometry()),
                             qPrintable(nameOf(w) + u" / "_s + nameOf(other)));
            }
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height() ||
                         label->sizeHint().width() <= label->width(),
                     qPrintable(label->text()));
        }
    }
};

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
