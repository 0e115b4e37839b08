#pragma once

#include <QString>
#include <QStringList>

// The three play-mode radio buttons of the main form.
enum class PlayModeRadio
{
    Sequential, // "顺序播放"
    Loop,       // "循环播放"
    Random,     // "随机播放"
};

// The controls of the main form the playback controller works on. The main form implements
// it on its widgets; tests implement it on plain lists, so the controller runs without a
// display. The form's controls are the state: the playlist box is the working playlist and
// the radios are read at every step.
class PlaybackForm
{
public:
    virtual ~PlaybackForm() = default;

    // The playlist box: one line per entry, unsorted.
    virtual int playlistCount() const = 0;
    virtual QString playlistLine(int row) const = 0;
    virtual void clearPlaylist() = 0;
    virtual void appendPlaylistLine(const QString& line) = 0;
    virtual void removePlaylistLine(int row) = 0;
    virtual void selectPlaylistLine(int row) = 0;
    virtual int selectedPlaylistLine() const = 0; // -1 when none
    // Suspends redrawing while many lines are added; on again redraws once.
    virtual void setPlaylistUpdatesEnabled(bool on) = 0;

    virtual bool isPlayModeChecked(PlayModeRadio radio) const = 0;
    virtual void setPlayModeChecked(PlayModeRadio radio, bool checked) = 0;

    // The current-task box.
    virtual void setCurrentTaskText(const QString& text) = 0;

    // The status ticker; colour is 0xRRGGBB, the background is the ticker's default.
    virtual void tickerRemoveSegment(int index) = 0;
    virtual void tickerAddSegment(const QString& text, quint32 colour) = 0;

    // The volume slider (range 0..65535, moved with redraw) and the label beside it.
    virtual void setVolumeSlider(int value) = 0;
    virtual void setVolumeLabel(const QString& text) = 0;

    // The multi-selection media file chooser; the chosen paths, none when cancelled.
    virtual QStringList chooseMediaFiles() = 0;
};
