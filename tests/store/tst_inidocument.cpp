#include "ini/inidocument.h"
#include "ini/inisyntax.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

template <qsizetype N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1); // keeps embedded NUL bytes
}

} // namespace

class TestIniDocument final : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeTheProfileFunctions_data();
    void readsLikeTheProfileFunctions();
    void listsSectionsInFileOrder();
    void readsIntegersByLeadingDigits_data();
    void readsIntegersByLeadingDigits();
    void boundsNumberedCounts_data();
    void boundsNumberedCounts();
    void writesInPlace_data();
    void writesInPlace();
    void keepsUtfFilesInTheirEncoding();
    void storesCharactersOutsideGbk();
};

void TestIniDocument::readsLikeTheProfileFunctions_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* name, const QByteArray& file, const QString& section,
                        const QString& key, bool present, const QString& expected = {}) {
        QTest::newRow(name) << file << section << key << present << expected;
    };
    row("crlf", bytes("[S]\r\nK=v\r\n"), u"S"_s, u"K"_s, true, u"v"_s);
    row("lf, no last newline", bytes("[S]\nK=v"), u"S"_s, u"K"_s, true, u"v"_s);
    row("cr only", bytes("[S]\rA=1\rK=v\r"), u"S"_s, u"K"_s, true, u"v"_s);
    row("cr cr lf", bytes("[S]\r\r\nK=v\r\r\n"), u"S"_s, u"K"_s, true, u"v"_s);
    row("trailing 0x1A", bytes("[S]\r\nK=v\r\n\x1a"), u"S"_s, u"K"_s, true, u"v"_s);
    row("nul ends the value", raw("[S]\nK=ab\0cd\nL=x\n"), u"S"_s, u"K"_s, true, u"ab"_s);
    row("after a nul", raw("[S]\nK=ab\0cd\nL=x\n"), u"S"_s, u"L"_s, true, u"x"_s);
    row("padded header", bytes("   [  Padded  ]   \nK=v"), u"Padded"_s, u"K"_s, true, u"v"_s);
    row("header with note", bytes("[D] ; note\nK=v"), u"D"_s, u"K"_s, true, u"v"_s);
    row("no closing bracket", bytes("[A]\n[Bad\nK=2"), u"A"_s, u"K"_s, true, u"2"_s);
    row("inner spaces stay", bytes("[S]\n\t Key 5 \x0b=  Val ue 5 \t"), u"S"_s, u"Key 5"_s, true,
        u"Val ue 5"_s);
    row("ideographic space", bytes("[S]\nK=\xa1\xa1v\xa1\xa1"), u"S"_s, u"K"_s, true,
        u"\u3000v\u3000"_s);
    row("first equals sign", bytes("[S]\nKey11=a = b"), u"S"_s, u"Key11"_s, true, u"a = b"_s);
    row("no inline comment", bytes("[S]\nK=value ; x"), u"S"_s, u"K"_s, true, u"value ; x"_s);
    row("comment line", bytes("[S]\n ;K=v"), u"S"_s, u"K"_s, false);
    row("commented header", bytes("[S]\n;[E]\nK=v"), u"S"_s, u"K"_s, true, u"v"_s);
    row("hash is a key", bytes("[S]\n#K=v"), u"S"_s, u"#K"_s, true, u"v"_s);
    row("slashes are a key", bytes("[S]\n//K=v"), u"S"_s, u"//K"_s, true, u"v"_s);
    row("line without equals", bytes("[S]\nNoEquals"), u"S"_s, u"NoEquals"_s, false);
    row("ascii case", bytes("[FileInfo0]\nName=x"), u"FILEINFO0"_s, u"name"_s, true, u"x"_s);
    row("gbk trail letter kept", bytes("[S]\n\x81\x41=v"), u"S"_s, u"\u4e64"_s, false);
    row("gbk trail letter match", bytes("[S]\n\x81\x41=v"), u"s"_s, u"\u4e04"_s, true, u"v"_s);
    row("gbk trail bracket", bytes("[\x81\x5d]\nK=v"), u"\u4e5a"_s, u"K"_s, true, u"v"_s);
    row("gbk trail bracket only", bytes("[A]\n[\x81\x5d\nK=v"), u"A"_s, u"K"_s, true, u"v"_s);
    row("caller names trimmed", bytes("[S]\nK=v"), u"  S\t"_s, u" K "_s, true, u"v"_s);
    row("first key wins", bytes("[S]\nK=1\nk=2"), u"S"_s, u"K"_s, true, u"1"_s);
    row("first section only", bytes("[S]\nA=1\n[s]\nB=2"), u"S"_s, u"B"_s, false);
    row("double quotes", bytes("[S]\nK=\"double\""), u"S"_s, u"K"_s, true, u"double"_s);
    row("single quotes", bytes("[S]\nK='single'"), u"S"_s, u"K"_s, true, u"single"_s);
    row("empty quotes", bytes("[S]\nK=\"\""), u"S"_s, u"K"_s, true, QString());
    row("spaced quotes", bytes("[S]\nK=\" spaced \""), u"S"_s, u"K"_s, true, u" spaced "_s);
    row("inner quote", bytes("[S]\nK=\"a\"b\""), u"S"_s, u"K"_s, true, u"a\"b"_s);
    row("mixed quotes", bytes("[S]\nK=\"a'"), u"S"_s, u"K"_s, true, u"\"a'"_s);
    row("lone quote", bytes("[S]\nK=\""), u"S"_s, u"K"_s, true, u"\""_s);
    row("empty value", bytes("[S]\nK=   "), u"S"_s, u"K"_s, true, QString());
    row("missing key", bytes("[S]\nK=v"), u"S"_s, u"X"_s, false);
    row("missing section", bytes("[S]\nK=v"), u"T"_s, u"K"_s, false);
    row("key before any section", bytes("K=v\n[S]\n"), u"S"_s, u"K"_s, false);
    row("gbk text", bytes("[\xb8\xe8\xc7\xfa]\r\nName=\xd4\xe7\xb2\xd9\r\n"), u"歌曲"_s, u"Name"_s,
        true, u"早操"_s);
    row("utf-8 bom", bytes("\xef\xbb\xbf[\xe6\xad\x8c]\r\nK=\xe6\x97\xa9"), u"歌"_s, u"K"_s, true,
        u"早"_s);
    row("utf-16le", raw("\xff\xfe[\0S\0]\0\r\0\n\0K\0=\0\xe9\x65\r\0\n\0"), u"S"_s, u"K"_s, true,
        u"早"_s);
    row("bad bytes decode", bytes("[S]\nK=a\xffz\x81"), u"S"_s, u"K"_s, true, u"a\ufffdz\ufffd"_s);
}

void TestIniDocument::readsLikeTheProfileFunctions()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, expected);
    const IniDocument doc = IniDocument::fromBytes(file);
    const std::optional<QString> value = doc.value(section, key);
    QCOMPARE(value.has_value(), present);
    if (present)
        QCOMPARE(*value, expected);
    QCOMPARE(doc.text(section, key, u"default"_s), present ? expected : u"default"_s);
}

void TestIniDocument::listsSectionsInFileOrder()
{
    const IniDocument doc =
        IniDocument::fromBytes(bytes("x=1\n[B]\n;[C]\n[A]\n[b]\n  [ \xd4\xe7 ]\n[Bad\n[]\n"));
    QCOMPARE(doc.sectionNames(), (QStringList{u"B"_s, u"A"_s, u"b"_s, u"\u65e9"_s, QString()}));
    QCOMPARE(doc.findSection(u"b"), 0);
    QCOMPARE(doc.firstSectionLike(2), 0);
}

void TestIniDocument::readsIntegersByLeadingDigits_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("digits then text") << bytes("42abc") << 42u;
    QTest::newRow("no digits") << bytes("abc") << 0u;
    QTest::newRow("plus") << bytes("+7") << 7u;
    QTest::newRow("decimal point") << bytes("1.5") << 1u;
    QTest::newRow("inner space") << bytes("12 34") << 12u;
    QTest::newRow("leading zero") << bytes("010") << 10u;
    QTest::newRow("negative") << bytes("-5") << 4294967291u;
    QTest::newRow("empty") << bytes("") << 99u;
}

void TestIniDocument::readsIntegersByLeadingDigits()
{
    QFETCH(QByteArray, value);
    QFETCH(quint32, expected);
    const IniDocument doc = IniDocument::fromBytes("[S]\nK=" + value + '\n');
    QCOMPARE(doc.intValue(u"S", u"K", 99), expected);
    QCOMPARE(doc.intValue(u"S", u"Missing", 99), 99u);
}

void TestIniDocument::boundsNumberedCounts_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<QStringList>("expected");
    const QByteArray three = "P0=a\nP1=b\nP2=c\n";
    QTest::newRow("count authoritative") << three << 2u << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("missing key reads empty")
        << bytes("P0=a\nP2=c\n") << 4u << QStringList{u"a"_s, QString(), u"c"_s, QString()};
    QTest::newRow("negative count") << three << 4294967295u << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("absurd count, far index")
        << bytes("P0=a\nP4000000000=z\nP01=x\n") << 4000000001u << QStringList{u"a"_s};
    QTest::newRow("first key of an index wins")
        << bytes("P0=a\np0=b\n") << 1u << QStringList{u"a"_s};
    QTest::newRow("zero") << three << 0u << QStringList{};
}

void TestIniDocument::boundsNumberedCounts()
{
    QFETCH(QByteArray, keys);
    QFETCH(quint32, count);
    QFETCH(QStringList, expected);
    const IniDocument doc = IniDocument::fromBytes("[L]\n" + keys);
    QCOMPARE(doc.numberedValues(u"L", u"P", count), expected);
}

void TestIniDocument::writesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const auto row = [](const char* name, const QByteArray& before, const QString& section,
                        const QString& key, const QString& value, const QByteArray& after) {
        QTest::newRow(name) << before << section << key << value << after;
    };
    row("new file", {}, u"歌曲"_s, u"Name"_s, u"早操"_s,
        bytes("[\xb8\xe8\xc7\xfa]\r\nName=\xd4\xe7\xb2\xd9\r\n"));
    row("new key at section end", bytes("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"), u"A"_s, u"z"_s, u"3"_s,
        bytes("[A]\r\nx=1\r\n\r\nz=3\r\n[B]\r\ny=2\r\n"));
    row("new key after unterminated line", bytes("[A]\nx=1"), u"A"_s, u"y"_s, u"2"_s,
        bytes("[A]\nx=1\r\ny=2\r\n"));
    row("new section at end", bytes("[A]\nx=1"), u"B"_s, u"y"_s, u"2"_s,
        bytes("[A]\nx=1\r\n[B]\r\ny=2\r\n"));
    row("replace keeps spelling and line end", bytes("; c\n[A]\n  KEY = old  \n\n; d\n"), u"a"_s,
        u"key"_s, u"new"_s, bytes("; c\n[A]\nKEY=new\n\n; d\n"));
    row("equal value keeps bytes", bytes("[A]\r\n  K =  v \r\n"), u"A"_s, u"K"_s, u"v"_s,
        bytes("[A]\r\n  K =  v \r\n"));
    row("empty value", bytes("[A]\r\nK=v\r\n"), u"A"_s, u"K"_s, QString(), bytes("[A]\r\nK=\r\n"));
    row("leading blanks dropped", {}, u"A"_s, u"K"_s, u"  v "_s, bytes("[A]\r\nK=v \r\n"));
    row("only blanks", {}, u"A"_s, u"K"_s, u" \t "_s, bytes("[A]\r\nK=\r\n"));
    row("line breaks neutralised", {}, u"A"_s, u"K"_s, u"a\r\nb"_s, bytes("[A]\r\nK=a  b\r\n"));
    row("duplicate sections write first", bytes("[A]\nx=1\n[a]\ny=2\n"), u"A"_s, u"y"_s, u"3"_s,
        bytes("[A]\nx=1\ny=3\r\n[a]\ny=2\n"));
    row("utf-8 bom kept", bytes("\xef\xbb\xbf[A]\n"), u"A"_s, u"K"_s, u"早"_s,
        bytes("\xef\xbb\xbf[A]\nK=\xe6\x97\xa9\r\n"));
}

void TestIniDocument::writesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    IniDocument doc = IniDocument::fromBytes(before);
    doc.setValue(section, key, value);
    QCOMPARE(doc.toBytes(), after);
    QCOMPARE(IniDocument::fromBytes(doc.toBytes()).text(section, key),
             IniSyntax::trimmedText(value).toString().replace(u'\r', u' ').replace(u'\n', u' '));
}

void TestIniDocument::keepsUtfFilesInTheirEncoding()
{
    IniDocument doc = IniDocument::fromBytes(raw("\xff\xfe[\0S\0]\0\r\0\n\0"));
    doc.setValue(u"S", u"K", u"早");
    QCOMPARE(doc.toBytes(), raw("\xff\xfe[\0S\0]\0\r\0\n\0K\0=\0\xe9\x65\r\0\n\0"));
    QCOMPARE(IniDocument::fromBytes(doc.toBytes()).encoding(), IniEncoding::Utf16Le);
}

void TestIniDocument::storesCharactersOutsideGbk()
{
    IniDocument doc;
    doc.setValue(u"S", u"K", u"€😀");
    const QByteArray written = doc.toBytes();
    QVERIFY(!written.contains('?'));
    QCOMPARE(IniDocument::fromBytes(written).text(u"S", u"K"), u"€😀"_s);
}

QTEST_APPLESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
