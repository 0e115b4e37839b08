#include "playlist.h"

#include "datadir.h"
#include "ini/inidocument.h"
#include "ini/savefailure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kEntrySection = u"歌曲";
constexpr QStringView kEntryKey = u"歌曲名称";
constexpr QStringView kCountSection = u"多媒体文件数量";
constexpr QStringView kCountKey = u"数量";

} // namespace

QString PlaylistFilePath(const QString& dir, const QString& taskName)
{
    if (!IsValidTaskName(taskName))
        return {};
    return DataFilePath(dir, QString(TrimmedTaskName(taskName) + u".ini"_s));
}

QStringList ReadPlaylist(const QString& dir, const QString& taskName)
{
    const QString path = PlaylistFilePath(dir, taskName);
    if (path.isEmpty())
        return {};
    const IniDocument doc = IniDocument::fromFile(path);
    const quint32 count = doc.intValue(kCountSection, kCountKey, 0);
    return doc.numberedValues(kEntrySection, kEntryKey, count);
}

bool WritePlaylist(const QString& dir, const QString& taskName, const QStringList& entries)
{
    const QString path = PlaylistFilePath(dir, taskName);
    if (path.isEmpty()) {
        const QString wanted = TrimmedTaskName(taskName) + u".ini"_s;
        recordSaveFailure(DataFilePath(dir, wanted), FitsFileName(wanted) ? EINVAL : ENAMETOOLONG);
        return false;
    }
    std::optional<IniDocument> doc = IniDocument::openForEdit(path);
    if (!doc)
        return false;
    doc->setNumberedValues(kEntrySection, kEntryKey, entries);
    doc->setValue(kCountSection, kCountKey, QString::number(entries.size()));
    return doc->saveTo(path);
}

bool DeletePlaylist(const QString& dir, const QString& taskName)
{
    const QString path = PlaylistFilePath(dir, taskName);
    if (path.isEmpty())
        return false;
    return !QFileInfo::exists(path) || QFile::remove(path);
}
