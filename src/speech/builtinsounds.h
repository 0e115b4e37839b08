#pragma once

#include <QList>

// The sounds that ship with the program (made by tools/make-sounds), at the speech's rate
// (22,050 Hz mono 16-bit): the two tones before an announcement, and one period of the
// emergency alarm, made to follow itself without a gap.
namespace BuiltinSounds {
const QList<qint16>& chime();
const QList<qint16>& alarm();
} // namespace BuiltinSounds
