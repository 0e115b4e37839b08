#include "editingfixture.h"
#include "mediafiledialog.h"
#include "userprompts.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace {
// Clicks the button of the open message box whose text is `button`, after checking the box.
void answerBox(const QString& text, QMessageBox::Icon icon, const QString& button,
               QStringList* buttons)
{
    whenModalShown([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->windowTitle(), u"Tavolet"_s);
        QCOMPARE(box->icon(), icon);
        for (QAbstractButton* b : box->buttons()) {
            buttons->append(b->text());
            if (b->text() == button)
                b->click();
        }
    });
}
} // namespace

class TestUserPrompts final : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxes()
    {
        QtUserPrompts prompts;
        QStringList buttons;
        answerBox(u"确定要删除吗?"_s, QMessageBox::Question, u"否(&N)"_s, &buttons);
        QVERIFY(!prompts.askYesNo(nullptr, u"Tavolet"_s, u"确定要删除吗?"_s));
        QCOMPARE(buttons, (QStringList{u"是(&Y)"_s, u"否(&N)"_s}));
        buttons.clear();
        answerBox(u"是"_s, QMessageBox::Question, u"是(&Y)"_s, &buttons);
        QVERIFY(prompts.askYesNo(nullptr, u"Tavolet"_s, u"是"_s));
        buttons.clear();
        answerBox(u"请填写播放任务名称."_s, QMessageBox::Warning, u"确定"_s, &buttons);
        prompts.warn(nullptr, u"Tavolet"_s, u"请填写播放任务名称."_s);
        QCOMPARE(buttons, QStringList{u"确定"_s});
        buttons.clear();
        answerBox(u"已备份定时播放任务"_s, QMessageBox::NoIcon, u"确定"_s, &buttons);
        prompts.inform(nullptr, u"Tavolet"_s, u"已备份定时播放任务"_s);
        QCOMPARE(buttons, QStringList{u"确定"_s});
    }

    void mediaDialogOffersFilterListFirstEntryChosen()
    {
        MediaFileDialog dialog;
        const QStringList filters = dialog.nameFilters();
        QCOMPARE(filters.size(), 20);
        QCOMPARE(filters.first(), u"媒体文件(所有类型) (*)"_s);
        QCOMPARE(filters.at(17), u"Mid File(*.mid;*,rmi) (*.mid *.rmi)"_s);
        QCOMPARE(filters.last(), u"All File(*.*) (*)"_s);
        // The combo shows the display texts only, the first one chosen.
        QCOMPARE(dialog.selectedNameFilter(), u"媒体文件(所有类型)"_s);
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog.testOption(QFileDialog::HideNameFilterDetails));
    }

    void mediaDialogReturnsEverySelectedFile()
    {
        QTemporaryDir dir;
        QStringList names;
        for (int i = 0; i < 40; ++i) {
            const QString name = u"曲目 %1 with a long name to pass any name buffer.mp3"_s.arg(i);
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            names.append(dir.filePath(name));
        }
        whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            QString quoted;
            for (const QString& n : names)
                quoted += u'"' + QFileInfo(n).fileName() + u"\" "_s;
            dialog->selectFile(quoted);
            static_cast<QDialog*>(dialog)->accept();
        });
        QtUserPrompts prompts;
        QStringList chosen = prompts.chooseMediaFiles(nullptr);
        chosen.sort();
        names.sort();
        QCOMPARE(chosen, names);

        whenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QVERIFY(prompts.chooseMediaFiles(nullptr).isEmpty());
    }

    void folderChooser()
    {
        QTemporaryDir dir;
        QtUserPrompts prompts;
        QString title;
        whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            dialog->setDirectory(dir.path());
            dialog->selectFile(dir.path());
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString chosen = prompts.chooseFolder(nullptr, u"请选择定时播放任务存放的目录"_s);
        QCOMPARE(title, u"请选择定时播放任务存放的目录"_s);
        QCOMPARE(QFileInfo(chosen).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
        whenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QVERIFY(prompts.chooseFolder(nullptr, u"x"_s).isEmpty());
    }
};

QTEST_MAIN(TestUserPrompts)
#include "tst_userprompts.moc"
