#include "consoleauth.h"
#include "consolesecrets.h"
#include "consoleviews.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The console's rules that hang on time or on hostile input, on a simulated clock.
class TestConsoleRules final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(ConsoleSecrets::init()); }

    void sessionEndsAfterEightHours()
    {
        qint64 now = 1'000'000;
        ConsoleAuth auth([&now] { return now; });
        QByteArray csrf;
        const QByteArray cookie = auth.createSession(&csrf);
        QVERIFY(auth.session(cookie));
        QCOMPARE(auth.session(cookie)->csrf, csrf);
        now += ConsoleAuth::kSessionMs - 1;
        QVERIFY(auth.session(cookie));
        now += 1;
        QVERIFY(!auth.session(cookie));
        QVERIFY(!auth.session(cookie.left(cookie.size() - 1) + 'x'));
    }

    void failuresRefuseAnAddressForAMinute()
    {
        qint64 now = 0;
        ConsoleAuth auth([&now] { return now; });
        // Four failures spread beyond a minute do not add up.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!auth.noteFailure(u"10.0.0.1"_s));
            now += 20'000;
        }
        QVERIFY(!auth.blocked(u"10.0.0.1"_s));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!auth.noteFailure(u"10.0.0.2"_s));
        QVERIFY(auth.noteFailure(u"10.0.0.2"_s)); // the fifth within the minute
        QVERIFY(auth.blocked(u"10.0.0.2"_s));
        QVERIFY(!auth.blocked(u"10.0.0.3"_s));
        now += ConsoleAuth::kBlockMs - 1;
        QVERIFY(auth.blocked(u"10.0.0.2"_s));
        now += 1;
        QVERIFY(!auth.blocked(u"10.0.0.2"_s));
    }

    void audioByContent_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("kind");
        QTest::newRow("id3") << QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10) << u"mp3"_s;
        QTest::newRow("mpeg frame") << QByteArray("\xFF\xFB\x90\x64", 4) << u"mp3"_s;
        QTest::newRow("bad bit rate") << QByteArray("\xFF\xFB\xF0\x64", 4) << QString();
        QTest::newRow("wav") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << u"wav"_s;
        QTest::newRow("avi in riff") << QByteArray("RIFF\x24\x00\x00\x00"
                                                   "AVI LIST",
                                                   16)
                                     << QString();
        QTest::newRow("flac") << QByteArray("fLaC\x00\x00\x00\x22", 8) << u"flac"_s;
        QTest::newRow("ogg vorbis")
            << QByteArray("OggS\x00\x02" + QByteArray(22, '\0') + "\x01vorbis") << u"ogg"_s;
        QTest::newRow("ogg theora")
            << QByteArray("OggS\x00\x02" + QByteArray(22, '\0') + "\x80theora") << QString();
        QTest::newRow("m4a") << QByteArray("\x00\x00\x00\x20"
                                           "ftypM4A ",
                                           12)
                             << u"m4a"_s;
        QTest::newRow("mp4 video") << QByteArray("\x00\x00\x00\x20"
                                                 "ftypisom",
                                                 12)
                                   << QString();
        QTest::newRow("html named mp3") << QByteArray("<html><body>") << QString();
        QTest::newRow("elf") << QByteArray("\x7F"
                                           "ELF\x02\x01\x01",
                                           7)
                             << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void audioByContent()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, kind);
        QCOMPARE(ConsoleViews::audioKindOf(head), kind);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << u"上课铃.mp3"_s << u"上课铃.mp3"_s;
        QTest::newRow("parent") << u"../../etc/passwd"_s << u"passwd.mp3"_s;
        QTest::newRow("absolute") << u"/etc/cron.d/job.mp3"_s << u"job.mp3"_s;
        QTest::newRow("backslashes") << u"..\\..\\x.mp3"_s << u"x.mp3"_s;
        QTest::newRow("dots only") << u".."_s << u"上传.mp3"_s;
        QTest::newRow("hidden") << u".bashrc"_s << u"bashrc.mp3"_s;
        QTest::newRow("option-like") << u"-rf.mp3"_s << u"rf.mp3"_s;
        QTest::newRow("control") << u"a\nb\x01.mp3"_s << u"a_b_.mp3"_s;
        QTest::newRow("wrong extension") << u"song.exe"_s << u"song.mp3"_s;
        QTest::newRow("long") << QString(300, u'长') + u".mp3"_s << QString(66, u'长') + u".mp3"_s;
    }
    void safeNames()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QCOMPARE(ConsoleViews::safeMediaName(given, u"mp3"_s), stored);
    }

    void formsAsBrowsersSendThem()
    {
        const QMap<QString, QString> f =
            ConsoleViews::parseForm("a=1+2&b=%E4%B8%8A%E8%AF%BE&item=x&item=y&flag&c=%zz");
        QCOMPARE(f.value(u"a"_s), u"1 2"_s);
        QCOMPARE(f.value(u"b"_s), u"上课"_s);
        QCOMPARE(f.value(u"item"_s), u"x\ny"_s);
        QVERIFY(f.contains(u"flag"_s));
    }

    void secretsAreSaltedHashes()
    {
        const QString a = ConsoleSecrets::hash("Kl4ssen-Glocke");
        const QString b = ConsoleSecrets::hash("Kl4ssen-Glocke");
        QVERIFY(a.startsWith(u"$argon2id$"_s));
        QVERIFY(a != b);
        QVERIFY(ConsoleSecrets::verify(a, "Kl4ssen-Glocke"));
        QVERIFY(!ConsoleSecrets::verify(a, "Kl4ssen-glocke"));
        QVERIFY(!ConsoleSecrets::verify(QString(), ""));
    }
};

QTEST_GUILESS_MAIN(TestConsoleRules)
#include "tst_consolerules.moc"
