#pragma once

#include <QDir>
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

} // namespace MediaFixtures
