#include "backup.h"

#include "ini/atomicfile.h"
#include "ini/savefailure.h"
#include "zones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMaxDepth = 64; // a folder tree deeper than this is a link loop

// Device and inode, to tell that two paths name the same file or folder.
QString identity(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QString::number(st.st_dev) + u':' + QString::number(st.st_ino);
}

bool copyFile(const QString& from, const QString& to)
{
    const QString source = identity(from);
    if (!source.isEmpty() && source == identity(to))
        return true; // the same file: it already holds what a copy would give
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        recordSaveFailure(from, SaveFailure::Unreadable);
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        recordSaveFailure(from, EIO);
        return false;
    }
    return writeFileAtomically(to, bytes); // records its own failure
}

// `skip` holds the destination root and the source folders above this one: entering one of
// them again would copy a tree into itself or follow a link loop.
// The folder `to`, made when missing; a failure is recorded with the reason.
bool makeFolder(const QString& to)
{
    if (::mkdir(QFile::encodeName(to).constData(), 0777) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST && QFileInfo(to).isDir())
        return true;
    recordSaveFailure(to, error == EEXIST ? ENOTDIR : error);
    return false;
}

bool copyFolder(const QString& from, const QString& to, QSet<QString> skip, int depth)
{
    if (depth > kMaxDepth) {
        recordSaveFailure(to, ELOOP);
        return false;
    }
    skip.insert(identity(from));
    if (!makeFolder(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(
        {u"*.ini"_s, ZoneSet::fileName(), ZoneSet::assignmentsFileName()},
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    bool ok = true;
    for (const QFileInfo& entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (skip.contains(identity(entry.filePath())))
                continue;
            ok = copyFolder(entry.filePath(), target, skip, depth + 1) && ok;
        } else {
            ok = copyFile(entry.filePath(), target) && ok;
        }
    }
    return ok;
}

} // namespace

bool CopyIniFiles(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir()) {
        recordSaveFailure(from, ENOENT);
        return false;
    }
    if (!makeFolder(to))
        return false;
    QSet<QString> skip;
    if (const QString dest = identity(to); !dest.isEmpty())
        skip.insert(dest);
    return copyFolder(from, to, skip, 0);
}
