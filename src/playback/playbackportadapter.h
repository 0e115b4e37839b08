#pragma once

#include "playbackport.h"

class MediaPlayer;
class PlaybackController;

// What the scheduler asks of playback, answered by the controller and the player.
class PlaybackPortAdapter final : public PlaybackPort
{
public:
    PlaybackPortAdapter(PlaybackController& controller, MediaPlayer& player)
        : m_controller(controller), m_player(player)
    {}

    void StartTask(const QString& taskName, const QString& playModeText, int volume) override;
    void StopPlayback() override;
    void PlaylistStep(PlaylistStepKind kind) override;
    int playState() const override;
    void closePlayer() override;

private:
    PlaybackController& m_controller;
    MediaPlayer& m_player;
};
