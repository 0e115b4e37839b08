#pragma once

#include <QString>

#include <optional>

// How a playlist is played: the three play-mode radios of the main form, named by the
// texts of PlayModeText.
enum class PlayModeRadio
{
    Sequential,
    Loop,
    Random,
};

// The mode a task's stored play-mode text names; none for any other text.
std::optional<PlayModeRadio> playModeFromText(const QString& text);
