#include "audiooutput.h"

#include "ini/atomicfile.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A few short lines; anything longer is not ours.
constexpr qint64 kMostBytes = 16 * 1024;

QList<QByteArray> linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMostBytes).split('\n');
}

bool safeText(const QString& text)
{
    // One line of printable text: the value goes back into the file as it is.
    if (text.isEmpty() || text.size() > 200)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == u'\x7f')
            return false;
    return true;
}

} // namespace

QString AudioOutputSettings::fileName()
{
    return u"output.conf"_s;
}

QString AudioOutputSettings::kindText(Kind kind)
{
    return kind == Kind::Broadcast ? u"全校广播 (Snapcast)"_s : u"本机"_s;
}

QString AudioOutputSettings::defaultSnapserverConf()
{
    return u"/etc/snapserver.conf"_s;
}

AudioOutputSettings AudioOutputSettings::read(const QString& dataDir)
{
    AudioOutputSettings s;
    for (const QByteArray& raw : linesOf(QDir(dataDir).filePath(fileName()))) {
        const QByteArray line = raw.trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.startsWith('#'))
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "output") {
            if (value == u"snapcast")
                s.kind = Kind::Broadcast;
            else if (value == u"local")
                s.kind = Kind::Local;
        } else if (key == "device" && safeText(value)) {
            s.device = value;
        } else if (key == "stream") {
            QString host;
            quint16 port = 0;
            if (splitStream(value, host, port))
                s.stream = value;
        } else if (key == "latency-ms") {
            bool ok = false;
            const int ms = value.toInt(&ok);
            if (ok && ms >= 0 && ms <= kMaxLatencyMs)
                s.latencyMs = ms;
        }
    }
    return s;
}

bool AudioOutputSettings::write(const QString& dataDir) const
{
    QByteArray bytes = "output=" + QByteArray(kind == Kind::Broadcast ? "snapcast" : "local") +
                       "\ndevice=" + (safeText(device) ? device : u"auto"_s).toUtf8() +
                       "\nstream=" + stream.toUtf8() + "\nlatency-ms=";
    if (latencyMs >= 0)
        bytes += QByteArray::number(qMin(latencyMs, kMaxLatencyMs));
    bytes += '\n';
    return writeFileAtomically(QDir(dataDir).filePath(fileName()), bytes);
}

int AudioOutputSettings::effectiveLatencyMs(const QString& snapserverConf) const
{
    if (latencyMs >= 0)
        return latencyMs;
    const int buffer = snapserverBufferMs(snapserverConf);
    return buffer >= 0 ? buffer : kDefaultLatencyMs;
}

int AudioOutputSettings::snapserverBufferMs(const QString& confPath)
{
    // snapserver's own format: [sections], "key = value", "#" comments.
    QByteArray section;
    int result = -1;
    for (const QByteArray& raw : linesOf(confPath)) {
        QByteArray line = raw;
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (section != "stream" || eq <= 0 || line.left(eq).trimmed() != "buffer")
            continue;
        bool ok = false;
        const int ms = line.mid(eq + 1).trimmed().toInt(&ok);
        if (ok && ms >= 0 && ms <= kMaxLatencyMs)
            result = ms;
    }
    return result;
}

bool AudioOutputSettings::splitStream(const QString& stream, QString& host, quint16& port)
{
    const qsizetype colon = stream.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString h = stream.left(colon).trimmed();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    bool ok = false;
    const uint p = stream.mid(colon + 1).toUInt(&ok);
    if (!ok || p == 0 || p > 65535 || h.isEmpty() || h.size() > 253)
        return false;
    for (const QChar c : h)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_') ||
            c.unicode() > 0x7f)
            return false;
    host = h;
    port = static_cast<quint16>(p);
    return true;
}
