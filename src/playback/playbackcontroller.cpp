#include "playbackcontroller.h"

#include "itemlength.h"
#include "playlist.h"
#include "systemvolume.h"
#include "timerfacility.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

PlaybackController::PlaybackController(MediaPlayer& player, TimerFacility& timers, QString dataDir,
                                       Hooks hooks, QObject* parent)
    : QObject(parent), m_player(player), m_timers(timers), m_dataDir(std::move(dataDir)),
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
    m_lengths = [](const QStringList& lines) {
        return readItemLengths(lines, 250);
    };
    m_source = [this](const QString& taskName) {
        return ReadPlaylist(m_dataDir, taskName);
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
    // A mode text that is none of the three leaves the choice to the radios at the start.
    const std::optional<PlayModeRadio> mode = playModeFromText(playModeText);
    if (!mode)
        return;
    Prepared p;
    p.id = id;
    p.taskName = taskName;
    p.mode = *mode;
    const auto kept = m_kept.find(id);
    if (kept != m_kept.end()) {
        // It goes on with the item it was cut in; a list whose item had ended steps on then.
        if (kept->second.item.isEmpty())
            return;
        p.resume = true;
        p.item = kept->second.item;
        p.startSecs = isSeekable(p.item) ? kept->second.position : 0.0;
    } else {
        p.working.lines = m_source(taskName);
        p.original = p.working.lines;
        if (p.working.lines.isEmpty())
            return;
        p.item = chooseNext(p.working, *mode);
    }
    if (m_active) {
        // What plays goes on; the item waits beside it, when the player can hold one.
        if (!m_player.prepare(p.item, p.startSecs))
            return;
        p.beside = true;
        m_prepared = p;
        return;
    }
    m_prepared = p;
    m_openingTask = taskName;
    m_player.setAutoStart(false);
    m_player.open(p.item, p.startSecs);
}

void PlaybackController::withdrawPrepared()
{
    if (m_prepared.id == 0)
        return;
    const bool beside = std::exchange(m_prepared, Prepared{}).beside;
    if (beside) {
        m_player.dropPrepared();
        return;
    }
    m_openingTask = m_taskName;
    if (!m_active)
        m_player.close();
}

void PlaybackController::dropBeside(bool beside)
{
    if (beside)
        m_player.dropPrepared();
}

void PlaybackController::playOccasion(quint64 id, const QString& taskName,
                                      const QString& playModeText, int volume, qint64 joinSecs)
{
    m_occasion = id;
    m_taskName = m_openingTask = taskName;
    m_playMode = playModeText;
    m_volume = volume;
    Prepared prepared = std::exchange(m_prepared, Prepared{});
    LoadTaskPlaylist(taskName, playModeText);
    begin(StepKind::Task);
    if (joinSecs > 0 && m_mode == PlayModeRadio::Loop && joinOnTime(joinSecs)) {
        dropBeside(prepared.beside);
        return;
    }
    // The first line was chosen ahead and is open already, paused: letting it go is all.
    if (prepared.id == id && !prepared.resume && prepared.taskName == taskName &&
        prepared.mode == m_mode && prepared.original == m_lines) {
        setWorking(prepared.working);
        if (prepared.beside)
            playItem(prepared.item, 0.0, Ready::Prepared);
        else
            playItem(prepared.item, 0.0,
                     m_player.currentPosition() > 0.0 ? Ready::Paused : Ready::No);
        return;
    }
    dropBeside(prepared.beside);
    step(StepKind::Task);
}

bool PlaybackController::joinOnTime(qint64 secs)
{
    const int count = static_cast<int>(m_lines.size());
    if (count == 0)
        return false;
    const QList<std::optional<double>> lengths = m_lengths(m_lines);
    if (lengths.size() != count)
        return false;
    double cycle = 0.0;
    for (const std::optional<double>& length : lengths) {
        if (!length || *length <= 0.0)
            return false;
        cycle += *length;
    }
    double into = std::fmod(static_cast<double>(secs), cycle);
    Working working{m_lines, m_selected, m_task};
    for (int i = 0;; ++i) {
        const QString item = chooseNext(working, PlayModeRadio::Loop);
        const double length = *lengths.at(i);
        if (into < length || i == count - 1) {
            setWorking(working);
            playItem(item, qMin(into, length));
            return true;
        }
        into -= length;
    }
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
    m_taskName = m_openingTask = taskName;
    m_playMode = playModeText;
    m_volume = volume;
    const Prepared prepared = std::exchange(m_prepared, Prepared{});
    setPlayModeFromText(playModeText);
    Working working = kept->second.working;
    working.selected = -1;
    setWorking(working);
    const QString item = kept->second.item;
    const double position = isSeekable(item) ? kept->second.position : 0.0;
    m_kept.erase(kept);
    begin(StepKind::Task);
    // The item was opened ahead at its place: letting it go is all.
    if (prepared.id == id && prepared.resume && !item.isNull() && prepared.item == item &&
        prepared.startSecs == position) {
        if (prepared.beside)
            playItem(item, position, Ready::Prepared);
        else
            playItem(item, position, m_player.currentPosition() > 0.0 ? Ready::Paused : Ready::No);
        return;
    }
    dropBeside(prepared.beside);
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
    kept.working = {m_lines, m_selected, m_task};
    // An item still open goes on from its position; one that ended or failed is done with.
    if (m_player.currentPosition() > 0.0) {
        kept.item = m_item;
        // Where the listeners stopped hearing it, which the broadcast is behind the player;
        // one handed over so recently that the player tells no position yet (in a burst of
        // seconds after a step of the clock or a stall) is where it was handed over at.
        kept.position = qMax(m_player.heardPosition(), m_itemStart);
    }
    m_kept[id] = kept;
}

void PlaybackController::handOver(quint64 id, PlaybackController& to)
{
    const auto kept = m_kept.find(id);
    if (kept == m_kept.end() || &to == this)
        return;
    to.m_kept[id] = kept->second;
    m_kept.erase(kept);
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

void PlaybackController::setPlayModeFromText(const QString& playModeText)
{
    if (const std::optional<PlayModeRadio> mode = playModeFromText(playModeText))
        setPlayMode(*mode);
}

void PlaybackController::setPlayMode(PlayModeRadio mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit playModeChanged(mode);
}

void PlaybackController::LoadTaskPlaylist(const QString& taskName, const QString& playModeText)
{
    setPlayModeFromText(playModeText);
    // Lines are taken unchanged, empty ones included; a missing file gives none.
    setWorking({m_source(taskName), -1, StepState{}});
}

void PlaybackController::setWorking(const Working& working)
{
    m_task = working.step;
    if (working.lines != m_lines) {
        m_lines = working.lines;
        emit playlistChanged();
    }
    selectLine(working.selected);
}

void PlaybackController::selectLine(int row)
{
    if (row == m_selected)
        return;
    m_selected = row;
    emit selectedLineChanged(row);
}

void PlaybackController::StopPlayback()
{
    m_timers.kill(kTaskStepTimer);
    m_timers.kill(kManualStepTimer);
    m_player.close();
    m_active = false;
    m_occasion = 0;
    m_item.clear();
    // What waits beside the player for the coming second stays (one occasion ending as the
    // next begins); the scheduler withdraws it if that second brings no start.
    if (!m_prepared.beside)
        m_prepared = Prepared{};
    showIdle();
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

void PlaybackController::addManualFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_lines += paths;
    emit playlistChanged();
}

void PlaybackController::deleteSelectedLine()
{
    if (m_selected < 0 || m_selected >= m_lines.size())
        return;
    m_lines.removeAt(m_selected);
    emit playlistChanged();
    selectLine(-1);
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
    m_intoQueued = how == MediaPlayer::ItemEnd::FinishedIntoNext;
    if (how == MediaPlayer::ItemEnd::Failed) {
        // A list of nothing but broken lines is tried again at the next check, not in a
        // loop as fast as the player can refuse them.
        if (++m_failuresInRow >= qMax(1, static_cast<int>(m_lines.size())))
            return;
    } else {
        m_failuresInRow = 0;
    }
    step(m_kind);
    if (m_intoQueued) {
        // Nothing follows by the list as it is now (it was emptied): the queued line goes.
        m_intoQueued = false;
        m_player.close();
    }
}
