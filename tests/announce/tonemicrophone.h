#pragma once

#include "livevoice.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// A microphone on the tests' private sound server, and pactl to reach it.
inline QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qWarning("pactl %s: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A microphone on the private sound server: a pipe source that a thread feeds with a 1 kHz
// tone (or silence) at the pace of the clock, as a real input delivers.
class ToneMicrophone
{
public:
    explicit ToneMicrophone(const QString& dir, const QString& name = QStringLiteral("testmic"))
        : m_name(name)
    {
        std::signal(SIGPIPE, SIG_IGN); // the writes after the module is unloaded
        m_fifo = dir + u'/' + name + u".fifo";
        m_module = pactl({u"load-module"_s, u"module-pipe-source"_s, u"source_name="_s + name,
                          u"file="_s + m_fifo, u"format=s16le"_s, u"rate=48000"_s, u"channels=2"_s,
                          u"source_properties=device.description=测试话筒"_s});
        // Not waiting on a source nobody records from (it reads nothing then): a real
        // microphone's sound goes nowhere too while nobody listens.
        m_fd = ::open(m_fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer = std::thread([this] { feed(); });
    }
    ~ToneMicrophone()
    {
        m_stop = true;
        m_writer.join();
        if (m_fd >= 0)
            ::close(m_fd);
        unload();
    }
    bool ok() const { return !m_module.isEmpty() && m_fd >= 0; }
    const QString& name() const { return m_name; }
    void setLoud(bool on) { m_loud = on; }
    void unload()
    {
        if (!m_module.isEmpty())
            pactl({u"unload-module"_s, m_module});
        m_module.clear();
    }

private:
    void feed()
    {
        constexpr int kFrames = 480; // 10 ms
        qint16 block[kFrames * 2];
        qint64 frame = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            for (int i = 0; i < kFrames; ++i, ++frame) {
                const double v =
                    m_loud ? 0.5 * std::sin(2 * M_PI * 1000.0 * double(frame) / 48000.0) : 0.0;
                block[2 * i] = block[2 * i + 1] = qint16(v * 32767);
            }
            // Nobody records (the FIFO full), or the module was unloaded: the block is lost.
            if (::write(m_fd, block, sizeof block) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    QString m_name;
    QString m_fifo;
    QString m_module;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_loud{true};
    std::thread m_writer;
};

// What the null sink plays, as a level: a capture of its monitor that goes nowhere.
inline std::unique_ptr<LiveVoice> sinkListener()
{
    QString error;
    auto voice = LiveVoice::start(u"nullsink.monitor"_s, {}, {}, &error);
    if (!voice)
        qWarning("listener: %s", qPrintable(error));
    return voice;
}
