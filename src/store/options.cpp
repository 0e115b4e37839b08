#include "options.h"

#include "datadir.h"
#include "ini/inidocument.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kSection = u"复选控制";

bool isOn(const IniDocument& doc, const QString& key)
{
    return doc.text(kSection, key) == u"1";
}

} // namespace

const QStringList& OptionKeys()
{
    static const QStringList keys{u"是否播放时全屏"_s,
                                  u"是否循环"_s,
                                  u"是否使用设定的音量"_s,
                                  u"是否执行关机时间"_s,
                                  u"周一"_s,
                                  u"周二"_s,
                                  u"周三"_s,
                                  u"周四"_s,
                                  u"周五"_s,
                                  u"周六"_s,
                                  u"周日"_s};
    return keys;
}

bool ReadOption(const QString& dir, const QString& key)
{
    return isOn(IniDocument::fromFile(DataFilePath(dir, DataFile::Options)), key);
}

QMap<QString, bool> ReadOptions(const QString& dir)
{
    const IniDocument doc = IniDocument::fromFile(DataFilePath(dir, DataFile::Options));
    QMap<QString, bool> options;
    for (const QString& key : OptionKeys())
        options.insert(key, isOn(doc, key));
    return options;
}

bool WriteOption(const QString& dir, const QString& key, bool on)
{
    const QString path = DataFilePath(dir, DataFile::Options);
    std::optional<IniDocument> doc = IniDocument::openForEdit(path);
    if (!doc)
        return false;
    doc->setValue(kSection, key, on ? u"1" : u"0");
    return doc->saveTo(path);
}
