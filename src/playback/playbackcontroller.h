#pragma once

#include <QString>

#include <functional>

class MediaPlayer;
class PlaybackForm;
class TimerFacility;

// Plays a task's playlist through the player, one line at a time, choosing each next line
// by the play mode checked on the form. It never asks the player whether an item ended: it
// polls the position every 3 seconds, and exactly 0.0 means "start the next line".
class PlaybackController
{
public:
    enum class StepKind
    {
        Task,
        Manual
    };

    static constexpr unsigned kStartCheckTimer = 0;
    static constexpr unsigned kManualStepTimer = 8;
    static constexpr unsigned kTaskStepTimer = 9;
    static constexpr int kStepPeriodMs = 3000;
    static constexpr int kManualVolume = 60000;
    static constexpr quint32 kTickerColour = 0x0080FF;

    struct Hooks
    {
        std::function<void(qint64)> setSystemVolume; // default: the real mixer
        std::function<int()> random;                 // default: std::rand
    };

    PlaybackController(PlaybackForm& form, MediaPlayer& player, TimerFacility& timers,
                       QString dataDir, Hooks hooks = {});

    void StartTask(const QString& taskName, const QString& playModeText, int volume);
    void LoadTaskPlaylist(const QString& taskName, const QString& playModeText);
    void StartTaskPlayback();
    void StopPlayback();
    void PlaylistStep(StepKind kind);

    // The form's buttons: "停止当前播放", and the manual "播放", "添加", "删除".
    void stopCurrentPlayback();
    void manualPlay();
    void addManualFiles();
    void deleteSelectedLine();

    QString currentTaskName() const { return m_taskName; }
    QString currentPlayMode() const { return m_playMode; }
    int currentVolume() const { return m_volume; }
    int stepIndex(StepKind kind) const { return state(kind).index; }
    int countSnapshot(StepKind kind) const { return state(kind).count; }

    // "\music\bell.mp3" shows as 16 spaces, "bell", 16 spaces.
    static QString tickerTextFor(const QString& item);

private:
    struct StepState
    {
        int index = 0;
        int count = 0;
    };
    StepState& state(StepKind kind) { return kind == StepKind::Task ? m_task : m_manual; }
    const StepState& state(StepKind kind) const
    {
        return kind == StepKind::Task ? m_task : m_manual;
    }
    QString rotate();
    void applyVolume(qint64 volume);

    PlaybackForm& m_form;
    MediaPlayer& m_player;
    TimerFacility& m_timers;
    QString m_dataDir;
    Hooks m_hooks;

    QString m_taskName;
    QString m_playMode;
    int m_volume = 0;
    StepState m_task;
    StepState m_manual;
};
