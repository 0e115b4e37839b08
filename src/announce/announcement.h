#pragma once

#include <QString>
#include <QStringList>

// What a person asks to be announced: a typed text (文字广播), a sound file, or the emergency
// broadcast, to chosen zones, from one of the program's faces.
struct AnnouncementRequest
{
    enum class Kind
    {
        Text,
        File,
    };
    static constexpr int kMaxTimes = 3;

    Kind kind = Kind::Text;
    QString text;      // Kind::Text, as typed
    QString file;      // Kind::File: a local sound file
    QStringList zones; // empty: every zone (全校)
    bool chime = true;
    int times = 1; // 1..kMaxTimes
    // Who asked: "窗口", "网页", "命令行", "无窗口".
    QString source;
};

namespace AnnouncementWords {
inline const QString WholeCampus = QStringLiteral("全校");
inline const QString FromWindow = QStringLiteral("窗口");
inline const QString FromWeb = QStringLiteral("网页");
inline const QString FromCommandLine = QStringLiteral("命令行");
} // namespace AnnouncementWords
