#pragma once

#include <QObject>

#include <memory>

class CWMPPlayer4;

// Plays a tenth of a second of silence, generated in memory, through a player of its own
// with no outputs, once at start-up. Probing and decoding an item touches several
// megabytes of the media libraries' code that nothing else has read yet. Without this the
// first task of the day pays for reading it from disk at its start second, which on a cold
// disk makes it late, and every later item pays nothing.
class PlayerWarmUp final : public QObject
{
    Q_OBJECT
public:
    explicit PlayerWarmUp(QObject* parent = nullptr);
    ~PlayerWarmUp() override;

    void start();
    bool isFinished() const { return m_finished; }
    // True when the silence was probed and opened, not given up.
    bool decoded() const { return m_decoded; }

signals:
    void finished();

private:
    void onStateChanged();
    void finish();

    std::unique_ptr<CWMPPlayer4> m_player;
    bool m_finished = false;
    bool m_decoded = false;
};
