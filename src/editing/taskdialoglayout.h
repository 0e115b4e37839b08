#pragma once

class QDialog;

// The templates of the add dialog (130) and the modify dialog (131): every control's
// rectangle in dialog units, and the labels and group boxes that carry no id. The dialog's
// controls must exist (tagged with their ids) before this places them.
namespace TaskDialogLayout {
enum class Template
{
    AddTask = 130,
    ModifyTask = 131
};

void apply(QDialog* dialog, Template which);
} // namespace TaskDialogLayout
