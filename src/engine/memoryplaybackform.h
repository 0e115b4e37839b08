#pragma once

#include "playbackform.h"

#include <QStringList>

// The playback controls of the main form without a window: the playlist box as lines in
// memory and the play-mode radios as three flags. What the window would show in the
// current-task box and the ticker goes nowhere; the play record tells what is played.
class MemoryPlaybackForm final : public PlaybackForm
{
public:
    int playlistCount() const override { return static_cast<int>(m_lines.size()); }
    QString playlistLine(int row) const override { return m_lines.value(row); }
    void clearPlaylist() override
    {
        m_lines.clear();
        m_selected = -1;
    }
    void appendPlaylistLine(const QString& line) override { m_lines.append(line); }
    void removePlaylistLine(int row) override;
    void selectPlaylistLine(int row) override { m_selected = row; }
    int selectedPlaylistLine() const override { return m_selected; }
    void setPlaylistUpdatesEnabled(bool) override {}

    bool isPlayModeChecked(PlayModeRadio radio) const override;
    void setPlayModeChecked(PlayModeRadio radio, bool checked) override;

    void setCurrentTaskText(const QString& text) override { m_currentTask = text; }
    void tickerRemoveSegment(int) override {}
    void tickerAddSegment(const QString&, quint32) override {}
    void setVolumeSlider(int) override {}
    void setVolumeLabel(const QString&) override {}
    QStringList chooseMediaFiles() override { return {}; }

    const QString& currentTask() const { return m_currentTask; }

private:
    QStringList m_lines;
    int m_selected = -1;
    // Exclusive like the radio group; "顺序播放" until a task sets its own mode.
    PlayModeRadio m_mode = PlayModeRadio::Sequential;
    QString m_currentTask;
};
