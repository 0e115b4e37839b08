#pragma once

#include <QString>
#include <QStringList>

// What a person asks to be announced: a typed text (文字广播), a sound file, the live voice
// (实时喊话), or the emergency broadcast, to chosen zones, from one of the program's faces.
struct AnnouncementRequest
{
    enum class Kind
    {
        Text,
        File,
        Live,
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
    // Kind::Live: the sound server's source (a microphone), and whether the voice may be
    // heard on this computer's own device, where the microphone is (the person has said its
    // speakers are not beside it); without that it is refused there.
    QString input;
    bool allowLocal = false;
};

// The live voice while it is heard: ended by its destruction.
class LiveSound
{
public:
    virtual ~LiveSound() = default;
    // 0..1, the input's level now.
    virtual float level() const = 0;
};

namespace AnnouncementWords {
inline const QString WholeCampus = QStringLiteral("全校");
inline const QString FromWindow = QStringLiteral("窗口");
inline const QString FromWeb = QStringLiteral("网页");
inline const QString FromCommandLine = QStringLiteral("命令行");
} // namespace AnnouncementWords
