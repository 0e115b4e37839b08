#include "playbackportadapter.h"

#include "mediaplayer.h"
#include "playbackcontroller.h"

void PlaybackPortAdapter::playOccasion(const OccasionPlay& play)
{
    m_controller.playOccasion(play.id, play.taskName, play.playMode, play.volume, play.joinSecs);
}

void PlaybackPortAdapter::resumeOccasion(const OccasionPlay& play)
{
    m_controller.resumeOccasion(play.id, play.taskName, play.playMode, play.volume);
}

void PlaybackPortAdapter::interruptOccasion(quint64 id)
{
    m_controller.interruptOccasion(id);
}

void PlaybackPortAdapter::forgetOccasion(quint64 id)
{
    m_controller.forgetOccasion(id);
}

void PlaybackPortAdapter::stopPlayback()
{
    m_controller.StopPlayback();
}

void PlaybackPortAdapter::closePlayer()
{
    m_controller.StopPlayback();
    m_player.dropPrepared();
    m_player.close();
}

void PlaybackPortAdapter::prepareOccasion(const OccasionPlay& play)
{
    m_controller.prepareOccasion(play.id, play.taskName, play.playMode);
}

void PlaybackPortAdapter::withdrawPrepared()
{
    m_controller.withdrawPrepared();
}
