#include "playmode.h"

#include "taskrecord.h"

std::optional<PlayModeRadio> playModeFromText(const QString& text)
{
    if (text == PlayModeText::Sequential)
        return PlayModeRadio::Sequential;
    if (text == PlayModeText::Loop)
        return PlayModeRadio::Loop;
    if (text == PlayModeText::Random)
        return PlayModeRadio::Random;
    return std::nullopt;
}
