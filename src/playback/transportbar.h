#pragma once

#include <QWidget>

class CWMPPlayer4;
class PlayerPair;
class QLabel;
class QSlider;
class QToolButton;

// The player's own transport controls under the video area: play/pause, stop, a seek
// slider and the elapsed and total time. Pausing keeps the item open (a playlist waits);
// stopping closes it (the next poll of a playlist starts the next line). On a pair of
// players the bar follows the one playing, and moves over with it when the pair hands over.
class TransportBar final : public QWidget
{
    Q_OBJECT
public:
    explicit TransportBar(CWMPPlayer4& player, QWidget* parent = nullptr);
    explicit TransportBar(PlayerPair& pair, QWidget* parent = nullptr);

    static QString timeText(double secs);

private:
    TransportBar(CWMPPlayer4& player, PlayerPair* pair, QWidget* parent);
    void follow(CWMPPlayer4& player);
    void refresh();
    void showPosition(double secs);

    CWMPPlayer4* m_player = nullptr;
    PlayerPair* m_pair;
    QMetaObject::Connection m_stateChanged;
    QMetaObject::Connection m_positionChanged;
    QToolButton* m_playPause;
    QToolButton* m_stop;
    QSlider* m_seek;
    QLabel* m_time;
};
