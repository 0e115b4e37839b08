#pragma once

#include <QElapsedTimer>
#include <QProcess>

// Listens at the null sink's monitor with a low-latency recorder and tells when sound
// arrives and when it has gone quiet again.
class MonitorProbe
{
public:
    // Recording in real time from the moment it returns.
    bool start();
    void stop();

    // Waits for the first loud sample; its arrival in ms of clock, or -1 after timeoutMs.
    qint64 waitForSound(const QElapsedTimer& clock, int timeoutMs);
    // Waits until quietMs of silence in a row have arrived.
    bool waitForSilence(int quietMs, int timeoutMs);

private:
    QProcess m_parec;
};
