#pragma once

#include <QString>

#include <optional>

// How a playlist is played: the three play-mode radios of the main form.
enum class PlayModeRadio
{
    Sequential, // "顺序播放"
    Loop,       // "循环播放"
    Random,     // "随机播放"
};

// The mode a task's stored play-mode text names; none for any other text.
std::optional<PlayModeRadio> playModeFromText(const QString& text);
