#pragma once

#include "mediaplayer.h"

class PlayRecord;

// The player as playback sees it, recording every item that starts to play (an item opened
// paused ahead of its second when it is let go) and every item given up because it could
// not be played; everything else goes to the real player unchanged.
class RecordingPlayer final : public MediaPlayer
{
public:
    RecordingPlayer(MediaPlayer& player, PlayRecord& record);
    ~RecordingPlayer() override;

    void close() override;
    void setAutoStart(bool on) override;
    void open(const QString& url, double startSecs) override;
    void queueNext(const QString& url) override
    {
        m_queued = url;
        m_player.queueNext(url);
    }
    double currentPosition() const override { return m_player.currentPosition(); }
    double heardPosition() const override { return m_player.heardPosition(); }
    int playState() const override { return m_player.playState(); }
    void setPaused(bool paused) override;
    QString failureReason() const override { return m_player.failureReason(); }

    // The task whose items are played now (shown beside each item).
    void setTask(const QString& task) { m_task = task; }

private:
    MediaPlayer& m_player;
    PlayRecord& m_record;
    QString m_task;
    QString m_item;
    bool m_autoStart = true;
    // An item opened paused ahead of its second is recorded when it is let go, if ever.
    QString m_heldBack;
    QString m_queued; // recorded when it follows the open item
};
