#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// 16-bit PCM WAV: the header of a stream whose length is not known yet, whole files made and
// read, and the announcements' folder of the data folder, where saved speech goes.
namespace WavData {

// A 44-byte header. dataBytes < 0: a stream of unknown length, read to its end.
QByteArray header(int sampleRate, int channels, qint64 dataBytes);
QByteArray file(const QList<qint16>& samples, int sampleRate);
// The samples of a mono 16-bit PCM file at the given rate; empty when it is anything else.
QList<qint16> readMono(const QByteArray& wav, int sampleRate);

// "广播录音" in the data folder.
QString folder(const QString& dataDir);
// A file name made of the first words of the text and the moment: only letters and digits of
// the text, so that no text leads a path anywhere.
QString fileNameFor(const QString& text, const QString& moment);
// Writes the file atomically into the folder (made when missing); the path, or empty with a
// message when it could not be written.
QString save(const QString& dataDir, const QString& fileName, const QList<qint16>& samples,
             int sampleRate, QString* error);

} // namespace WavData
