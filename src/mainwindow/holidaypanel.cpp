#include "holidaypanel.h"

#include "productinfo.h"

#include "commandids.h"
#include "datasession.h"
#include "formcontrol.h"
#include "groupcheckbox.h"
#include "holidays.h"
#include "ini/savefailure.h"
#include "pickertyping.h"
#include "userprompts.h"
#include "workdays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kWorkdayRole = Qt::UserRole;
const QString kWorkdayMark = u" 补班"_s;

// The list keeps its dates in calendar order. They are written yyyy-MM-dd, so comparing the
// texts character by character is enough; the list's default order would ask the locale's
// collation, which loads its Chinese tables (more than a megabyte) to sort digits.
class DateItem final : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;

    bool operator<(const QListWidgetItem& other) const override { return text() < other.text(); }
};

QStringList datesOf(const QListWidget* list, bool workdays)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (item->data(kWorkdayRole).toBool() == workdays)
            out.append(workdays ? item->text().chopped(kWorkdayMark.size()) : item->text());
    }
    return out;
}

} // namespace

HolidayPanel::HolidayPanel(QWidget* form, const DialogUnits& units, DataSession& session,
                           UserPrompts& prompts)
    : QObject(form), m_session(session), m_prompts(prompts),
      m_groupBox(placeControl(new QGroupBox(form), 1122, units, 11, 152, 288, 104)),
      m_groupCheck(placeControl(new CGroupCheckBox(u"下列日期不播放(节假日)"_s, form), 1121, units,
                                257, 128, 73, 13))
{
    // The caption is drawn in red; every other colour of the form is the default one.
    QPalette red = m_groupCheck->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    red.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    m_groupCheck->setPalette(red);

    placeControl(new QLabel(u"一周内"_s, form), 0, units, 15, 167, 24, 8);
    const QString names[] = {u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s, u"日"_s};
    for (int i = 0; i < 7; ++i)
        m_restDays.append(
            placeControl(new QCheckBox(names[i], form), 1045 + i, units, 15 + 24 * i, 177, 24, 10));
    placeControl(new QLabel(u"一年内"_s, form), 0, units, 14, 193, 25, 8);
    m_dates = placeControl(new QListWidget(form), 1081, units, 13, 205, 136, 36);
    m_dates->setSortingEnabled(true);
    // Two dates a row, read left to right and scrolled up and down: the box is low and
    // wide, and a horizontal scroll bar would take a third of its height.
    m_dates->setFlow(QListView::LeftToRight);
    m_dates->setWrapping(true);
    m_dates->setResizeMode(QListView::Adjust);
    m_dates->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dates->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_dates->installEventFilter(this);
    fitDateGrid();
    placeControl(new QLabel(u"日历"_s, form), 0, units, 159, 207, 22, 8);
    m_picker =
        placeControl(new QDateEdit(QDate::currentDate(), form), 1006, units, 183, 205, 105, 17);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(u"yyyy-MM-dd"_s);
    PickerTyping::install(m_picker);
    // Above the picker, in the free band beside "一年内": the kind of date "增加" adds.
    m_kind = placeControl(new QComboBox(form), 0, units, 183, 191, 105, 12);
    m_kind->setObjectName(u"holidayKind"_s);
    m_kind->addItems({u"节假日"_s, u"调休上班日"_s});
    m_kind->setToolTip(u"节假日不定时播放；调休上班日即使是休息日也照常定时播放"_s);
    m_add = placeControl(new QPushButton(u"增加"_s, form), CommandId::HolidayAdd, units, 201, 227,
                         30, 14);
    m_delete = placeControl(new QPushButton(u"删除"_s, form), CommandId::HolidayDelete, units, 239,
                            227, 30, 14);
    connect(m_add, &QPushButton::clicked, this, &HolidayPanel::addDate);
    connect(m_delete, &QPushButton::clicked, this, &HolidayPanel::deleteSelectedDate);
}

void HolidayPanel::LoadHolidays()
{
    m_session.reload();
    showHolidays();
}

void HolidayPanel::showHolidays()
{
    const HolidayTable& table = m_session.holidays();
    m_dates->clear();
    for (const QString& date : table.entries())
        addListItem(date, false);
    for (const QString& date : table.workdays())
        addListItem(date, true);
}

void HolidayPanel::refresh()
{
    if (m_session.reload() & DataSession::Holidays)
        showHolidays();
}

QStringList HolidayPanel::holidayDates() const
{
    return datesOf(m_dates, false);
}

QStringList HolidayPanel::workdayDates() const
{
    return datesOf(m_dates, true);
}

void HolidayPanel::addListItem(const QString& date, bool workday)
{
    if (!workday) {
        m_dates->addItem(new DateItem(date));
        return;
    }
    // The mark follows the date, so that the sorted list keeps calendar order.
    auto* item = new DateItem(date + kWorkdayMark);
    item->setData(kWorkdayRole, true);
    item->setForeground(workdayColour());
    item->setToolTip(u"调休上班日: 即使是休息日也照常定时播放"_s);
    m_dates->addItem(item);
}

QColor HolidayPanel::workdayColour() const
{
    return m_dates->isEnabled() ? QColor(0, 0, 255)
                                : m_dates->palette().color(QPalette::Disabled, QPalette::Text);
}

void HolidayPanel::recolourWorkdays()
{
    const QColor colour = workdayColour();
    for (int i = 0; i < m_dates->count(); ++i) {
        QListWidgetItem* item = m_dates->item(i);
        if (item->data(kWorkdayRole).toBool())
            item->setForeground(colour);
    }
}

void HolidayPanel::fitDateGrid()
{
    // Room for the scroll bar is kept, so that its coming and going never moves the dates.
    const int scrollBar =
        m_dates->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_dates);
    const int width = m_dates->contentsRect().width() - scrollBar;
    // A pixel less than half: two full cells must fit, or the list wraps after each date.
    const QSize cell(std::max(1, width / 2 - 1), m_dates->fontMetrics().height() + 1);
    if (m_dates->gridSize() != cell)
        m_dates->setGridSize(cell);
}

bool HolidayPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dates && event->type() == QEvent::EnabledChange)
        recolourWorkdays();
    if (watched == m_dates &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
         event->type() == QEvent::StyleChange))
        fitDateGrid();
    return QObject::eventFilter(watched, event);
}

void HolidayPanel::attachGroup()
{
    m_groupCheck->SetGroupBox(m_groupBox);
}

void HolidayPanel::addDate()
{
    const QString date = m_picker->date().toString(u"yyyy-MM-dd"_s);
    refresh();
    if (m_kind->currentIndex() == 1) {
        addWorkday(date);
        return;
    }
    const bool wasWorkday = workdayDates().contains(date);
    const QString note = wasWorkday ? u"\n这一天将不再是调休上班日。"_s : QString();
    if (!m_prompts.askYesNo(m_dates->window(), u"添加不需要定时播放的日期"_s,
                            u"确实要添加"_s + date + u"这个日期吗?"_s + note))
        return;
    QStringList holidays = holidayDates();
    holidays.insert(HolidayInsertPosition(holidays, date), date);
    QStringList workdays = workdayDates();
    workdays.removeAll(date);
    afterSave(m_session.writeCalendar(holidays, workdays));
}

void HolidayPanel::addWorkday(const QString& date)
{
    const bool wasHoliday = holidayDates().contains(date);
    const QString note = wasHoliday ? u"\n这一天将从节假日中删除。"_s : QString();
    if (!m_prompts.askYesNo(m_dates->window(), u"添加调休上班日"_s,
                            u"确实要把"_s + date +
                                u"设为调休上班日吗?\n这一天即使是休息日也照常定时播放。"_s + note))
        return;
    QStringList holidays = HolidayListOrder(holidayDates());
    QStringList workdays = workdayDates();
    afterSave(m_session.addWorkday(holidays, workdays, date));
}

void HolidayPanel::deleteSelectedDate()
{
    QListWidgetItem* item = m_dates->currentItem();
    if (!item || !item->isSelected()) {
        writeHolidayFile();
        return;
    }
    // The dates another program wrote meanwhile stay: the list is read again, and the
    // selected date taken off the fresh list.
    const QString text = item->text();
    const bool workday = item->data(kWorkdayRole).toBool();
    refresh();
    for (int i = 0; i < m_dates->count(); ++i) {
        QListWidgetItem* candidate = m_dates->item(i);
        if (candidate->text() == text && candidate->data(kWorkdayRole).toBool() == workday) {
            delete m_dates->takeItem(i);
            break;
        }
    }
    writeHolidayFile();
}

void HolidayPanel::writeHolidayFile()
{
    afterSave(m_session.writeCalendar(holidayDates(), workdayDates()));
}

void HolidayPanel::afterSave(bool saved)
{
    // The list shows what the file holds, also when the save failed.
    LoadHolidays();
    if (!saved)
        m_prompts.warn(m_dates->window(), ProductInfo::messageCaption(),
                       SaveFailureMessage(u"节假日"_s, u"日期列表没有改动。"_s));
}
