#pragma once

#include <QString>

// The texts and moments of the shutdown-time controls: picker 1044 and button 1075.

// Shown after button 1075 has stored the time.
QString shutdownTimeSetMessage();

// The moment the picker shows at start-up: today's date and the stored time of day, read as
// a full moment. Fields the text does not give stay 0, so an empty time shows midnight.
qint64 shutdownPickerMoment(const QString& shutdownTime, qint64 nowSecs);

// The shutdown time a picker moment sets: its time of day, "HH:MM:SS".
QString shutdownTimeFromPicker(qint64 pickerSecs);
