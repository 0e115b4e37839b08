#pragma once

#include "playmode.h"

#include <QObject>

class CTickerStatic;
class PlaybackController;
class DialogUnits;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QLabel;
class QWidget;

// The right-hand part of the form that shows the playback controller: the player's place
// 1077, "停止当前播放" 1061, the current task 1043, the playlist 1037, the play-mode radios
// 1112/1071/1110, and the status ticker 1125 at the bottom. The volume slider and label it
// moves belong to the system panel and are handed in.
class PlaybackPanel final : public QObject
{
    Q_OBJECT
public:
    PlaybackPanel(QWidget* form, const DialogUnits& units);

    void setVolumeControls(QSlider* slider, QLabel* label);
    void setPlayerWidget(QWidget* player);

    QWidget* playerPlace() const { return m_playerPlace; }
    QPushButton* stopButton() const { return m_stop; }
    QLineEdit* currentTask() const { return m_currentTask; }
    QListWidget* playlist() const { return m_playlist; }
    QRadioButton* radio(PlayModeRadio radio) const;
    CTickerStatic* ticker() const { return m_ticker; }

    // From now on the controls show the controller's playlist, mode, task, ticker and
    // volume, and hand the user's choice of a line or a mode to it.
    void show(PlaybackController& controller);

private:
    void showPlaylist(const PlaybackController& controller);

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
};
