#include "livevoice.h"
#include "tonemicrophone.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The live voice against a real PulseAudio: the inputs it lists, a tone taken from a
// microphone to the null sink and to a FIFO (as the broadcast feed reads it), nothing after
// its end, and a microphone that goes away.
class TestLiveVoice : public QObject
{
    Q_OBJECT
private slots:
    void listsInputsNotMonitors();
    void toneReachesTheSinkWhileLiveAndNothingAfter();
    void toneReachesTheFeedsFifoInWholeFrames();
    void aMicrophoneThatGoesAwayIsReported();
    void unknownInputIsRefused();

private:
    QTemporaryDir m_dir;
};

void TestLiveVoice::listsInputsNotMonitors()
{
    ToneMicrophone mic(m_dir.path());
    QVERIFY(mic.ok());
    pactl({u"set-default-source"_s, mic.name()});
    const LiveVoice::Sources sources = LiveVoice::sources();
    QVERIFY2(sources.error.isEmpty(), qPrintable(sources.error));
    QCOMPARE(sources.defaultName, mic.name());
    QStringList names;
    for (const LiveVoice::Source& s : sources.list)
        names << s.name;
    QVERIFY2(names.contains(mic.name()), qPrintable(names.join(u',')));
    QVERIFY2(!names.contains(u"nullsink.monitor"_s), qPrintable(names.join(u',')));
    for (const LiveVoice::Source& s : sources.list)
        if (s.name == mic.name())
            QCOMPARE(s.description, u"测试话筒"_s);
}

void TestLiveVoice::toneReachesTheSinkWhileLiveAndNothingAfter()
{
    ToneMicrophone mic(m_dir.path());
    QVERIFY(mic.ok());
    auto listener = sinkListener();
    QVERIFY(listener);
    QTest::qWait(300);
    QVERIFY2(listener->level() < 0.01f, "the sink is not silent before");
    QString error;
    bool lost = false;
    auto voice = LiveVoice::start(
        mic.name(), {QByteArray(), "nullsink"}, [&lost](const QString&) { lost = true; }, &error);
    QVERIFY2(voice, qPrintable(error));
    QTRY_VERIFY2_WITH_TIMEOUT(voice->level() > 0.3f, "the microphone's level", 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(listener->level() > 0.3f, "the tone at the sink", 5000);
    voice.reset();
    // The level falls off over some 300 ms once the sink is silent.
    QTRY_VERIFY2_WITH_TIMEOUT(listener->level() < 0.01f, "silence at the sink after the end", 3000);
    QTest::qWait(300);
    QVERIFY2(listener->level() < 0.01f, "the sink did not stay silent after the end");
    QVERIFY(!lost);
}

void TestLiveVoice::toneReachesTheFeedsFifoInWholeFrames()
{
    ToneMicrophone mic(m_dir.path());
    QVERIFY(mic.ok());
    const QByteArray path = (m_dir.path() + u"/feed.pcm"_s).toLocal8Bit();
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QString error;
    auto voice = LiveVoice::start(mic.name(), {path, QByteArray()}, {}, &error);
    QVERIFY2(voice, qPrintable(error));
    // Read as the feed does, at the pace of the clock, for half a second.
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000 && got.size() < 48000 * 4 / 2) {
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
        QTest::qWait(10);
    }
    voice.reset();
    ::close(fd);
    QVERIFY2(got.size() >= 48000 * 4 / 2, qPrintable(QString::number(got.size())));
    QCOMPARE(got.size() % 4, 0);
    // Left and right alike in every frame (the tone is the same on both): no half frame.
    const auto* s = reinterpret_cast<const qint16*>(got.constData());
    int peak = 0;
    for (qsizetype i = 0; i + 1 < got.size() / 2; i += 2) {
        QCOMPARE(s[i], s[i + 1]);
        peak = std::max(peak, std::abs(int(s[i])));
    }
    QVERIFY2(peak > 10000, qPrintable(QString::number(peak)));
}

void TestLiveVoice::aMicrophoneThatGoesAwayIsReported()
{
    auto mic = std::make_unique<ToneMicrophone>(m_dir.path(), u"usbmic"_s);
    QVERIFY(mic->ok());
    QString error;
    std::atomic<int> calls{0};
    QString why;
    auto voice = LiveVoice::start(
        mic->name(), {QByteArray(), "nullsink"},
        [&](const QString& w) {
            why = w;
            ++calls;
        },
        &error);
    QVERIFY2(voice, qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(voice->level() > 0.3f, 5000);
    mic->unload();
    QTRY_COMPARE_WITH_TIMEOUT(calls.load(), 1, 5000);
    QCOMPARE(why, u"话筒“usbmic”已断开"_s);
    voice.reset();
    QCOMPARE(calls.load(), 1);
}

void TestLiveVoice::unknownInputIsRefused()
{
    QString error;
    auto voice = LiveVoice::start(u"no-such-microphone"_s, {}, {}, &error);
    QVERIFY(!voice);
    QVERIFY2(error.contains(u"no-such-microphone"_s), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestLiveVoice)
#include "tst_livevoice.moc"
