#include "autostartentry.h"

#include "ini/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString defaultConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + u"/.config"_s;
}

} // namespace

AutostartEntry::AutostartEntry(QString configHome)
    : m_configHome(configHome.isEmpty() ? defaultConfigHome() : std::move(configHome))
{}

QString AutostartEntry::path() const
{
    return m_configHome + u"/autostart/tavolet.desktop"_s;
}

bool AutostartEntry::isEnabled() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

QString AutostartEntry::execArgument(const QString& argument)
{
    // The characters that make the Exec line's quoting rules apply.
    static const QString reserved = uR"( 	"'\><~|&;$*?#()`)"_s;
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    for (QChar c : argument) {
        if (c == u'%')
            out += u"%%"_s;
        else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    if (quote)
        out = u'"' + out + u'"';
    // The whole line is a string value too, in which a backslash is written twice.
    out.replace(u'\\', u"\\\\"_s);
    return out;
}

QByteArray AutostartEntry::entryText(const QString& executable, const QString& dataDirOverride)
{
    for (const QString& part : {executable, dataDirOverride})
        for (QChar c : part)
            if (c == u'\n' || c == u'\r' || c == QChar(0))
                return {};
    QString exec;
    if (!dataDirOverride.isEmpty())
        exec = u"env "_s + execArgument(u"TAVOLET_DATA_DIR="_s + dataDirOverride) + u' ';
    exec += execArgument(executable) + u" --minimized"_s;
    const QString text = u"[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Mirelu Multimedia Timed Player\n"
                         "Name[zh_CN]=Mirelu多媒体定时播放系统\n"
                         "Comment=Starts the timed player at login, minimized to the tray\n"
                         "Comment[zh_CN]=登录时启动定时播放系统，最小化到系统托盘\n"
                         "Exec="_s +
                         exec +
                         u"\n"
                         "Icon=tavolet\n"
                         "Terminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n"_s;
    return text.toUtf8();
}

bool AutostartEntry::enable(const QString& executable, const QString& dataDirOverride) const
{
    const QByteArray text = entryText(executable, dataDirOverride);
    if (text.isEmpty() || !QDir().mkpath(QFileInfo(path()).path()))
        return false;
    return writeFileAtomically(path(), text);
}

bool AutostartEntry::disable() const
{
    QFile file(path());
    return !file.exists() || file.remove();
}
