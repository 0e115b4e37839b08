#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// One announcement's sound as a WAV stream (22,050 Hz mono 16-bit) that the player reads
// while it is being made: the chime first when asked, then the speech or the sound, as many
// times as asked (0: until stopped), a second of silence between. Speech is made on a thread
// of its own and written as it comes, so the first syllable of a long text is out as soon as
// that of a short one; a second thread writes to the player at the pace it reads.
//
// The player gets the read end as "fdclose://N" and closes it when it is done; stop() (and
// the destructor) ends the writing at once.
class SpeechStream
{
public:
    struct Plan
    {
        bool chime = false;
        QString text;        // spoken, as SpeechText::prepare gave it; or
        QList<qint16> sound; // played when text is empty
        int times = 1;       // 0: again and again until stopped
        int pauseMs = 1000;

        static Plan speech(QString text, bool chime, int times = 1, int pauseMs = 1000)
        {
            Plan p;
            p.text = std::move(text);
            p.chime = chime;
            p.times = times;
            p.pauseMs = pauseMs;
            return p;
        }
        static Plan ofSound(QList<qint16> sound, bool chime, int times = 1, int pauseMs = 1000)
        {
            Plan p;
            p.sound = std::move(sound);
            p.chime = chime;
            p.times = times;
            p.pauseMs = pauseMs;
            return p;
        }
    };

    // Null with a message when the speech cannot be made.
    static std::unique_ptr<SpeechStream> start(Plan plan, QString* error);
    ~SpeechStream();

    QString url() const { return m_url; }
    void stop();
    // Seconds written so far (for tests and the record).
    double writtenSecs() const;

private:
    SpeechStream() = default;
    void make();
    void write();
    bool send(const char* data, qsizetype bytes);
    bool sendSamples(const qint16* samples, qsizetype count);

    Plan m_plan;
    QString m_url;
    int m_fd = -1; // the write end
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_written{0};
    std::mutex m_mutex;
    std::condition_variable m_more;
    // The speech in the pieces it was made in (or the sound as one): a piece, once added, is
    // never changed or moved, so the writer sends it without holding the lock.
    std::deque<QList<qint16>> m_pieces;
    bool m_made = false;
    std::thread m_maker;
    std::thread m_writer;
};
