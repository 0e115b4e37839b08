#pragma once

#include <QString>

#include <functional>

// The operations playback uses on the embedded media player. currentPosition() is exactly
// 0.0 whenever nothing is being played (idle, closed, finished, failed to open) and greater
// than 0 while an item is opening, buffering, playing or paused; playState() is 0 when
// nothing is open. The item-end handler is called once for every item handed over that ends
// by itself: played to its end, or given up because it cannot be played. An item replaced
// by the next or closed ends without a call. An item queued behind the open one (queueNext)
// follows it without a gap: the open one then ends as FinishedIntoNext, and the queued one
// is the open item from then on. A player that can tell when an item's sound first goes out
// (tellsHeard()) calls the heard handler once for every item handed over, when its position
// first moves (for an item opened paused: once it has been let go), and at the latest before
// an item that played to its end is reported; an item replaced or closed before any of its
// sound went out is never told.
class MediaPlayer
{
public:
    enum class ItemEnd
    {
        Finished,
        Failed,
        FinishedIntoNext
    };
    using ItemEndHandler = std::function<void(ItemEnd)>;
    using ItemHeardHandler = std::function<void()>;

    virtual ~MediaPlayer() = default;

    virtual void close() = 0;
    virtual void setAutoStart(bool on) = 0;
    // Opens the item and plays it from startSecs (a seekable file; 0 from its beginning).
    virtual void open(const QString& url, double startSecs) = 0;
    void setURL(const QString& url) { open(url, 0.0); }
    // The item to play when the open one has played to its end, prepared now so that it
    // follows without a gap. A player that cannot do so ignores it (the end is then reported
    // as Finished, and the caller opens the next item itself). Opening or closing drops it.
    virtual void queueNext(const QString& url) { Q_UNUSED(url); }
    // An item of what comes next (the first item of the occasion that will hold the speakers
    // in the coming second) opened paused beside the open one, on a player of its own, so
    // that starting it is only letting it go: nothing of it is heard before startPrepared(),
    // and the open item plays on undisturbed. False: this player cannot (nothing was done).
    // Preparing again replaces what was prepared.
    virtual bool prepare(const QString& url, double startSecs)
    {
        Q_UNUSED(url);
        Q_UNUSED(startSecs);
        return false;
    }
    // The prepared item becomes the open one and is heard from now; the one open before is cut
    // as by open(). False (and nothing done) when url is not what was prepared or it could
    // not be opened: the caller opens it as usual.
    virtual bool startPrepared(const QString& url)
    {
        Q_UNUSED(url);
        return false;
    }
    // What was prepared goes, unheard.
    virtual void dropPrepared() {}
    virtual double currentPosition() const = 0;
    // Where the listeners are in the item: what goes on from here when it is cut now and
    // resumed later. The same as currentPosition() unless the sound reaches them through a
    // route that is fed ahead of the player's position (the broadcast).
    virtual double heardPosition() const { return currentPosition(); }
    virtual int playState() const = 0;
    // Goes on with an item opened without auto-start, or pauses it.
    virtual void setPaused(bool paused) = 0;

    void setItemEndHandler(ItemEndHandler handler) { m_itemEnd = std::move(handler); }
    void setItemHeardHandler(ItemHeardHandler handler) { m_itemHeard = std::move(handler); }
    // True when the heard handler is called; false for a player that cannot tell.
    virtual bool tellsHeard() const { return false; }
    // Why the last item that ended as failed could not be played, in words for the user;
    // empty when the player does not say.
    virtual QString failureReason() const { return {}; }

protected:
    void itemEnded(ItemEnd how)
    {
        if (m_itemEnd)
            m_itemEnd(how);
    }
    void itemHeard()
    {
        if (m_itemHeard)
            m_itemHeard();
    }

private:
    ItemEndHandler m_itemEnd;
    ItemHeardHandler m_itemHeard;
};
