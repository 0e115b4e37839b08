#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Media made by the test itself with sox and ffmpeg from the distribution.
namespace MediaFixtures {

inline bool run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A sine tone in any format sox writes (wav, mp3, ogg...).
inline bool makeTone(const QString& path, double secs, int hertz = 440)
{
    using namespace Qt::Literals::StringLiterals;
    return run(u"sox"_s,
               {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, path, u"synth"_s,
                QString::number(secs), u"sine"_s, QString::number(hertz), u"vol"_s, u"0.5"_s});
}

inline bool makeVideo(const QString& path, double secs)
{
    using namespace Qt::Literals::StringLiterals;
    const QString d = QString::number(secs);
    return run(u"ffmpeg"_s,
               {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                u"testsrc=duration="_s + d + u":size=160x120:rate=25"_s, u"-f"_s, u"lavfi"_s,
                u"-i"_s, u"sine=frequency=440:duration="_s + d, u"-c:v"_s, u"libx264"_s,
                u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s, u"-shortest"_s, path});
}

// A 48 kHz 16-bit stereo WAV whose every frame tells where in the file it is: the left
// sample is 3000 + the millisecond it lies in, the right one its negative. What a listener
// heard of it shows the position exactly, and is loud throughout.
inline bool makeCounter(const QString& path, double secs)
{
    const qint64 frames = qint64(secs * 48000);
    QByteArray data;
    data.reserve(frames * 4);
    for (qint64 f = 0; f < frames; ++f) {
        const qint16 left = qint16(3000 + f / 48);
        const qint16 right = qint16(-left);
        data.append(reinterpret_cast<const char*>(&left), 2);
        data.append(reinterpret_cast<const char*>(&right), 2);
    }
    const auto u32 = [](quint32 v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [](quint16 v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    const QByteArray header = "RIFF" + u32(quint32(36 + data.size())) + "WAVEfmt " + u32(16) +
                              u16(1) + u16(2) + u32(48000) + u32(48000 * 4) + u16(4) + u16(16) +
                              "data" + u32(quint32(data.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(header + data) == header.size() + data.size();
}

} // namespace MediaFixtures
