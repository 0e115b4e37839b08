#pragma once

#include <QWidget>

class CWMPPlayer4;
class QLabel;
class QSlider;
class QToolButton;

// The player's own transport controls under the video area: play/pause, stop, a seek
// slider and the elapsed and total time. Pausing keeps the item open (a playlist waits);
// stopping closes it (the next poll of a playlist starts the next line).
class TransportBar final : public QWidget
{
    Q_OBJECT
public:
    explicit TransportBar(CWMPPlayer4& player, QWidget* parent = nullptr);

    static QString timeText(double secs);

private:
    void refresh();
    void showPosition(double secs);

    CWMPPlayer4& m_player;
    QToolButton* m_playPause;
    QToolButton* m_stop;
    QSlider* m_seek;
    QLabel* m_time;
};
