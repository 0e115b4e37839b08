#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A school office's whole calendar as Outlook exports it: meetings in Windows' time zone,
// with descriptions, HTML copies, attendees and reminders, some repeating weekly, and the
// holidays of 2026 that Outlook's holiday list added among them (CATEGORIES:节假日, a make-up
// day named "劳动节(班)", make-up days entered as working hours). Meetings are added until
// the file holds at least `minBytes`. Shared by the import test and its benchmark.
namespace OfficeCalendar {

inline QStringList holidays()
{
    return QStringLiteral("2026-05-01 2026-05-02 2026-05-03 2026-05-04 2026-05-05 2026-10-01 "
                          "2026-10-02 2026-10-03 2026-10-04 2026-10-05 2026-10-06 2026-10-07")
        .split(u' ');
}

inline QStringList workdays()
{
    return QStringLiteral("2026-05-09 2026-09-20 2026-10-10").split(u' ');
}

inline QByteArray make(qsizetype minBytes, int* meetings = nullptr)
{
    QByteArray out = "BEGIN:VCALENDAR\r\n"
                     "PRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\r\n"
                     "VERSION:2.0\r\nMETHOD:PUBLISH\r\n"
                     "X-WR-CALNAME:教务处\r\nX-PRIMARY-CALENDAR:TRUE\r\n"
                     "BEGIN:VTIMEZONE\r\nTZID:China Standard Time\r\nBEGIN:STANDARD\r\n"
                     "DTSTART:16010101T000000\r\nTZOFFSETFROM:+0800\r\nTZOFFSETTO:+0800\r\n"
                     "END:STANDARD\r\nEND:VTIMEZONE\r\n";
    out.reserve(minBytes + 4096);
    const auto holiday = [&out](const char* summary, const char* start, const char* end,
                                const char* busy) {
        out += QByteArray("BEGIN:VEVENT\r\nCATEGORIES:节假日\r\nCLASS:PUBLIC\r\n"
                          "DTEND;VALUE=DATE:") +
               end + "\r\nDTSTAMP:20260105T010000Z\r\nDTSTART;VALUE=DATE:" + start +
               "\r\nSUMMARY;LANGUAGE=zh-cn:" + summary + "\r\nTRANSP:TRANSPARENT\r\nUID:h" + start +
               "\r\nX-MICROSOFT-CDO-BUSYSTATUS:" + busy +
               "\r\nX-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\nEND:VEVENT\r\n";
    };
    const char* const names[] = {"教研组会议",   "年级组长例会",       "行政办公会",
                                 "班主任工作会", "期中考试质量分析会", "校本课程研讨",
                                 "安全工作例会"};
    const char* const rooms[] = {"行政楼三楼会议室", "图书馆报告厅", "实验楼201"};
    int n = 0;
    while (out.size() < minBytes) {
        if (n == 3000) {
            holiday("劳动节", "20260501", "20260506", "OOF");
            holiday("劳动节(班)", "20260509", "20260510", "BUSY");
            holiday("国庆节", "20261001", "20261008", "OOF");
            out += "BEGIN:VEVENT\r\nDTSTART;TZID=\"China Standard Time\":20260920T074000\r\n"
                   "DTEND;TZID=\"China Standard Time\":20260920T171000\r\n"
                   "SUMMARY;LANGUAGE=zh-cn:补班（国庆节）\r\nUID:w1\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nDTSTART;TZID=\"China Standard Time\":20261010T074000\r\n"
                   "DTEND;TZID=\"China Standard Time\":20261010T171000\r\n"
                   "SUMMARY;LANGUAGE=zh-cn:补班（国庆节）\r\nUID:w2\r\nEND:VEVENT\r\n";
        }
        const int day = n % 300;
        const QByteArray date =
            QByteArray::number(2020 + n / 2000) +
            QByteArray::number(101 + day / 28 % 12 * 100 + day % 28).rightJustified(4, '0');
        const QByteArray hour = QByteArray::number(8 + n % 9).rightJustified(2, '0');
        const QByteArray name = names[n % 7];
        const QByteArray room = rooms[n % 3];
        const QByteArray uid = "040000008200E00074C5B7101A82E00800000000" +
                               QByteArray::number(0x10000000 + n, 16).toUpper();
        out += "BEGIN:VEVENT\r\nCLASS:PUBLIC\r\nCREATED:20250901T010203Z\r\n"
               "DESCRIPTION:会议议程：一、传达上级文件精神；二、总结上阶段工作；三、布置下\r\n"
               " 阶段任务。\\n会议室：" +
               room + "\\n联系人：教务处 王老师\\n\r\n";
        out += "DTEND;TZID=\"China Standard Time\":" + date + "T" + hour + "4500\r\n" +
               "DTSTAMP:20260105T010000Z\r\nDTSTART;TZID=\"China Standard Time\":" + date + "T" +
               hour + "0000\r\nLAST-MODIFIED:20250901T010203Z\r\nLOCATION:" + room +
               "\r\nPRIORITY:5\r\n";
        if (n % 10 == 0)
            out += "RRULE:FREQ=WEEKLY;COUNT=16;BYDAY=TU\r\n";
        out += "ORGANIZER;CN=\"教务处\":mailto:jwc@example.edu.cn\r\n"
               "ATTENDEE;CN=\"张老师\";RSVP=TRUE:mailto:zhang@example.edu.cn\r\n"
               "SEQUENCE:0\r\nSUMMARY;LANGUAGE=zh-cn:" +
               name + " 第" + QByteArray::number(n + 1) + "次\r\nTRANSP:OPAQUE\r\nUID:" + uid +
               "\r\nX-ALT-DESC;FMTTYPE=text/html:<html><body><p>会议室：" + room +
               "</p></body></html>\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
               "X-MICROSOFT-CDO-IMPORTANCE:1\r\nX-MICROSOFT-DISALLOW-COUNTER:FALSE\r\n"
               "X-MS-OLK-AUTOFILLLOCATION:FALSE\r\nX-MS-OLK-CONFTYPE:0\r\n"
               "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
               "END:VALARM\r\nEND:VEVENT\r\n";
        ++n;
    }
    out += "END:VCALENDAR\r\n";
    if (meetings)
        *meetings = n;
    return out;
}

} // namespace OfficeCalendar
