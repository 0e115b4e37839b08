#pragma once

#include "mediaplayer.h"
#include "playerbackend.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <functional>
#include <memory>

class CWMPPlayer4;

// Two libmpv players behind one: the one that plays, and one on which what comes next is
// made ready, so that a start in the middle of something else is as prompt as one from
// silence. An item prepared (prepare) waits, unheard, on the player that is not playing,
// while the other plays on; at its second it is let go (startPrepared) and the one that
// played is cut. On the broadcast the next item of a list is written ahead the same way by
// the other player (queueNext), into a FIFO of its own that the feed takes up at the end of
// the one before; on the local output it follows through the player's own playlist.
//
// The primary player is the one the video area shows: an item is opened there unless it
// holds the prepared item; the second player is made at the first prepare() and is for
// sound only (an item that looks like video is never opened, prepared or queued on it: one
// opened while the primary holds the prepared item drops that). One pair a performance.
// The transport bar follows playing(), which changes as the pair hands over.
class PlayerPair final : public QObject, public MediaPlayer
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<CWMPPlayer4>()>;
    // Where each item's sound goes: the route for an item of the given use, the item's sound
    // dropped at once (cut), a held item heard from now (release), and the seconds of an
    // item the listeners have been sent (-1: not known), each item named by its FIFO.
    struct Routes
    {
        std::function<AudioRoute(RouteUse)> route;
        std::function<bool()> broadcasting; // a new item would go to the broadcast
        std::function<void(const QByteArray& pcmPath)> cut;
        std::function<void(const QByteArray& pcmPath)> release;
        std::function<double(const QByteArray& pcmPath)> heardSecs;
    };

    PlayerPair(CWMPPlayer4& primary, Factory makeSecond, QObject* parent = nullptr);
    ~PlayerPair() override;

    void setRoutes(Routes routes);
    // The item playing goes on where it is through the route given now (see CWMPPlayer4).
    void rerouteCurrent();
    bool hasSecond() const { return m_second != nullptr; }
    CWMPPlayer4& primary() const { return *m_slots[0].player; }
    // The player whose item is the open one: what is heard, and what the transport acts on.
    CWMPPlayer4& playing() const { return current(); }

    void close() override;
    void setAutoStart(bool on) override;
    void open(const QString& url, double startSecs) override;
    void queueNext(const QString& url) override;
    bool prepare(const QString& url, double startSecs) override;
    bool startPrepared(const QString& url) override;
    void dropPrepared() override;
    double currentPosition() const override;
    double heardPosition() const override;
    int playState() const override;
    void setPaused(bool paused) override;
    QString failureReason() const override;
    // The playing player's; an item heard before its turn (a FIFO filled ahead) is told
    // when its turn comes.
    bool tellsHeard() const override { return true; }

    // Items that look like pictures as well as sound are not prepared on the second player.
    static bool looksLikeVideo(const QString& url);

signals:
    // playing() is another player now.
    void playingChanged();

private:
    struct Slot
    {
        CWMPPlayer4* player = nullptr;
        RouteUse use = RouteUse::Now;
        QByteArray pcmPath; // the FIFO of its item, once its route was asked
        bool routed = false;
        bool ended = false; // a prepared or following item ended (failed) before its turn
        bool heard = false; // its player told it heard before its turn
    };

    bool ensureSecond();
    void listen(int index);
    void attach(int index);
    void onEnded(int index, ItemEnd how);
    void startFollowing();
    // The item of that player has its turn now: heard if its player told so before.
    void tellHeardLater(int index);
    void dropFollowing();
    void setCurrent(int index);
    CWMPPlayer4& current() const { return *m_slots[size_t(m_current)].player; }
    static int other(int index) { return 1 - index; }

    Factory m_makeSecond;
    std::unique_ptr<CWMPPlayer4> m_second;
    std::array<Slot, 2> m_slots;
    Routes m_routes;
    int m_current = 0;
    int m_prepared = -1; // the player holding the prepared item
    QString m_preparedUrl;
    int m_following = -1; // the player writing the next item ahead (broadcast)
    QString m_followingUrl;
    QString m_pendingFollowing; // to be written ahead once the current one has begun
    bool m_autoStart = true;
};
