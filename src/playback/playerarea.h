#pragma once

#include <QWidget>

class CWMPPlayer4;
class PlayerPair;
class TransportBar;
class VideoWidget;

// The player's place on the main form: the video picture (when the player draws video) with
// the transport bar under it. With a pair the picture is the primary player's (the only one
// that draws video) and the bar follows whichever of the two plays.
class PlayerArea final : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerArea(CWMPPlayer4& player, QWidget* parent = nullptr);
    explicit PlayerArea(PlayerPair& pair, QWidget* parent = nullptr);

    VideoWidget* videoWidget() const { return m_video; }
    TransportBar* transportBar() const { return m_transport; }

private:
    PlayerArea(CWMPPlayer4& picture, TransportBar* transport, QWidget* parent);

    VideoWidget* m_video = nullptr;
    TransportBar* m_transport;
};
