#include "playbackcontroller.h"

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
    m_timers.setHandler([this](unsigned id) { onTimer(id); });
    m_player.setItemEndHandler([this](MediaPlayer::ItemEnd how) { onItemEnd(how); });
}

PlaybackController::~PlaybackController()
{
    m_player.setItemEndHandler({});
    m_timers.setHandler({});
}

void PlaybackController::prepareOccasion(quint64 id, const QString& taskName,
                                         const QString& playModeText)
{
    withdrawPrepared();
    if (m_active)
        return;
    const QStringList lines = ReadPlaylist(m_dataDir, taskName);
    if (lines.isEmpty())
        return;
    Prepared p;
    p.id = id;
    const QString modes[] = {u"顺序播放"_s, u"循环播放"_s, u"随机播放"_s};
    if (playModeText == modes[2]) {
        p.randomPick = m_hooks.random() % static_cast<int>(lines.size());
        p.item = lines.at(p.randomPick);
    } else if (playModeText == modes[0] || playModeText == modes[1]) {
        p.item = lines.front();
    } else {
        return; // the radios decide: not known before the start
    }
    m_prepared = p;
    m_player.setAutoStart(false);
    m_player.open(p.item, 0.0);
}

void PlaybackController::withdrawPrepared()
{
    if (m_prepared.id == 0)
        return;
    m_prepared = Prepared{};
    if (!m_active)
        m_player.close();
}

void PlaybackController::playOccasion(quint64 id, const QString& taskName,
                                      const QString& playModeText, int volume)
{
    m_occasion = id;
    m_taskName = taskName;
    m_playMode = playModeText;
    m_volume = volume;
    LoadTaskPlaylist(taskName, playModeText);
    m_task = StepState{};
    begin(StepKind::Task);
    step(StepKind::Task);
}

void PlaybackController::resumeOccasion(quint64 id, const QString& taskName,
                                        const QString& playModeText, int volume)
{
    const auto kept = m_kept.find(id);
    if (kept == m_kept.end()) {
        playOccasion(id, taskName, playModeText, volume);
        return;
    }
    m_occasion = id;
    m_taskName = taskName;
    m_playMode = playModeText;
    m_volume = volume;
    setPlayModeRadios(playModeText);
    m_form.clearPlaylist();
    for (const QString& line : kept->second.lines)
        m_form.appendPlaylistLine(line);
    m_task = kept->second.step;
    const QString item = kept->second.item;
    const double position = isSeekable(item) ? kept->second.position : 0.0;
    m_kept.erase(kept);
    begin(StepKind::Task);
    if (!item.isNull())
        playItem(item, position);
    else
        step(StepKind::Task);
}

void PlaybackController::interruptOccasion(quint64 id)
{
    if (id == 0 || id != m_occasion || !m_active || m_kind != StepKind::Task)
        return;
    Kept kept;
    for (int i = 0; i < m_form.playlistCount(); ++i)
        kept.lines << m_form.playlistLine(i);
    kept.step = m_task;
    // An item still open goes on from its position; one that ended or failed is done with.
    if (m_player.currentPosition() > 0.0) {
        kept.item = m_item;
        kept.position = m_player.currentPosition();
    }
    m_kept[id] = kept;
}

void PlaybackController::forgetOccasion(quint64 id)
{
    m_kept.erase(id);
    if (id == m_occasion)
        m_occasion = 0;
}

void PlaybackController::begin(StepKind kind)
{
    m_kind = kind;
    m_active = true;
    m_failuresInRow = 0;
    m_item.clear();
    m_timers.kill(kind == StepKind::Task ? kManualStepTimer : kTaskStepTimer);
    m_timers.arm(kind == StepKind::Task ? kTaskStepTimer : kManualStepTimer, kStepPeriodMs);
}

void PlaybackController::setPlayModeRadios(const QString& playModeText)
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
}

void PlaybackController::LoadTaskPlaylist(const QString& taskName, const QString& playModeText)
{
    setPlayModeRadios(playModeText);
    m_form.clearPlaylist();
    // Lines go into the box unchanged, empty ones included; a missing file gives none.
    m_form.setPlaylistUpdatesEnabled(false);
    for (const QString& line : ReadPlaylist(m_dataDir, taskName))
        m_form.appendPlaylistLine(line);
    m_form.setPlaylistUpdatesEnabled(true);
}

void PlaybackController::StopPlayback()
{
    m_timers.kill(kTaskStepTimer);
    m_timers.kill(kManualStepTimer);
    m_player.close();
    m_active = false;
    m_occasion = 0;
    m_item.clear();
    m_prepared = Prepared{};
    showIdle();
}

void PlaybackController::stopCurrentPlayback()
{
    StopPlayback();
}

void PlaybackController::manualPlay()
{
    m_timers.kill(kTaskStepTimer);
    m_player.close();
    m_occasion = 0;
    m_manual = StepState{};
    begin(StepKind::Manual);
    step(StepKind::Manual);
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

void PlaybackController::onTimer(unsigned id)
{
    if (id == kTaskStepTimer)
        PlaylistStep(StepKind::Task);
    else if (id == kManualStepTimer)
        PlaylistStep(StepKind::Manual);
}

void PlaybackController::onItemEnd(MediaPlayer::ItemEnd how)
{
    if (!m_active)
        return;
    m_item.clear();
    if (how == MediaPlayer::ItemEnd::Failed) {
        // A list of nothing but broken lines is tried again at the next check, not in a
        // loop as fast as the player can refuse them.
        if (++m_failuresInRow >= qMax(1, m_form.playlistCount()))
            return;
    } else {
        m_failuresInRow = 0;
    }
    step(m_kind);
}
