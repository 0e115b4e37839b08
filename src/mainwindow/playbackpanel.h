#pragma once

#include "playbackform.h"

#include <QObject>

class CTickerStatic;
class DialogUnits;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QLabel;
class QWidget;

// The right-hand part of the form that the playback controller works on: the player's place
// 1077, "停止当前播放" 1061, the current task 1043, the playlist 1037, the play-mode radios
// 1112/1071/1110, and the status ticker 1125 at the bottom. The volume slider and label it
// moves belong to the system panel and are handed in.
class PlaybackPanel final : public QObject, public PlaybackForm
{
    Q_OBJECT
public:
    PlaybackPanel(QWidget* form, const DialogUnits& units);

    void setVolumeControls(QSlider* slider, QLabel* label);
    void setPlayerWidget(QWidget* player);
    // Lets the manual "添加" ask for files; without one it adds nothing.
    void setMediaChooser(std::function<QStringList()> chooser) { m_chooser = std::move(chooser); }

    QWidget* playerPlace() const { return m_playerPlace; }
    QPushButton* stopButton() const { return m_stop; }
    QLineEdit* currentTask() const { return m_currentTask; }
    QListWidget* playlist() const { return m_playlist; }
    QRadioButton* radio(PlayModeRadio radio) const;
    CTickerStatic* ticker() const { return m_ticker; }

    int playlistCount() const override;
    QString playlistLine(int row) const override;
    void clearPlaylist() override;
    void appendPlaylistLine(const QString& line) override;
    void removePlaylistLine(int row) override;
    void selectPlaylistLine(int row) override;
    int selectedPlaylistLine() const override;
    void setPlaylistUpdatesEnabled(bool on) override;
    bool isPlayModeChecked(PlayModeRadio radio) const override;
    void setPlayModeChecked(PlayModeRadio radio, bool checked) override;
    void setCurrentTaskText(const QString& text) override;
    void tickerRemoveSegment(int index) override;
    void tickerAddSegment(const QString& text, quint32 colour) override;
    void setVolumeSlider(int value) override;
    void setVolumeLabel(const QString& text) override;
    QStringList chooseMediaFiles() override;

private:
    QWidget* m_form;
    QWidget* m_playerPlace;
    QPushButton* m_stop;
    QLineEdit* m_currentTask;
    QListWidget* m_playlist;
    QRadioButton* m_sequential;
    QRadioButton* m_loop;
    QRadioButton* m_random;
    CTickerStatic* m_ticker;
    QSlider* m_volumeSlider = nullptr;
    QLabel* m_volumeLabel = nullptr;
    std::function<QStringList()> m_chooser;
};
