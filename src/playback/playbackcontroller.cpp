#include "playbackcontroller.h"

#include "mediaplayer.h"
#include "playbackform.h"
#include "playlist.h"
#include "systemvolume.h"
#include "timerfacility.h"

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

PlaybackController::PlaybackController(PlaybackForm& form, MediaPlayer& player,
                                       TimerFacility& timers, QString dataDir, Hooks hooks)
    : m_form(form), m_player(player), m_timers(timers), m_dataDir(std::move(dataDir)),
      m_hooks(std::move(hooks))
{
    if (!m_hooks.setSystemVolume)
        m_hooks.setSystemVolume = [](qint64 v) {
            SetSystemVolume(v);
        };
    if (!m_hooks.random)
        m_hooks.random = [] {
            return std::rand();
        };
}

void PlaybackController::StartTask(const QString& taskName, const QString& playModeText, int volume)
{
    m_taskName = taskName;
    m_playMode = playModeText;
    m_volume = volume;
    LoadTaskPlaylist(taskName, playModeText);
    m_timers.kill(kManualStepTimer);
    m_task.index = 0;
    m_timers.arm(kTaskStepTimer, kStepPeriodMs);
}

void PlaybackController::LoadTaskPlaylist(const QString& taskName, const QString& playModeText)
{
    // A mode text that is none of the three leaves the radios as they are.
    const PlayModeRadio radios[] = {PlayModeRadio::Sequential, PlayModeRadio::Loop,
                                    PlayModeRadio::Random};
    const QString names[] = {u"顺序播放"_s, u"循环播放"_s, u"随机播放"_s};
    for (int i = 0; i < 3; ++i) {
        if (playModeText == names[i]) {
            for (int j = 0; j < 3; ++j)
                m_form.setPlayModeChecked(radios[j], i == j);
        }
    }

    m_timers.kill(kStartCheckTimer);
    m_form.clearPlaylist();
    // Lines go into the box unchanged, empty ones included; a missing file gives none.
    for (const QString& line : ReadPlaylist(m_dataDir, taskName))
        m_form.appendPlaylistLine(line);
    m_timers.arm(kStartCheckTimer, 1000);
    StartTaskPlayback();
}

void PlaybackController::StartTaskPlayback()
{
    m_player.close();
    m_timers.arm(kTaskStepTimer, kStepPeriodMs);
}

void PlaybackController::StopPlayback()
{
    m_timers.kill(kTaskStepTimer);
    m_timers.kill(kManualStepTimer);
    m_player.close();
}

void PlaybackController::stopCurrentPlayback()
{
    m_timers.kill(kManualStepTimer);
    m_timers.kill(kTaskStepTimer);
    m_player.close();
}

void PlaybackController::manualPlay()
{
    m_timers.kill(kTaskStepTimer);
    m_player.close();
    m_manual.index = 0;
    m_timers.arm(kManualStepTimer, kStepPeriodMs);
}

void PlaybackController::addManualFiles()
{
    const QStringList paths = m_form.chooseMediaFiles();
    if (paths.isEmpty())
        return;
    m_form.setPlaylistUpdatesEnabled(false);
    for (const QString& path : paths)
        m_form.appendPlaylistLine(path);
    m_form.setPlaylistUpdatesEnabled(true);
}

void PlaybackController::deleteSelectedLine()
{
    const int row = m_form.selectedPlaylistLine();
    if (row >= 0 && row < m_form.playlistCount())
        m_form.removePlaylistLine(row);
}
