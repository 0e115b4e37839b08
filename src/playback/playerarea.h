#pragma once

#include <QWidget>

class CWMPPlayer4;
class TransportBar;
class VideoWidget;

// The player's place on the main form: the video picture (when the player draws video) with
// the transport bar under it.
class PlayerArea final : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerArea(CWMPPlayer4& player, QWidget* parent = nullptr);

    VideoWidget* videoWidget() const { return m_video; }
    TransportBar* transportBar() const { return m_transport; }

private:
    VideoWidget* m_video = nullptr;
    TransportBar* m_transport;
};
