#include "shutdowntime.h"

#include "datadir.h"
#include "ini/inidocument.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kSection = u"定时器时间设置";
constexpr QStringView kKey = u"关机时间";

} // namespace

QString ReadShutdownTime(const QString& dir)
{
    return IniDocument::fromFile(DataFilePath(dir, DataFile::ShutdownTime)).text(kSection, kKey);
}

bool WriteShutdownTime(const QString& dir, const QString& time)
{
    const QString path = DataFilePath(dir, DataFile::ShutdownTime);
    std::optional<IniDocument> doc = IniDocument::openForEdit(path);
    if (!doc)
        return false;
    doc->setValue(kSection, kKey, time);
    return doc->saveTo(path);
}
