#pragma once

#include "playbackform.h"

#include <QStringList>

// The main form's playback controls as plain values, for the controller without a display.
class PlainForm final : public PlaybackForm
{
public:
    QStringList lines;
    int selected = -1;
    bool modes[3] = {false, false, false};
    QString currentTask;
    QStringList ticker;
    int tickerAdds = 0;        // one for every line handed to the player
    QStringList tickerHistory; // every text added, in order

    int playlistCount() const override { return static_cast<int>(lines.size()); }
    QString playlistLine(int row) const override { return lines.value(row); }
    void clearPlaylist() override { lines.clear(); }
    void appendPlaylistLine(const QString& line) override { lines << line; }
    void removePlaylistLine(int row) override { lines.removeAt(row); }
    void selectPlaylistLine(int row) override { selected = row; }
    int selectedPlaylistLine() const override { return selected; }
    void setPlaylistUpdatesEnabled(bool) override {}
    bool isPlayModeChecked(PlayModeRadio r) const override { return modes[static_cast<int>(r)]; }
    void setPlayModeChecked(PlayModeRadio r, bool on) override { modes[static_cast<int>(r)] = on; }
    void setCurrentTaskText(const QString& text) override { currentTask = text; }
    void tickerRemoveSegment(int index) override
    {
        if (index >= 0 && index < ticker.size())
            ticker.removeAt(index);
    }
    void tickerAddSegment(const QString& text, quint32) override
    {
        ticker << text;
        tickerHistory << text;
        ++tickerAdds;
    }
    void setVolumeSlider(int) override {}
    void setVolumeLabel(const QString&) override {}
    QStringList chooseMediaFiles() override { return {}; }
};
