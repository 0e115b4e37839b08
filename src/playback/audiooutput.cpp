#include "audiooutput.h"

#include "ini/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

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

AudioOutputSettings AudioOutputSettings::read(const QString& dataDir, QString* problem)
{
    AudioOutputSettings s;
    QString firstProblem;
    const QString path = QDir(dataDir).filePath(fileName());
    if (QFileInfo(path).size() > kMostBytes)
        firstProblem = u"%1 过大"_s.arg(fileName());
    int number = 0;
    for (const QByteArray& raw : linesOf(path)) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = eq > 0 ? line.left(eq).trimmed() : QByteArray();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        bool ok = false;
        if (key == "output") {
            ok = value == u"snapcast" || value == u"local";
            if (value == u"snapcast")
                s.kind = Kind::Broadcast;
            else if (value == u"local")
                s.kind = Kind::Local;
        } else if (key == "device") {
            ok = safeText(value);
            if (ok)
                s.device = value;
        } else if (key == "stream") {
            QString host;
            quint16 port = 0;
            ok = splitStream(value, host, port);
            if (ok)
                s.stream = value;
        } else if (key == "control") {
            QString host;
            quint16 port = 0;
            ok = splitStream(value, host, port);
            if (ok)
                s.control = value;
        } else if (key == "latency-ms") {
            // Empty: the server's buffer.
            const int ms = value.toInt(&ok);
            ok = value.isEmpty() || (ok && ms >= 0 && ms <= kMaxLatencyMs);
            if (ok && !value.isEmpty())
                s.latencyMs = ms;
        }
        if (!ok && firstProblem.isEmpty()) {
            QString shown = QString::fromUtf8(line.left(40));
            for (QChar& c : shown)
                if (c.unicode() < 0x20 || c == u'\x7f')
                    c = u'?';
            firstProblem = u"%1 第 %2 行无法识别（%3）"_s.arg(fileName()).arg(number).arg(shown);
        }
    }
    if (problem)
        *problem = firstProblem;
    return s;
}

bool AudioOutputSettings::write(const QString& dataDir) const
{
    QByteArray bytes =
        "output=" + QByteArray(kind == Kind::Broadcast ? "snapcast" : "local") +
        "\ndevice=" + (safeText(device) ? device : u"auto"_s).toUtf8() +
        "\nstream=" + stream.toUtf8() + "\ncontrol=" +
        ([&] {
            QString h;
            quint16 p = 0;
            return splitStream(control, h, p) ? control : QString::fromLatin1(kDefaultControl);
        }())
            .toUtf8() +
        "\nlatency-ms=";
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

namespace {

// The argument of "-c FILE", "-cFILE", "--config FILE" or "--config=FILE"; empty when none.
QString configArgument(const QList<QByteArray>& argv)
{
    QString found;
    for (qsizetype i = 1; i < argv.size(); ++i) {
        const QByteArray& a = argv[i];
        if ((a == "-c" || a == "--config") && i + 1 < argv.size())
            found = QFile::decodeName(argv[++i]);
        else if (a.startsWith("--config="))
            found = QFile::decodeName(a.mid(9));
        else if (a.startsWith("-c") && a.size() > 2 && !a.startsWith("--"))
            found = QFile::decodeName(a.mid(2));
    }
    return found;
}

bool isThisComputer(const QString& host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 ||
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
        return true;
    return host.startsWith(u"127."_s) || host == u"::1"_s;
}

// Whether a snapserver configuration names a source on `port`.
bool namesPort(const QString& confPath, quint16 port)
{
    const QByteArray tag = ':' + QByteArray::number(port);
    for (const QByteArray& raw : linesOf(confPath)) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("source") || line.indexOf('=') < 0)
            continue;
        const QByteArray uri = line.mid(line.indexOf('=') + 1).trimmed();
        const qsizetype end = uri.indexOf('?');
        const QByteArray authority = uri.left(end < 0 ? uri.size() : end);
        if (authority.endsWith(tag) && authority.startsWith("tcp://"))
            return true;
    }
    return false;
}

} // namespace

AudioOutputSettings::ServerConfig AudioOutputSettings::locateServerConfig(const QString& stream)
{
    ServerConfig config;
    config.path = defaultSnapserverConf();
    config.origin = u"系统配置"_s;
    QString host;
    quint16 port = 0;
    if (splitStream(stream, host, port) && isThisComputer(host)) {
        const QDir proc(u"/proc"_s);
        bool matched = false;
        for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (matched || pid.isEmpty() || !pid.front().isDigit())
                continue;
            QFile comm(proc.filePath(pid + u"/comm"_s));
            if (!comm.open(QIODevice::ReadOnly) || comm.read(64).trimmed() != "snapserver")
                continue;
            QFile cmdline(proc.filePath(pid + u"/cmdline"_s));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            QList<QByteArray> argv = cmdline.read(64 * 1024).split('\0');
            QString file = configArgument(argv);
            QString origin = u"正在运行的 snapserver（进程 %1）"_s.arg(pid);
            if (file.isEmpty()) {
                file = defaultSnapserverConf();
            } else if (QDir::isRelativePath(file)) {
                // Relative to the server's own working folder.
                file = QDir(QFileInfo(proc.filePath(pid + u"/cwd"_s)).symLinkTarget())
                           .absoluteFilePath(file);
            }
            matched = namesPort(file, port);
            // The first server found stands until one whose sources name the port is found.
            if (matched || config.origin == u"系统配置"_s) {
                config.path = QDir::cleanPath(file);
                config.origin = origin;
            }
        }
    }
    config.bufferMs = snapserverBufferMs(config.path);
    return config;
}

QList<AudioOutputSettings::Device>
AudioOutputSettings::localChoices(const QList<Device>& playerDevices)
{
    QList<Device> sinks;
    QList<Device> cards;
    for (const Device& device : playerDevices) {
        const QString& name = device.first;
        if (name.startsWith(u"pulse/"_s) && name.size() > 6)
            sinks.append(device);
        // A card's default device; its other names (front:, surround51:, dmix:, hw:…) are
        // ways of opening the same card.
        else if (name.startsWith(u"alsa/default:CARD="_s) || name.startsWith(u"alsa/hdmi:CARD="_s))
            cards.append({name, device.second.section(u'\n', 0, 0)}); // the card's own line
    }
    return sinks.isEmpty() ? cards : sinks;
}
