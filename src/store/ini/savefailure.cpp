#include "savefailure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

thread_local SaveFailure t_last;

QString reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return u"磁盘已满。请删除不需要的文件，腾出空间后再试。"_s;
    case EACCES:
    case EPERM:
    case EROFS:
        return u"没有写入权限。请让管理员允许写入这个文件夹，或把数据文件夹放到可以写入的地方。"_s;
    case ENOENT:
    case ENOTDIR:
        return u"文件夹不存在。数据文件夹可能已被删除、移走或所在的磁盘已拔出。"_s;
    case ENAMETOOLONG:
        return u"文件名太长，不能用作文件名。请把播放任务名称改短。"_s;
    case SaveFailure::Unreadable:
        return u"原有的文件无法读取(没有读取权限)。为了不丢失其中的内容，没有写入。"_s;
    case EIO:
        return u"磁盘读写出错。请检查磁盘或 U 盘是否正常。"_s;
    case 0:
        return u"原因不明。"_s;
    default:
        return u"写入出错(%1)。"_s.arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString englishReasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return u"the disk is full"_s;
    case EACCES:
    case EPERM:
    case EROFS:
        return u"no permission to write"_s;
    case ENOENT:
    case ENOTDIR:
        return u"the folder does not exist"_s;
    case ENAMETOOLONG:
        return u"the file name is too long"_s;
    case SaveFailure::Unreadable:
        return u"the existing file cannot be read"_s;
    case 0:
        return u"unknown reason"_s;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString folderOf(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

} // namespace

void recordSaveFailure(const QString& path, int error)
{
    t_last = {path, error};
}

SaveFailure lastSaveFailure()
{
    return t_last;
}

QString SaveFailureMessage(const QString& what, const QString& consequence)
{
    return SaveFailureMessage(what, t_last, consequence);
}

QString SaveFailureMessage(const QString& what, const SaveFailure& failure,
                           const QString& consequence)
{
    QStringList lines{what + u"未能保存。"_s};
    if (!failure.path.isEmpty()) {
        lines << u"文件: "_s + QFileInfo(failure.path).fileName()
              << u"文件夹: "_s + folderOf(failure.path);
    }
    lines << u"原因: "_s + reasonOf(failure.error);
    if (!consequence.isEmpty())
        lines << consequence;
    return lines.join(u'\n');
}

QString SaveFailureInEnglish()
{
    const SaveFailure& f = t_last;
    return u"could not save \"%1\" in folder \"%2\": %3"_s.arg(
        QFileInfo(f.path).fileName(), folderOf(f.path), englishReasonOf(f.error));
}
