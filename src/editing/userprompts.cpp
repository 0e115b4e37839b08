#include "userprompts.h"

#include "mediafiledialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
int showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
            bool yesNo)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    if (yesNo) {
        box.addButton(QMessageBox::Yes)->setText(u"是(&Y)"_s);
        box.addButton(QMessageBox::No)->setText(u"否(&N)"_s);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.addButton(QMessageBox::Ok)->setText(u"确定"_s);
    }
    box.setObjectName(u"tavoletMessageBox"_s);
    return box.exec();
}
} // namespace

void QtUserPrompts::warn(QWidget* parent, const QString& caption, const QString& text)
{
    showBox(parent, QMessageBox::Warning, caption, text, false);
}

void QtUserPrompts::inform(QWidget* parent, const QString& caption, const QString& text)
{
    showBox(parent, QMessageBox::NoIcon, caption, text, false);
}

bool QtUserPrompts::askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return showBox(parent, QMessageBox::Question, caption, text, true) == QMessageBox::Yes;
}

QStringList QtUserPrompts::chooseMediaFiles(QWidget* parent)
{
    MediaFileDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtUserPrompts::chooseFolder(QWidget* parent, const QString& prompt)
{
    QFileDialog dialog(parent, prompt);
    dialog.setObjectName(u"tavoletFolderDialog"_s);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QtUserPrompts& QtUserPrompts::instance()
{
    static QtUserPrompts prompts;
    return prompts;
}
