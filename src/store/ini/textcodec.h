#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text of the data files: GBK (code page 936) bytes, read and written with GB18030, which
// is byte-identical for every GBK character and also stores characters outside GBK. Files
// that start with the UTF-8 byte order mark are UTF-8. Decoding never fails: bytes that
// form no character become U+FFFD.
enum class IniEncoding
{
    Gbk,
    Utf8Bom,
    Utf16Le
};

QString decodeIniText(QByteArrayView bytes, IniEncoding encoding);
QByteArray encodeIniText(QStringView text, IniEncoding encoding);
