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

QString OptionKey::restDay(int dayOfWeek)
{
    static const QString keys[7] = {u"周日"_s, u"周一"_s, u"周二"_s, u"周三"_s,
                                    u"周四"_s, u"周五"_s, u"周六"_s};
    return dayOfWeek >= 0 && dayOfWeek < 7 ? keys[dayOfWeek] : QString();
}

const QStringList& OptionKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (QStringView key :
             {OptionKey::FullScreen, OptionKey::Loop, OptionKey::PresetVolume, OptionKey::Shutdown})
            list.append(key.toString());
        // Monday first, as the boxes stand on the form.
        for (int d = 1; d <= 7; ++d)
            list.append(OptionKey::restDay(d % 7));
        return list;
    }();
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
