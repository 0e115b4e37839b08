#pragma once

#include <QString>

// Where the player sends its output, fixed when the player is made: nothing at all (tests),
// audio into a sound server, or audio plus video drawn by a render widget.
enum class PlayerBackend
{
    NoOutput,
    SoundServer,
    Video,
};

struct PlayerOptions
{
    PlayerBackend backend = PlayerBackend::Video;
    // Seconds a network stream may take to answer before it counts as failed.
    double networkTimeoutSecs = 20.0;
};
