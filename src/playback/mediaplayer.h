#pragma once

#include <QString>

// The five operations the controller, the scheduler tick and the shutdown step use on the
// embedded media player. currentPosition() is exactly 0.0 whenever nothing is being played
// (idle, closed, finished, failed to open) and greater than 0 while an item is opening,
// buffering, playing or paused; playState() is 0 when nothing is open.
class MediaPlayer
{
public:
    virtual ~MediaPlayer() = default;

    virtual void close() = 0;
    virtual void setAutoStart(bool on) = 0;
    virtual void setURL(const QString& url) = 0;
    virtual double currentPosition() const = 0;
    virtual int playState() const = 0;
};
