#pragma once

#include <QString>

#include <functional>

// Where the player sends its output, fixed when the player is made: nothing at all (tests),
// audio into a sound server, or audio plus video drawn by a render widget.
enum class PlayerBackend
{
    NoOutput,
    SoundServer,
    Video,
};

enum class LocalPathKind
{
    Missing,
    Directory,
    Other,
};

// What stat(2) says of a local path, once the path has been opened and its first bytes read
// (only opened when it is not a regular file); it does not return while either hangs.
LocalPathKind probeLocalPath(const QString& path);

// Where one item's sound goes. The local output is the backend's own (mpv's default device
// or the one named); with a pcm path the sound is written there instead as raw 48 kHz 16-bit
// stereo, for a feed that passes it on at the pace of the clock.
// What an item's sound is wanted for when its route is asked: the item played now; one
// prepared for a coming second, whose sound is held back until it is let go; or the next
// item of the one playing, written ahead so that it follows that one without a gap.
enum class RouteUse
{
    Now,
    Held,
    Following,
};

struct AudioRoute
{
    QByteArray pcmPath;
    QByteArray device = "auto";

    bool operator==(const AudioRoute&) const = default;
};

struct PlayerOptions
{
    PlayerBackend backend = PlayerBackend::Video;
    // Seconds a network stream may take to answer before it counts as failed.
    double networkTimeoutSecs = 20.0;
    // What a local path is. It runs on a thread of its own, since a path on a network mount
    // that hangs would otherwise stop the window and the clock; a probe that gives no answer
    // within the network timeout counts as a line that cannot be played. Empty: stat(2).
    std::function<LocalPathKind(const QString& path)> probe = {};
};
