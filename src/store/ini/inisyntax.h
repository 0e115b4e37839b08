#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Byte-level rules shared by the INI reader and writer.
namespace IniSyntax {

// Blanks that the profile functions drop: 0x09-0x0D, 0x20 and 0x1A.
constexpr bool isBlank(char c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A;
}

QByteArrayView trimmed(QByteArrayView bytes);

// The same blanks on decoded text (U+3000 is not one of them).
QStringView trimmedText(QStringView text);

// ASCII letters folded to lower case. In a GBK text the trail byte of a two-byte character
// is never folded, so `dbcs` says whether bytes 0x81-0xFE start a two-byte character.
QByteArray folded(QByteArrayView bytes, bool dbcs);
bool namesEqual(QByteArrayView a, QByteArrayView b, bool dbcs);

// The number n of a key named `prefix` followed by n in canonical decimal, or -1.
qint64 numberedIndex(QByteArrayView name, QByteArrayView prefix, bool dbcs);

// One pair of matching outer quotes (" or ') removed from a value of two bytes or more.
QByteArrayView unquoted(QByteArrayView value);

// The integer reading of a value: optional sign, leading decimal digits, the rest ignored;
// a negative number comes back as its unsigned 32-bit pattern. Empty text gives `fallback`.
quint32 profileInt(QByteArrayView value, quint32 fallback);
quint32 profileInt(QStringView value, quint32 fallback);

} // namespace IniSyntax
