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

// `zoneRow`: the 播放分区 row below the play modes (once zones are defined); the modify
// dialog then grows to the add dialog's height, its buttons at the bottom as there.
void apply(QDialog* dialog, Template which, bool zoneRow = false);
} // namespace TaskDialogLayout
