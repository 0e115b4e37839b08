#include "wavdata.h"

#include "ini/atomicfile.h"
#include "ini/savefailure.h"

#include <QDir>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

void put32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void put16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

quint32 get32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 get16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

} // namespace

QByteArray WavData::header(int sampleRate, int channels, qint64 dataBytes)
{
    const bool stream = dataBytes < 0 || dataBytes > 0xFFFFFFFFLL - 36;
    QByteArray b;
    b.reserve(44);
    b.append("RIFF");
    put32(b, stream ? 0xFFFFFFFFu : quint32(36 + dataBytes));
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, quint16(channels));
    put32(b, quint32(sampleRate));
    put32(b, quint32(sampleRate * channels * 2));
    put16(b, quint16(channels * 2));
    put16(b, 16);
    b.append("data");
    put32(b, stream ? 0xFFFFFFFFu : quint32(dataBytes));
    return b;
}

QByteArray WavData::file(const QList<qint16>& samples, int sampleRate)
{
    const qint64 bytes = qint64(samples.size()) * 2;
    QByteArray b = header(sampleRate, 1, bytes);
    b.reserve(44 + bytes);
    for (qint16 s : samples)
        put16(b, quint16(s));
    return b;
}

QList<qint16> WavData::readMono(const QByteArray& wav, int sampleRate)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return {};
    bool formatOk = false;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qint64 size = get32(wav.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wav.size()) {
            const char* f = wav.constData() + body;
            const quint16 tag = get16(f);
            formatOk = (tag == 1 || tag == 0xFFFE) && get16(f + 2) == 1 &&
                       get32(f + 4) == quint32(sampleRate) && get16(f + 14) == 16;
        } else if (id == "data") {
            if (!formatOk)
                return {};
            const qint64 bytes = qMin<qint64>(size, wav.size() - body) & ~qint64(1);
            QList<qint16> samples(bytes / 2);
            for (qsizetype i = 0; i < samples.size(); ++i)
                samples[i] = qint16(get16(wav.constData() + body + 2 * i));
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

QString WavData::folder(const QString& dataDir)
{
    return dataDir + u"/广播录音"_s;
}

QString WavData::fileNameFor(const QString& text, const QString& moment)
{
    QString words;
    for (QChar c : text) {
        if (words.size() >= 16)
            break;
        if (c.isLetterOrNumber() && !c.isSurrogate())
            words += c;
    }
    QString stamp;
    for (QChar c : moment)
        if (c.isDigit())
            stamp += c;
    if (words.isEmpty())
        words = u"广播"_s;
    return words + u'-' + stamp + u".wav"_s;
}

QString WavData::save(const QString& dataDir, const QString& fileName, const QList<qint16>& samples,
                      int sampleRate, QString* error)
{
    const QString dir = folder(dataDir);
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.startsWith(u'.')) {
        if (error)
            *error = u"文件名不能用：%1"_s.arg(fileName);
        return {};
    }
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = u"无法建立文件夹 %1"_s.arg(QDir::toNativeSeparators(dir));
        return {};
    }
    const QString path = dir + u'/' + fileName;
    if (!writeFileAtomically(path, file(samples, sampleRate))) {
        if (error)
            *error = SaveFailureMessage(u"广播的声音文件"_s);
        return {};
    }
    return path;
}
