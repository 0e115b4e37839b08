#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The option file "复选控制.ini", section "复选控制": one key per check box, "1" for checked
// and "0" for unchecked. Only exactly "1" reads as on; a missing file or key is off.

// The keys, each spelled here only.
namespace OptionKey {
inline constexpr QStringView FullScreen = u"是否播放时全屏";
inline constexpr QStringView Loop = u"是否循环";
inline constexpr QStringView PresetVolume = u"是否使用设定的音量";
inline constexpr QStringView Shutdown = u"是否执行关机时间";
// The rest-day box of a weekday, 0 = Sunday: "周日", "周一" .. "周六".
QString restDay(int dayOfWeek);
} // namespace OptionKey

// The eleven keys in table order: "是否播放时全屏", "是否循环", "是否使用设定的音量",
// "是否执行关机时间", "周一" .. "周日".
const QStringList& OptionKeys();

bool ReadOption(const QString& dir, const QString& key);
// Every key of OptionKeys() from one reading of the file.
QMap<QString, bool> ReadOptions(const QString& dir);
// Writes "1" or "0" under the key, editing the file in place (the file is created by the
// first write). False when it could not be saved.
bool WriteOption(const QString& dir, const QString& key, bool on);
