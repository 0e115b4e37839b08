#include "datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isDir() && QFileInfo(exeDir).isWritable())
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
