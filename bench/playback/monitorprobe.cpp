#include "monitorprobe.h"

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

QString MonitorProbe::pactl(const QStringList& args)
{
    QProcess p;
    p.start(u"pactl"_s, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool MonitorProbe::start()
{
    // Attached while the sink is suspended, the recorder paces the null sink in real time;
    // otherwise the sink runs up to seconds ahead and arrival times mean nothing.
    pactl({u"suspend-sink"_s, u"nullsink"_s, u"1"_s});
    m_parec.start(u"parec"_s, {u"-d"_s, u"nullsink.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                               u"--rate=48000"_s, u"--channels=2"_s, u"--latency-msec=10"_s});
    if (!m_parec.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(5000);
    while (pactl({u"list"_s, u"short"_s, u"source-outputs"_s}).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    pactl({u"suspend-sink"_s, u"nullsink"_s, u"0"_s});
    return true;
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
