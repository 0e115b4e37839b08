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

    void playOccasion(const OccasionPlay& play) override;
    void resumeOccasion(const OccasionPlay& play) override;
    void interruptOccasion(quint64 id) override;
    void forgetOccasion(quint64 id) override;
    void stopPlayback() override;
    void closePlayer() override;
    void prepareOccasion(const OccasionPlay& play) override;
    void prepareResume(const OccasionPlay& play) override { prepareOccasion(play); }
    void withdrawPrepared() override;

private:
    PlaybackController& m_controller;
    MediaPlayer& m_player;
};
