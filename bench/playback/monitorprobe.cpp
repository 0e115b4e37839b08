#include "monitorprobe.h"

#include "monitorrecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kLoud = 1000;
constexpr int kFrameBytes = 4; // s16 stereo

bool hasLoudSample(const QByteArray& chunk)
{
    for (qsizetype i = 0; i + 2 <= chunk.size(); i += 2) {
        std::int16_t s = 0;
        std::memcpy(&s, chunk.constData() + i, sizeof s);
        if (std::abs(s) > kLoud)
            return true;
    }
    return false;
}
} // namespace

bool MonitorProbe::start()
{
    return startPacedMonitorRecorder(m_parec);
}

void MonitorProbe::stop()
{
    m_parec.terminate();
    m_parec.waitForFinished(5000);
}

qint64 MonitorProbe::waitForSound(const QElapsedTimer& clock, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (m_parec.waitForReadyRead(2) && hasLoudSample(m_parec.readAllStandardOutput()))
            return clock.elapsed();
    }
    return -1;
}

bool MonitorProbe::waitForSilence(int quietMs, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qint64 quietFrames = 0;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!m_parec.waitForReadyRead(5))
            continue;
        const QByteArray chunk = m_parec.readAllStandardOutput();
        quietFrames = hasLoudSample(chunk) ? 0 : quietFrames + chunk.size() / kFrameBytes;
        if (quietFrames * 1000 / 48000 >= quietMs)
            return true;
    }
    return false;
}
