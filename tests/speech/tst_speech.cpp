#include "builtinsounds.h"
#include "speechengine.h"
#include "speechstream.h"
#include "speechtext.h"
#include "wavdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNotice = u"请各班班主任到会议室开会，请各班班主任到会议室开会，谢谢大家配合。"_s;

// Reads the player's end of a stream to its end (or until `maxBytes`), as the player would.
struct StreamReader
{
    int fd = -1;
    QByteArray bytes;
    qint64 firstAfterMs = -1;

    explicit StreamReader(const QString& url)
    {
        if (url.startsWith(u"fdclose://"))
            fd = url.mid(10).toInt();
    }
    ~StreamReader()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Reads until the end or until `bytes` holds maxBytes; false when nothing came in time.
    bool read(qint64 maxBytes, const QElapsedTimer& since, int timeoutMs = 10000)
    {
        char buf[65536];
        while (bytes.size() < maxBytes) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return true;
            if (firstAfterMs < 0 && bytes.size() + n > 44)
                firstAfterMs = since.elapsed();
            bytes.append(buf, n);
        }
        return true;
    }
    qint64 samples() const { return (bytes.size() - 44) / 2; }
};

QString repeated(const QString& piece, int chars)
{
    QString s;
    while (SpeechText::length(s) < chars)
        s += piece;
    return s.left(chars);
}

} // namespace

class TestSpeech : public QObject
{
    Q_OBJECT
private slots:
    void missingLibraryOrVoiceSaysSo_data();
    void missingLibraryOrVoiceSaysSo();
    void textIsCheckedBeforeSpeaking_data();
    void textIsCheckedBeforeSpeaking();
    void fortyCharactersAreSecondsOfSpeech();
    void streamStartsAtOnceWhateverTheLength();
    void streamHoldsChimeAndRepeats();
    void speechWithoutChimeOpensWithItsFirstSound();
    void endlessStreamEndsAtStop();
    void builtinSoundsShip();
    void savedSpeechStaysInItsFolder();
};

void TestSpeech::missingLibraryOrVoiceSaysSo_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("says");
    QTest::newRow("no library") << u"libespeak-ng-missing.so.9"_s << u"cmn"_s << u"程序库"_s;
    QTest::newRow("no voice") << QString::fromLatin1(SpeechEngine::kLibrary) << u"xx-none"_s
                              << u"普通话语音"_s;
}

void TestSpeech::missingLibraryOrVoiceSaysSo()
{
    QFETCH(QString, library);
    QFETCH(QString, voice);
    QFETCH(QString, says);
    SpeechEngine::overrideForTests(library, voice);
    QString error;
    QVERIFY(!SpeechEngine::ensureReady(&error));
    QVERIFY2(error.contains(says) && error.contains(u"espeak-ng"), qPrintable(error));
    QVERIFY(!SpeechStream::start(SpeechStream::Plan::speech(u"你好"_s, false), &error));
    SpeechEngine::overrideForTests(QString::fromLatin1(SpeechEngine::kLibrary),
                                   QString::fromLatin1(SpeechEngine::kVoice));
    QVERIFY2(SpeechEngine::ensureReady(&error), qPrintable(error));
}

void TestSpeech::textIsCheckedBeforeSpeaking_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("spoken"); // empty: refused
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("skipped");
    QTest::newRow("empty") << QString() << QString() << u"请输入"_s << 0;
    QTest::newRow("blanks") << u" \n\t　"_s << QString() << u"请输入"_s << 0;
    QTest::newRow("2001 characters")
        << repeated(u"开会"_s, 2001) << QString() << u"最多 2000 个字，现在是 2001 个字"_s << 0;
    QTest::newRow("2000 characters")
        << repeated(u"开会"_s, 2000) << repeated(u"开会"_s, 2000) << QString() << 0;
    QTest::newRow("characters outside the basic plane count once")
        << u"𠀀"_s.repeated(2001) << QString() << u"现在是 2001 个字"_s << 0;
    QTest::newRow("emoji and symbols left out")
        << u"火警😀演练🔥，请★撤离"_s << u"火警演练，请撤离"_s << QString() << 3;
    QTest::newRow("controls and private use left out")
        << u"开\u0007会\uE000了\u200B"_s << u"开会了"_s << QString() << 3;
    QTest::newRow("line breaks become pauses")
        << u"第一行\n\n第二行\n"_s << u"第一行，第二行"_s << QString() << 0;
    QTest::newRow("digits, Latin and money stay")
        << u"3楼 A班，50元"_s << u"3楼 A班，50元"_s << QString() << 0;
    QTest::newRow("nothing sayable") << u"😀🔥"_s << QString() << u"没有能读出来"_s << 2;
}

void TestSpeech::textIsCheckedBeforeSpeaking()
{
    QFETCH(QString, typed);
    QFETCH(QString, spoken);
    QFETCH(QString, says);
    QFETCH(int, skipped);
    const SpeechText t = SpeechText::prepare(typed);
    QCOMPARE(t.spoken, spoken);
    QCOMPARE(t.ok(), !spoken.isEmpty());
    QVERIFY2(t.error.contains(says), qPrintable(t.error));
    if (t.ok() || skipped)
        QCOMPARE(t.skipped, skipped);
}

void TestSpeech::fortyCharactersAreSecondsOfSpeech()
{
    QCOMPARE(SpeechText::length(kNotice), 33);
    const QString text = kNotice + u"七点整。"_s + u"谢谢"_s + u"大"_s;
    QCOMPARE(SpeechText::length(text), 40);
    QString error;
    const double secs = SpeechEngine::durationSecs(SpeechText::prepare(text).spoken, &error);
    QVERIFY2(secs > 0, qPrintable(error));
    // Several seconds of speech, not a click (about six syllables a second).
    QVERIFY2(secs >= 4.0 && secs <= 20.0, qPrintable(QString::number(secs)));
    // And the length counts the characters said, not those left out.
    const double withEmoji =
        SpeechEngine::durationSecs(SpeechText::prepare(text + u"😀😀😀"_s).spoken, &error);
    QVERIFY(qAbs(withEmoji - secs) < 0.1);
}

void TestSpeech::streamStartsAtOnceWhateverTheLength()
{
    // The first 0.2 s of speech of a 2,000-character text comes as soon as that of a short one:
    // long before the whole text could have been made (about a second here).
    qint64 firstMs[2] = {};
    const QString texts[2] = {u"请注意"_s, repeated(kNotice, SpeechText::kMaxChars)};
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer since;
        since.start();
        QString error;
        auto stream = SpeechStream::start(SpeechStream::Plan::speech(texts[i], false), &error);
        QVERIFY2(stream, qPrintable(error));
        StreamReader reader(stream->url());
        QVERIFY(reader.read(44 + SpeechEngine::kSampleRate * 2 / 5, since));
        firstMs[i] = reader.firstAfterMs;
        QVERIFY2(reader.bytes.startsWith("RIFF"), reader.bytes.left(16).toHex().constData());
    }
    QElapsedTimer whole;
    whole.start();
    QString error;
    const double longSecs = SpeechEngine::durationSecs(texts[1], &error);
    const qint64 wholeMs = whole.elapsed();
    QVERIFY(longSecs > 300);
    qInfo("first speech: short text %lld ms, 2000 characters %lld ms; making all of it %lld ms",
          firstMs[0], firstMs[1], wholeMs);
    QVERIFY2(firstMs[1] < wholeMs / 2 + 50, "the long text was made whole before it was sent");
}

void TestSpeech::streamHoldsChimeAndRepeats()
{
    const QString text = u"请注意，火警演练开始"_s;
    QString error;
    const double secs = SpeechEngine::durationSecs(text, &error);
    QVERIFY(secs > 1);
    const qint64 speech = qRound64(secs * SpeechEngine::kSampleRate);
    const qint64 chime = BuiltinSounds::chime().size();
    const qint64 pause = SpeechEngine::kSampleRate / 2;
    QElapsedTimer since;
    since.start();
    auto stream = SpeechStream::start(SpeechStream::Plan::speech(text, true, 2, 500), &error);
    QVERIFY(stream);
    StreamReader reader(stream->url());
    QVERIFY(reader.read(1LL << 30, since));
    // The voice varies by some milliseconds from one making to the next.
    const qint64 expected = chime + 2 * speech + pause;
    QVERIFY2(qAbs(reader.samples() - expected) < SpeechEngine::kSampleRate / 10,
             qPrintable(u"%1 samples, not %2"_s.arg(reader.samples()).arg(expected)));
    // The stream is the file the player would have read: the chime, then speech.
    const QList<qint16> got = WavData::readMono(
        WavData::file(WavData::readMono(
                          WavData::header(SpeechEngine::kSampleRate, 1, reader.bytes.size() - 44) +
                              reader.bytes.mid(44),
                          SpeechEngine::kSampleRate),
                      SpeechEngine::kSampleRate),
        SpeechEngine::kSampleRate);
    QCOMPARE(got.mid(0, chime), BuiltinSounds::chime());
}

void TestSpeech::speechWithoutChimeOpensWithItsFirstSound()
{
    // The voice makes some 50 ms of silence before a text: the stream starts at the sound.
    const QString text = u"请立即撤离"_s;
    QString error;
    qint64 made = -1;
    qint64 all = 0;
    const SpeechEngine::Sink firstSound = [&made, &all](const qint16* s, int count) {
        for (int i = 0; i < count; ++i, ++all)
            if (made < 0 && std::abs(int(s[i])) >= 300)
                made = all;
        return true;
    };
    QVERIFY2(SpeechEngine::speak(text, firstSound, &error), qPrintable(error));
    QVERIFY2(made > SpeechEngine::kSampleRate / 50, "the voice no longer opens with silence");
    QElapsedTimer since;
    since.start();
    auto stream = SpeechStream::start(SpeechStream::Plan::speech(text, false, 2, 500), &error);
    QVERIFY2(stream, qPrintable(error));
    StreamReader reader(stream->url());
    QVERIFY(reader.read(1LL << 30, since));
    const QList<qint16> got =
        WavData::readMono(WavData::header(SpeechEngine::kSampleRate, 1, reader.bytes.size() - 44) +
                              reader.bytes.mid(44),
                          SpeechEngine::kSampleRate);
    qsizetype first = 0;
    while (first < got.size() && std::abs(int(got[first])) < 300)
        ++first;
    qInfo("the voice's first sound: %lld ms into its speech, %lld ms into the stream",
          made * 1000 / SpeechEngine::kSampleRate,
          qint64(first) * 1000 / SpeechEngine::kSampleRate);
    QVERIFY2(first <= SpeechEngine::kSampleRate / 100, qPrintable(QString::number(first)));
    // Nothing else is cut: the rest of it, the pause, and the second time whole.
    const qint64 expected = (all - made + first) + SpeechEngine::kSampleRate / 2 + all;
    QVERIFY2(std::abs(got.size() - expected) < SpeechEngine::kSampleRate / 10,
             qPrintable(u"%1 samples, not %2"_s.arg(got.size()).arg(expected)));
}

void TestSpeech::endlessStreamEndsAtStop()
{
    QString error;
    auto stream = SpeechStream::start(
        SpeechStream::Plan::ofSound(BuiltinSounds::alarm(), false, 0, 0), &error);
    QVERIFY(stream);
    StreamReader reader(stream->url());
    QElapsedTimer since;
    since.start();
    // Ten periods of the alarm and it goes on.
    const qint64 ten = 44 + 10LL * BuiltinSounds::alarm().size() * 2;
    QVERIFY(reader.read(ten, since));
    QCOMPARE(reader.bytes.size() >= ten, true);
    stream->stop();
    // What was in flight drains, then the end comes.
    QVERIFY(reader.read(1LL << 30, since, 5000));
    QVERIFY(stream->writtenSecs() >= 20.0);
    stream.reset();
}

void TestSpeech::builtinSoundsShip()
{
    const QList<qint16>& chime = BuiltinSounds::chime();
    const QList<qint16>& alarm = BuiltinSounds::alarm();
    QVERIFY(chime.size() > SpeechEngine::kSampleRate &&
            chime.size() < 3 * SpeechEngine::kSampleRate);
    QCOMPARE(alarm.size(), 2 * SpeechEngine::kSampleRate);
    const auto peak = [](const QList<qint16>& s) {
        int p = 0;
        for (qint16 v : s)
            p = qMax(p, qAbs(int(v)));
        return p;
    };
    QVERIFY(peak(chime) > 8000);
    QVERIFY(peak(alarm) > 16000);
    // The alarm follows itself without a click: from its last sample to its first is no larger
    // a step than those inside it.
    int step = 0;
    for (qsizetype i = 1; i < alarm.size(); ++i)
        step = qMax(step, qAbs(alarm[i] - alarm[i - 1]));
    QVERIFY(qAbs(alarm.first() - alarm.last()) <= step);
}

void TestSpeech::savedSpeechStaysInItsFolder()
{
    QTemporaryDir dir;
    const QString name =
        WavData::fileNameFor(u"../../etc/passwd 请到/会议室"_s, u"2026-12-25 13:05:00"_s);
    QCOMPARE(name, u"etcpasswd请到会议室-20261225130500.wav"_s);
    QList<qint16> samples;
    QString error;
    QVERIFY(SpeechEngine::speak(
        u"请到会议室"_s,
        [&](const qint16* s, int n) {
            samples.append(QList<qint16>(s, s + n));
            return true;
        },
        &error));
    const QString path =
        WavData::save(dir.path(), name, samples, SpeechEngine::kSampleRate, &error);
    QCOMPARE(path, dir.path() + u"/广播录音/"_s + name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(WavData::readMono(f.readAll(), SpeechEngine::kSampleRate), samples);
    QVERIFY(WavData::save(dir.path(), u"../x.wav"_s, samples, 22050, &error).isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
