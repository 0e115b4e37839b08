#pragma once

#include "mediaplayer.h"
#include "simulatedtime.h"

#include <QList>
#include <QMap>
#include <QStringList>

// A player scripted on simulated time: a line plays for its given length from where it was
// opened, any other line fails to open. settle() reports the ends that are due, as the real
// player's events do; with silent set it reports none, like a player that says nothing.
class ScriptedPlayer final : public MediaPlayer
{
public:
    explicit ScriptedPlayer(const SimulatedClock& clock) : m_clock(clock) {}

    QMap<QString, qint64> lengthMs;
    QStringList opened;
    QList<qint64> openedAtMs;
    QList<double> openedFromSecs;
    int closes = 0;
    bool autoStart = false;
    bool silent = false;
    // How long an opened line reports no position yet (only "opening"), as the real player
    // does for some 20 ms.
    qint64 openingMs = 0;
    // Tells when an item is heard, as the real player does: at a settle() once the item is
    // past its opening and let go (or at its end at the latest).
    bool reportsHeard = false;
    bool tellsHeard() const override { return reportsHeard; }

    void close() override
    {
        m_open = false;
        ++closes;
    }
    void setAutoStart(bool on) override { autoStart = on; }
    void open(const QString& url, double startSecs) override
    {
        opened << url;
        openedAtMs << m_clock.nowMs();
        openedFromSecs << startSecs;
        m_url = url;
        m_open = true;
        m_startedMs = m_clock.nowMs() - static_cast<qint64>(startSecs * 1000);
        m_openedMs = m_clock.nowMs();
        m_heard = false;
        m_held = !autoStart;
    }
    // The wall clock was set by deltaMs: what plays goes on where it was.
    void wallClockStepped(qint64 deltaMs)
    {
        m_startedMs += deltaMs;
        m_openedMs += deltaMs;
    }
    double currentPosition() const override
    {
        if (!m_open || !lengthMs.contains(m_url) || elapsed() >= lengthMs.value(m_url))
            return 0.0;
        if (m_clock.nowMs() - m_openedMs < openingMs)
            return 0.001;
        return elapsed() / 1000.0 + 0.001;
    }
    int playState() const override { return currentPosition() > 0.0 ? 3 : 0; }
    void setPaused(bool paused) override
    {
        // A paused item is held at its start: it plays from the moment it is let go.
        if (!paused && m_open && !autoStart)
            m_startedMs = m_clock.nowMs();
        m_held = paused;
        autoStart = !paused;
        unpaused << m_clock.nowMs();
    }
    QList<qint64> unpaused;

    // With canPrepare, an item can be prepared beside the one open (as a pair of players
    // does): it is not heard and changes nothing of the open one until it is let go.
    bool canPrepare = false;
    QStringList prepared;        // "item@secs" for each prepare
    QStringList startedPrepared; // each item let go
    int drops = 0;
    bool prepare(const QString& url, double startSecs) override
    {
        if (!canPrepare)
            return false;
        prepared << url + u'@' + QString::number(startSecs);
        m_prepared = url;
        m_preparedFrom = startSecs;
        return true;
    }
    bool startPrepared(const QString& url) override
    {
        if (m_prepared.isEmpty() || url != m_prepared)
            return false;
        startedPrepared << url;
        m_url = std::exchange(m_prepared, QString());
        m_open = true;
        m_startedMs = m_clock.nowMs() - static_cast<qint64>(m_preparedFrom * 1000);
        m_openedMs = m_clock.nowMs();
        return true;
    }
    void dropPrepared() override
    {
        if (!m_prepared.isEmpty())
            ++drops;
        m_prepared.clear();
    }
    const QString& preparedItem() const { return m_prepared; }

    void settle()
    {
        while (m_open && !silent) {
            const bool known = lengthMs.contains(m_url);
            const bool opening = m_clock.nowMs() - m_openedMs < openingMs;
            if (known && elapsed() < lengthMs.value(m_url)) {
                if (!opening && !m_held)
                    tellHeard();
                return;
            }
            if (known)
                tellHeard();
            m_open = false;
            itemEnded(known ? ItemEnd::Finished : ItemEnd::Failed);
        }
    }

private:
    qint64 elapsed() const { return m_clock.nowMs() - m_startedMs; }
    void tellHeard()
    {
        if (reportsHeard && !m_heard) {
            m_heard = true;
            itemHeard();
        }
    }
    const SimulatedClock& m_clock;
    QString m_url;
    QString m_prepared;
    double m_preparedFrom = 0.0;
    bool m_open = false;
    qint64 m_startedMs = 0;
    qint64 m_openedMs = 0;
    bool m_heard = false;
    bool m_held = false; // opened paused and not let go yet
};
