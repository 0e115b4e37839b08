#include "playbackportadapter.h"

#include "mediaplayer.h"
#include "playbackcontroller.h"

void PlaybackPortAdapter::StartTask(const QString& taskName, const QString& playModeText,
                                    int volume)
{
    m_controller.StartTask(taskName, playModeText, volume);
}

void PlaybackPortAdapter::StopPlayback()
{
    m_controller.StopPlayback();
}

void PlaybackPortAdapter::PlaylistStep(PlaylistStepKind kind)
{
    m_controller.PlaylistStep(kind == PlaylistStepKind::Task
                                  ? PlaybackController::StepKind::Task
                                  : PlaybackController::StepKind::Manual);
}

int PlaybackPortAdapter::playState() const
{
    return m_player.playState();
}

void PlaybackPortAdapter::closePlayer()
{
    m_player.close();
}
