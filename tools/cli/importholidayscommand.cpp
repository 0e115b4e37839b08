#include "importholidayscommand.h"

#include "datadir.h"
#include "holidays.h"
#include "holidaytable.h"
#include "icalimport.h"
#include "ini/savefailure.h"
#include "workdays.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto kUsage = "用法 usage: tavolet-cli import-holidays FILE [--data DIR] [--dry-run]";

void print(std::FILE* to, const QString& text)
{
    std::fputs(QString(text + u'\n').toUtf8().constData(), to);
}

int badArguments(const QString& message)
{
    print(stderr,
          u"tavolet-cli import-holidays: "_s + message + u"\n"_s + QString::fromUtf8(kUsage));
    return 2;
}

// Each line of the preview with its English beside it, so that a script's log reads either way.
QStringList previewLines(const QString& file, const CalendarImport& d, const CalendarChanges& c)
{
    QStringList lines{u"文件 file: "_s + QFileInfo(file).fileName()};
    if (d.readAsGb18030)
        lines << u"编码 encoding: GB18030 (GBK), 不是 UTF-8 not UTF-8"_s;
    lines << u"节假日 holidays: %1 (新增 new %2)"_s.arg(d.holidays.size()).arg(c.newHolidays.size())
          << u"调休上班日 make-up workdays: %1 (新增 new %2)"_s.arg(d.workdays.size())
                 .arg(c.newWorkdays.size())
          << u"改变 changed: %1 (节假日改为调休上班日 holidays to make-up workdays %2, "
             u"调休上班日改为节假日 make-up workdays to holidays %3)"_s
                 .arg(c.holidaysToWorkdays.size() + c.workdaysToHolidays.size())
                 .arg(c.holidaysToWorkdays.size())
                 .arg(c.workdaysToHolidays.size())
          << u"跳过 skipped: %1 (不是节假日或调休上班日的事件 events that are neither)"_s.arg(
                 d.skipped);
    if (d.unmarked > 0)
        lines << u"其中没有标记的全天事件 of them whole days without a mark: %1 "
                 u"(不放假的节日、节气、生日 festivals, solar terms, birthdays)"_s.arg(d.unmarked);
    // The user's own dates that the import changes, as the window's preview lists them.
    if (!c.holidaysToWorkdays.isEmpty())
        lines << u"您已有的节假日将改为调休上班日 your holidays that become make-up workdays: "_s +
                     c.holidaysToWorkdays.join(u", "_s);
    if (!c.workdaysToHolidays.isEmpty())
        lines << u"您已有的调休上班日将改为节假日 your make-up workdays that become holidays: "_s +
                     c.workdaysToHolidays.join(u", "_s);
    if (!d.firstDate().isEmpty())
        lines << u"日期范围 span: %1 .. %2"_s.arg(d.firstDate(), d.lastDate());
    else
        lines << u"日期范围 span: -"_s;
    for (const QString& date : c.newHolidays)
        lines << u"+ %1 节假日 holiday"_s.arg(date) +
                     (c.workdaysToHolidays.contains(date)
                          ? u" (原为调休上班日 was a make-up workday)"_s
                          : QString());
    for (const QString& date : c.newWorkdays)
        lines << u"+ %1 调休上班日 make-up workday"_s.arg(date) +
                     (c.holidaysToWorkdays.contains(date) ? u" (原为节假日 was a holiday)"_s
                                                          : QString());
    return lines;
}

} // namespace

int runImportHolidays(const QStringList& args)
{
    QString file;
    QString dir;
    bool dryRun = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--data" && i + 1 < args.size())
            dir = args[++i];
        else if (arg.startsWith(u"--data="))
            dir = arg.mid(7);
        else if (arg == u"--dry-run")
            dryRun = true;
        else if (arg.startsWith(u'-') || !file.isEmpty())
            return badArguments(u"不认识的参数“%1” (unknown argument)"_s.arg(arg));
        else
            file = arg;
    }
    if (file.isEmpty())
        return badArguments(u"没有指定日历文件 (no calendar file given)"_s);
    if (dir.isEmpty())
        dir = ResolveDataDir();
    if (!QFileInfo(dir).isDir())
        return badArguments(u"数据文件夹“%1”不存在 (data directory does not exist)"_s.arg(dir));
    dir = QDir(dir).absolutePath();

    const CalendarImport dates =
        readCalendarFile(file, calendarHorizon(QDate::currentDate().year()));
    if (!dates.ok()) {
        print(stderr, dates.error);
        print(stderr, u"tavolet-cli import-holidays: %1: %2"_s.arg(file, dates.errorInEnglish()));
        return 1;
    }
    // The lists as the main form shows them after start-up, so that both imports agree.
    HolidayTable table;
    QStringList holidays = HolidayListOrder(LoadHolidays(dir, table));
    QStringList workdays = table.workdays();
    const CalendarChanges changes = compareCalendar(dates, holidays, workdays);
    for (const QString& line : previewLines(file, dates, changes))
        print(stdout, line);
    if (dryRun) {
        print(stdout, u"预演，没有写入任何文件 dry run: nothing written"_s);
        return 0;
    }
    if (!changes.any()) {
        print(stdout, u"没有需要添加的新日期 nothing new to add"_s);
        return 0;
    }
    if (!AddCalendarDates(dir, holidays, workdays, dates.holidays, dates.workdays, table)) {
        print(stderr, SaveFailureMessage(u"节假日"_s, u"日期没有导入。"_s));
        print(stderr, u"tavolet-cli import-holidays: "_s + SaveFailureInEnglish());
        return 1;
    }
    print(stdout, u"已保存到 saved to: "_s + DataFilePath(dir, DataFile::Holidays));
    return 0;
}
