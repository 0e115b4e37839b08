#pragma once

#include "mediaplayer.h"

#include <optional>

class PlayRecord;

// The player as playback sees it, recording every item that is heard and every item given up
// because it could not be played; everything else goes to the real player unchanged. An item
// is recorded when its sound first goes out (a player that cannot tell: when it is handed
// over, or let go when opened paused ahead of its second), stamped with the moment it was
// handed over or let go, as the record gives it then (in a burst of seconds handled at once,
// the second that did it). An item replaced or closed before any of its sound went out (in
// the same instant, say) is not recorded.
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
    // A prepared item is recorded when it is let go (and heard), if ever.
    bool prepare(const QString& url, double startSecs) override;
    bool startPrepared(const QString& url) override;
    void dropPrepared() override
    {
        m_prepared.clear();
        m_player.dropPrepared();
    }
    double currentPosition() const override { return m_player.currentPosition(); }
    double heardPosition() const override { return m_player.heardPosition(); }
    int playState() const override { return m_player.playState(); }
    void setPaused(bool paused) override;
    QString failureReason() const override { return m_player.failureReason(); }
    bool tellsHeard() const override { return m_player.tellsHeard(); }

    // The task whose items are played now (shown beside each item).
    void setTask(const QString& task) { m_task = task; }

private:
    // The item goes out now: recorded at once, or when the player tells it is heard.
    void letGo(const QString& text);

    MediaPlayer& m_player;
    PlayRecord& m_record;
    QString m_task;
    QString m_item;
    bool m_autoStart = true;
    // An item opened paused ahead of its second is recorded when it is let go, if ever.
    QString m_heldBack;
    QString m_queued;   // recorded when it follows the open item
    QString m_prepared; // what is recorded when the prepared item is let go
    // Let go and not heard yet: its entry, for the task and the moment it was let go.
    struct Unheard
    {
        QString task;
        QString text;
        qint64 atMs = -1;
    };
    std::optional<Unheard> m_unheard;
};
