#pragma once

#include "mediaplayer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class PlaybackForm;
class TimerFacility;

// Plays the playlist of the occasion that holds the speakers, or of manual play, one line at
// a time, choosing each next line by the play mode checked on the form. The first line is
// handed to the player at once, the next one as soon as the player reports the end of the one
// before (a line that cannot be played included); a check every 3 seconds only catches a
// player that reports nothing. An occasion interrupted by a later one keeps its playlist,
// its place in it and the position of its item, and goes on from there when it resumes.
class PlaybackController
{
public:
    enum class StepKind
    {
        Task,
        Manual
    };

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
    ~PlaybackController();

    // The occasion's playlist from its first line.
    void playOccasion(quint64 id, const QString& taskName, const QString& playModeText, int volume);
    // The occasion goes on where it was interrupted; from its first line when nothing is kept.
    void resumeOccasion(quint64 id, const QString& taskName, const QString& playModeText,
                        int volume);
    void interruptOccasion(quint64 id);
    void forgetOccasion(quint64 id);
    // Opens the occasion's first item paused while nothing plays, so that playOccasion for it
    // only lets it go: the sound starts at once. While something plays nothing is prepared.
    void prepareOccasion(quint64 id, const QString& taskName, const QString& playModeText);
    void withdrawPrepared();
    // Nothing plays any more: both checks stop and the player is closed.
    void StopPlayback();

    void LoadTaskPlaylist(const QString& taskName, const QString& playModeText);
    // The work of the 3-second checks (timers 9 and 8): the next line when nothing plays.
    void PlaylistStep(StepKind kind);

    // The form's buttons: "停止当前播放", and the manual "播放", "添加", "删除".
    void stopCurrentPlayback();
    void manualPlay();
    void addManualFiles();
    void deleteSelectedLine();

    QString currentTaskName() const { return m_taskName; }
    // The line last handed to the player; empty when none plays.
    const QString& currentItem() const { return m_item; }
    QString currentPlayMode() const { return m_playMode; }
    int currentVolume() const { return m_volume; }
    quint64 currentOccasion() const { return m_occasion; }
    int stepIndex(StepKind kind) const { return state(kind).index; }
    int countSnapshot(StepKind kind) const { return state(kind).count; }
    bool isPlaying() const { return m_active; }

    // "\music\bell.mp3" shows as 16 spaces, "bell", 16 spaces.
    static QString tickerTextFor(const QString& item);
    // A local file, whose position can be sought on resume; a stream starts afresh.
    static bool isSeekable(const QString& item);

private:
    struct StepState
    {
        int index = 0;
        int count = 0;
        bool finished = false; // a sequential pass has played every line
    };
    struct Kept
    {
        QStringList lines;
        StepState step;
        QString item; // the line that was playing, empty when none was
        double position = 0.0;
    };
    StepState& state(StepKind kind) { return kind == StepKind::Task ? m_task : m_manual; }
    const StepState& state(StepKind kind) const
    {
        return kind == StepKind::Task ? m_task : m_manual;
    }
    void begin(StepKind kind);
    void step(StepKind kind);
    QString chooseNext(StepKind kind, int count);
    void playItem(const QString& item, double startSecs);
    void onItemEnd(MediaPlayer::ItemEnd how);
    void onTimer(unsigned id);
    void showIdle();
    QString rotate();
    void applyVolume(qint64 volume);
    void setPlayModeRadios(const QString& playModeText);

    PlaybackForm& m_form;
    MediaPlayer& m_player;
    TimerFacility& m_timers;
    QString m_dataDir;
    Hooks m_hooks;

    QString m_taskName;
    QString m_playMode;
    int m_volume = 0;
    quint64 m_occasion = 0;
    StepKind m_kind = StepKind::Task;
    bool m_active = false; // a task or manual play is under way
    QString m_item;        // the line last handed to the player
    int m_failuresInRow = 0;
    StepState m_task;
    StepState m_manual;
    std::map<quint64, Kept> m_kept;
    struct Prepared
    {
        quint64 id = 0; // 0: nothing prepared
        QString item;
        int randomPick = -1;
    };
    Prepared m_prepared;
};
