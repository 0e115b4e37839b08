#include "textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// One converter per thread: the converters keep no state between calls (Stateless), but
// they are not safe to share between threads.
QStringDecoder& gbDecoder()
{
    thread_local QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder;
}

QStringEncoder& gbEncoder()
{
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder;
}

} // namespace

QString decodeIniText(QByteArrayView bytes, IniEncoding encoding)
{
    if (bytes.isEmpty())
        return {};
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (encoding != IniEncoding::Gbk)
        return QString::fromUtf8(bytes);
    QStringDecoder& decoder = gbDecoder();
    QString text = decoder.decode(bytes);
    decoder.resetState();
    return text;
}

QByteArray encodeIniText(QStringView text, IniEncoding encoding)
{
    if (text.isEmpty())
        return {};
    if (isAscii(text))
        return text.toLatin1();
    if (encoding != IniEncoding::Gbk)
        return text.toUtf8();
    QStringEncoder& encoder = gbEncoder();
    QByteArray bytes = encoder.encode(text);
    encoder.resetState();
    return bytes;
}
