#pragma once

#include <QString>

// Which playlist a step timer advances: the scheduled task's (timer 9) or manual play's (8).
enum class PlaylistStepKind
{
    Task,
    Manual
};

// What the scheduler asks of playback. The main window implements it on the playback
// controller and the media player; tests and the schedule preview record the calls.
class PlaybackPort
{
public:
    virtual ~PlaybackPort() = default;

    // Loads the task's playlist and arms the task step timer.
    virtual void StartTask(const QString& taskName, const QString& playModeText, int volume) = 0;
    // Stops both step timers and closes the player.
    virtual void StopPlayback() = 0;
    virtual void PlaylistStep(PlaylistStepKind kind) = 0;
    // The player's play state: 0 when nothing is open.
    virtual int playState() const = 0;
    // Closes the player, which stops any playback.
    virtual void closePlayer() = 0;
};
