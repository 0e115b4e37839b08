#include "hostilefiles.h"

#include "ini/textcodec.h"

#include <QFile>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kHuge = 50 * 1024 * 1024;
constexpr int kSections = 100000;

const QString kTaskText =
    u"[FileInfo0]\r\nName=早操\r\nTime=08:00:00\r\nDuration=08:15:00\r\nType=60000\r\n"
    u"Device=周一周二周三周四周五\r\nRecurrence=顺序播放\r\nNotes=\r\n"
    u"[FileInfo1]\r\nName=午休铃\r\nTime=12:00:00\r\nDuration=12:05:00\r\nType=30000\r\n"
    u"Device=每天\r\nRecurrence=循环播放\r\nNotes=\r\n"
    u"[FileInfo2]\r\nName=眼保健操音乐\r\nTime=2025-05-01 10:00:00\r\n"
    u"Duration=2025-05-01 10:05:00\r\nType=65535\r\nDevice=指定的一天\r\n"
    u"Recurrence=随机播放\r\nNotes=\r\n"_s;
const QString kPlaylistText = u"[歌曲]\r\n歌曲名称0=/srv/铃声/起床号.mp3\r\n"
                              u"歌曲名称1=http://127.0.0.1:9/广播.mp3\r\n"
                              u"[多媒体文件数量]\r\n数量=2\r\n"_s;
const QString kHolidayText = u"[Holiday]\r\nDate0=2025-01-01\r\nDate1=2025-10-01\r\n"
                             u"[The number of date]\r\nquantity=2\r\n"_s;
const QString kOptionText = u"[复选控制]\r\n是否播放时全屏=0\r\n是否循环=1\r\n"
                            u"是否使用设定的音量=1\r\n是否执行关机时间=1\r\n周一=0\r\n周六=1\r\n"
                            u"周日=1\r\n"_s;
const QString kShutdownText = u"[定时器时间设置]\r\n关机时间=22:30:00\r\n"_s;

struct DataFileText
{
    QString name;
    QString text;
};

QList<DataFileText> wellFormed()
{
    return {{u"song.ini"_s, kTaskText},
            {HostileFiles::kFirstTask.toString() + u".ini"_s, kPlaylistText},
            {u"date.ini"_s, kHolidayText},
            {u"复选控制.ini"_s, kOptionText},
            {u"定时器时间设置.ini"_s, kShutdownText}};
}

QByteArray gbk(const QString& text)
{
    return encodeIniText(text, IniEncoding::Gbk);
}

// Cut inside the last Chinese character, as a write stopped half way does: the lead byte
// stays, its trail byte and everything after it are gone.
QByteArray truncated(const QString& text)
{
    const QByteArray bytes = gbk(text);
    qsizetype trail = bytes.size() - 1;
    while (trail > 0 && static_cast<unsigned char>(bytes[trail]) < 0x80)
        --trail;
    return bytes.left(trail);
}

QByteArray binary(quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(rng.bounded(256));
    // Brackets, '=' and line ends now and then, so the parser meets half-sections too.
    for (qsizetype i = 0; i < bytes.size(); i += 1 + rng.bounded(40))
        bytes[i] = "[]=\r\n\0\x1a;"[rng.bounded(8)];
    return bytes;
}

// The well-formed file, then junk keys up to 50 MB, then one line of 4 MB.
QByteArray huge(const QString& text)
{
    QByteArray bytes = gbk(text);
    bytes.reserve(kHuge + 64);
    bytes += "[杂项]\r\n";
    for (int i = 0; bytes.size() < kHuge - 4 * 1024 * 1024; ++i)
        bytes += gbk(u"备注%1=这一行只是为了让文件变得很大而已,没有别的意思。\r\n"_s.arg(i));
    bytes += "Long=" + QByteArray(kHuge - bytes.size() - 2, 'x') + "\r\n";
    return bytes;
}

// 100,000 sections: for the task file every one a task, for the others junk sections
// ahead of the real ones.
QByteArray sections(const DataFileText& file)
{
    QByteArray bytes;
    if (file.name == u"song.ini") {
        bytes.reserve(kSections * 110);
        for (int i = 0; i < kSections; ++i)
            bytes +=
                "[FileInfo" + QByteArray::number(i) + "]\r\nName=task" + QByteArray::number(i) +
                "\r\nTime=08:00:00\r\nDuration=08:01:00\r\nType=100\r\nDevice=" + gbk(u"每天"_s) +
                "\r\nRecurrence=" + gbk(u"顺序播放"_s) + "\r\nNotes=\r\n";
        return bytes;
    }
    bytes.reserve(kSections * 20);
    for (int i = 0; i < kSections - 2; ++i)
        bytes += "[S" + QByteArray::number(i) + "]\r\nk=v\r\n";
    return bytes + gbk(file.text);
}

} // namespace

namespace HostileFiles {

QStringList kinds()
{
    return {u"truncated"_s, u"binary"_s, u"huge"_s, u"utf8"_s, u"sections"_s};
}

int wholeTasks(const QString& kind)
{
    if (kind == u"truncated")
        return 2;
    if (kind == u"sections")
        return kSections;
    if (kind == u"huge")
        return 3;
    return 0;
}

bool makeDirectory(const QString& dir, const QString& kind)
{
    quint32 seed = 7;
    for (const DataFileText& file : wellFormed()) {
        QByteArray bytes;
        if (kind == u"truncated")
            bytes = truncated(file.text);
        else if (kind == u"binary")
            bytes = binary(++seed);
        else if (kind == u"huge")
            bytes = huge(file.text);
        else if (kind == u"utf8")
            bytes = file.text.toUtf8();
        else if (kind == u"sections")
            bytes = sections(file);
        else
            return false;
        QFile out(dir + u'/' + file.name);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace HostileFiles
