#pragma once

class QDateTimeEdit;

// Makes a date or time picker take typed digits where the user clicked: one click selects the
// whole field under the pointer (hour, minute, day...), so the digits typed next replace it.
// Without this a click only places the cursor, and a digit typed behind a one-digit hour
// forms an hour that does not exist, which the picker silently refuses.
namespace PickerTyping {
void install(QDateTimeEdit* picker);
}
