#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (systemd's stop, Ctrl+C) and SIGHUP, delivered to the event loop: the
// handler only writes the signal's number into a pipe, and the loop reads it and emits, so
// that everything done on a signal runs as ordinary code of the main thread.
class StopSignals final : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void stopRequested(int signalNumber);
    void reloadRequested();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
