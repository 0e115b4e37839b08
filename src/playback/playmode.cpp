#include "playmode.h"

std::optional<PlayModeRadio> playModeFromText(const QString& text)
{
    if (text == u"顺序播放")
        return PlayModeRadio::Sequential;
    if (text == u"循环播放")
        return PlayModeRadio::Loop;
    if (text == u"随机播放")
        return PlayModeRadio::Random;
    return std::nullopt;
}
