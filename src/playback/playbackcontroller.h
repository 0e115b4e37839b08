#pragma once

#include "mediaplayer.h"
#include "playmode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

class TimerFacility;

// Plays the playlist of the occasion that holds the speakers, or of manual play, one line at
// a time, choosing each next line by the play mode. It holds what the form shows of it: the
// working playlist (a line played in order moves to the end), the selected line, the play
// mode, the current task's text, the ticker's text and the volume last applied; the form's
// controls show these and hand the user's choices back. The first line is handed to the
// player at once, the next one as soon as the player reports the end of the one before (a
// line that cannot be played included); a check every 3 seconds only catches a player that
// reports nothing. An occasion interrupted by a later one keeps its playlist, its place in it
// and the position of its item, and goes on from there when it resumes.
class PlaybackController final : public QObject
{
    Q_OBJECT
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
    // A task's playlist lines; by default read from its file in the data folder.
    using PlaylistSource = std::function<QStringList(const QString& taskName)>;

    PlaybackController(MediaPlayer& player, TimerFacility& timers, QString dataDir,
                       Hooks hooks = {}, QObject* parent = nullptr);
    ~PlaybackController() override;

    void setPlaylistSource(PlaylistSource source) { m_source = std::move(source); }
    // The playing length of each line, empty where it is not known (a stream); by default
    // read from the local files' headers, given up after a quarter of a second.
    using LengthSource = std::function<QList<std::optional<double>>(const QStringList& lines)>;
    void setLengthSource(LengthSource source) { m_lengths = std::move(source); }

    // The occasion's playlist from its first line. An occasion taken up joinSecs after its
    // start joins its performance where it would be now when it loops over local files of
    // known length (counted through the items' lengths from its first line); otherwise, a
    // stream or a length not known among its lines, from its first line.
    void playOccasion(quint64 id, const QString& taskName, const QString& playModeText, int volume,
                      qint64 joinSecs = 0);
    // The occasion goes on where it was interrupted; from its first line when nothing is kept.
    void resumeOccasion(quint64 id, const QString& taskName, const QString& playModeText,
                        int volume);
    void interruptOccasion(quint64 id);
    void forgetOccasion(quint64 id);
    // Whether the place of an interrupted occasion is kept here; handOver() moves it to
    // another controller, which then resumes it (several performances at once, with zones).
    bool keeps(quint64 id) const { return m_kept.count(id) > 0; }
    void handOver(quint64 id, PlaybackController& to);
    // The play mode text and volume of the occasion playing.
    const QString& currentPlayMode() const { return m_playMode; }
    int currentVolume() const { return m_volume; }
    // Opens the occasion's first item paused, so that playOccasion for it only lets it go:
    // the sound starts at once. For an occasion that resumes, the item it was cut in, at
    // the place kept. While nothing plays it is opened on the player itself; while something
    // plays, beside it on a player of its own (MediaPlayer::prepare) when the player has one,
    // and what plays goes on undisturbed until the start.
    void prepareOccasion(quint64 id, const QString& taskName, const QString& playModeText);
    void withdrawPrepared();
    // Nothing plays any more: both checks stop and the player is closed.
    void StopPlayback();

    void LoadTaskPlaylist(const QString& taskName, const QString& playModeText);
    // The work of the 3-second checks (timers 9 and 8): the next line when nothing plays.
    void PlaylistStep(StepKind kind);

    // The form's own controls: the manual "播放", "添加" and "删除", a line chosen in the
    // playlist box and a play-mode radio clicked.
    void manualPlay();
    void addManualFiles(const QStringList& paths);
    void deleteSelectedLine();
    void selectLine(int row);
    void setPlayMode(PlayModeRadio mode);

    // What the form shows.
    const QStringList& playlist() const { return m_lines; }
    int selectedLine() const { return m_selected; }
    PlayModeRadio playMode() const { return m_mode; }
    const QString& currentTaskText() const { return m_currentTaskText; }
    const QString& tickerText() const { return m_tickerText; }
    int shownVolume() const { return m_shownVolume; }

    QString currentTaskName() const { return m_taskName; }
    // The task of the item handed to the player last: the current task's, or the one whose
    // first item is opened ahead of its second (prepareOccasion).
    const QString& openingTaskName() const { return m_openingTask; }
    // The task of the occasion prepared for the coming second; empty when none is.
    const QString& preparedTaskName() const { return m_prepared.taskName; }
    quint64 currentOccasion() const { return m_occasion; }
    // The form's own playlist plays ("手动播放"), not an occasion's.
    bool playingManually() const { return m_active && m_kind == StepKind::Manual; }
    // The line last handed to the player; empty when none plays.
    const QString& currentItem() const { return m_item; }
    int stepIndex(StepKind kind) const { return state(kind).index; }

    // "\music\bell.mp3" shows as 16 spaces, "bell", 16 spaces.
    static QString tickerTextFor(const QString& item);
    // A local file, whose position can be sought on resume; a stream starts afresh.
    static bool isSeekable(const QString& item);

signals:
    void playlistChanged();
    void selectedLineChanged(int row);
    void playModeChanged(PlayModeRadio mode);
    void currentTaskTextChanged(const QString& text);
    // The item now played replaces the ticker's first segment.
    void tickerTextChanged(const QString& text, quint32 colour);
    // The volume given to the mixer, for the slider and the label beside it.
    void volumeShown(int volume);

private:
    struct StepState
    {
        int index = 0;
        bool finished = false; // a sequential pass has played every line
    };
    // The playlist as it is worked through: its lines, the selected one and the step.
    struct Working
    {
        QStringList lines;
        int selected = -1;
        StepState step;
    };
    struct Kept
    {
        Working working;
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
    // The next line of a working playlist by the play mode, moving the list on.
    QString chooseNext(Working& working, PlayModeRadio mode);
    // How far the item is open already: not at all, paused on the player, or prepared
    // beside what plays.
    enum class Ready
    {
        No,
        Paused,
        Prepared
    };
    void playItem(const QString& item, double startSecs, Ready ready = Ready::No);
    // Drops what was prepared beside what plays, when it is not what starts.
    void dropBeside(bool beside);
    // Queues the line that will follow the open one, when the play mode tells it now.
    void queueFollowing();
    // The loop through the task's working playlist as it would be secs after its first line
    // began; false when a line's length is not known.
    bool joinOnTime(qint64 secs);
    void onItemEnd(MediaPlayer::ItemEnd how);
    void onTimer(unsigned id);
    void showIdle();
    void applyVolume(qint64 volume);
    // The task's working playlist becomes the one shown.
    void setWorking(const Working& working);
    void setCurrentTaskText(const QString& text);
    void setPlayModeFromText(const QString& playModeText);

    MediaPlayer& m_player;
    TimerFacility& m_timers;
    QString m_dataDir;
    Hooks m_hooks;
    PlaylistSource m_source;
    LengthSource m_lengths;

    QStringList m_lines;
    int m_selected = -1;
    PlayModeRadio m_mode = PlayModeRadio::Sequential;
    QString m_currentTaskText;
    QString m_tickerText;
    int m_shownVolume = -1;

    QString m_taskName;

    QString m_openingTask;
    QString m_playMode;
    int m_volume = 0;
    quint64 m_occasion = 0;
    StepKind m_kind = StepKind::Task;
    bool m_active = false;     // a task or manual play is under way
    QString m_item;            // the line last handed to the player
    double m_itemStart = 0.0;  // where in it the player was told to start
    QString m_queued;          // the next line, queued behind the open one
    bool m_intoQueued = false; // the queued line follows by itself: it is not opened
    int m_failuresInRow = 0;
    StepState m_task;
    StepState m_manual;
    std::map<quint64, Kept> m_kept;
    // The first line of the occasion about to start, chosen and opened paused ahead of its
    // second, and the working playlist that choice left.
    struct Prepared
    {
        quint64 id = 0; // 0: nothing prepared
        QString taskName;
        QString item;
        Working working;
        QStringList original; // the playlist the choice was made on
        PlayModeRadio mode = PlayModeRadio::Sequential;
        bool resume = false; // the item the occasion was cut in, from startSecs
        double startSecs = 0.0;
        bool beside = false; // on the player's second player, beside what plays
    };
    Prepared m_prepared;
};
