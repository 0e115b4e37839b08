#pragma once

#include "wallclockrig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <cstring>

// Starts a recorder of the null sink's monitor (raw 48 kHz stereo s16, 10 ms blocks).
inline bool startMonitorRecorder(QProcess& parec)
{
    using namespace Qt::Literals::StringLiterals;
    parec.start(u"parec"_s, {u"-d"_s, u"nullsink.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                             u"--rate=48000"_s, u"--channels=2"_s, u"--latency-msec=10"_s});
    return parec.waitForStarted(5000);
}

// The same, attached while the sink is suspended and the sink let go once the server has
// attached it: the recorder then paces the null sink in real time, so that what reaches the
// sink is recorded within a few milliseconds. Otherwise the sink runs up to seconds ahead and
// arrival times mean nothing. Events go on being handled meanwhile.
inline bool startPacedMonitorRecorder(QProcess& parec)
{
    using namespace Qt::Literals::StringLiterals;
    using WallClockRig::pactl;
    pactl({u"suspend-sink"_s, u"nullsink"_s, u"1"_s});
    bool attached = startMonitorRecorder(parec);
    const QDeadlineTimer deadline(5000);
    while (attached && pactl({u"list"_s, u"short"_s, u"source-outputs"_s}).isEmpty()) {
        attached = !deadline.hasExpired();
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    pactl({u"suspend-sink"_s, u"nullsink"_s, u"0"_s});
    return attached;
}

// Records the null sink's monitor of the test's sound server as raw 48 kHz stereo s16.
class MonitorRecorder
{
public:
    bool start() { return startMonitorRecorder(m_parec); }
    // Recording in real time from the moment it returns (see startPacedMonitorRecorder).
    bool startPaced() { return startPacedMonitorRecorder(m_parec); }
    QByteArray stop()
    {
        m_data += m_parec.readAllStandardOutput();
        m_parec.terminate();
        m_parec.waitForFinished(5000);
        m_data += m_parec.readAllStandardOutput();
        return m_data;
    }
    const QByteArray& collect()
    {
        m_data += m_parec.readAllStandardOutput();
        return m_data;
    }

    static qsizetype loudFrames(const QByteArray& raw)
    {
        qsizetype loud = 0;
        for (qsizetype i = 0; i < raw.size() / 4; ++i)
            loud += std::abs(sample(raw, i)) > 1000 ? 1 : 0;
        return loud;
    }

    // RMS of the left channel, full scale 1.0.
    static double rms(const QByteArray& raw)
    {
        const qsizetype frames = raw.size() / 4;
        double sum = 0.0;
        for (qsizetype i = 0; i < frames; ++i) {
            const double s = sample(raw, i) / 32768.0;
            sum += s * s;
        }
        return frames ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
    }

    // Frequency from the rising zero crossings between the first and last loud sample.
    static double frequency(const QByteArray& raw)
    {
        const qsizetype frames = raw.size() / 4;
        qsizetype begin = 0;
        qsizetype end = frames - 1;
        while (begin < frames && std::abs(sample(raw, begin)) < 1000)
            ++begin;
        while (end > begin && std::abs(sample(raw, end)) < 1000)
            --end;
        qsizetype first = -1;
        qsizetype last = -1;
        int crossings = 0;
        for (qsizetype i = begin + 1; i <= end; ++i) {
            if (sample(raw, i - 1) < 0 && sample(raw, i) >= 0) {
                if (first < 0)
                    first = i;
                last = i;
                ++crossings;
            }
        }
        return crossings > 1 ? (crossings - 1) * 48000.0 / static_cast<double>(last - first) : 0.0;
    }

private:
    static int sample(const QByteArray& raw, qsizetype frame)
    {
        if (frame * 4 + 2 > raw.size())
            return 0;
        std::int16_t s = 0;
        std::memcpy(&s, raw.constData() + frame * 4, sizeof s);
        return s;
    }

    QProcess m_parec;
    QByteArray m_data;
};
