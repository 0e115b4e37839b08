#include "datadir.h"

#include "ini/atomicfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(u"/proc/self/exe"_s).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

QString ResolveDataDir()
{
    return resolveDataDirFor(executableDir());
}

QString resolveDataDirFor(const QString& exeDir)
{
    const QString fromEnv = qEnvironmentVariable("TAVOLET_DATA_DIR");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    const bool installed = QFileInfo(exeDir + u"/../share/tavolet"_s).isDir();
    if (!exeDir.isEmpty() && !installed && QFileInfo(exeDir).isDir() &&
        QFileInfo(exeDir).isWritable())
        return exeDir;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + u"/.local/share"_s;
    const QString dir = QDir::cleanPath(base + u"/tavolet"_s);
    QDir().mkpath(dir);
    return dir;
}

QString DataFilePath(const QString& dir, QStringView fileName)
{
    return dir + u'/' + fileName;
}

void RemoveStaleTempFiles(const QString& dir)
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QString prefix = QString::fromLatin1(kTemporaryPrefix);
    // Saves name their temporary file kTemporaryPrefix and a number in base 36; earlier
    // versions named it "<file>.ini.tmp-" and the number. A playlist file such as
    // "a.ini.tmp-b.ini" (of the task "a.ini.tmp-b") matches the old pattern too but is no
    // such file.
    QDirIterator it(dir, {prefix + u'*', u"*.ini.tmp-*"_s},
                    QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const auto isTemporary = [&prefix](const QString& name) {
        const qsizetype start =
            name.startsWith(prefix) ? prefix.size() : name.lastIndexOf(u".ini.tmp-"_s) + 9;
        const QStringView suffix = QStringView(name).sliced(start);
        return !suffix.isEmpty() && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
        });
    };
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (isTemporary(info.fileName()) && info.lastModified().toUTC() < oldest)
            QFile::remove(info.filePath());
    }
}
