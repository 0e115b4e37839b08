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
    // The converter drops an incomplete character at the very end; with a line feed after
    // it, which no character takes as a trail byte, it becomes U+FFFD like any bad byte.
    QStringDecoder& decoder = gbDecoder();
    bool tailAtRisk = false;
    for (qsizetype i = std::max<qsizetype>(0, bytes.size() - 3); i < bytes.size(); ++i)
        tailAtRisk = tailAtRisk || static_cast<unsigned char>(bytes[i]) >= 0x80;
    QString text;
    if (tailAtRisk) {
        text = decoder.decode(bytes.toByteArray() + '\n');
        if (text.endsWith(u'\n'))
            text.chop(1);
    } else {
        text = decoder.decode(bytes);
    }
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
