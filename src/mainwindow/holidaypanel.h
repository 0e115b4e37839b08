#pragma once

#include <QList>
#include <QObject>

class CGroupCheckBox;
class DataSession;
class DialogUnits;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;
class QWidget;
class UserPrompts;

// Group box 1122 under check box 1121 "下列日期不播放(节假日)": the rest-day boxes 1045..1051
// and the holiday dates (list 1081 in calendar order, picker 1006, "增加" 1082, "删除" 1083),
// kept equal to "date.ini" and the scheduler's holiday table. The list shows the make-up
// workdays too, marked "调休上班"; the choice above the picker says which kind "增加" adds.
class HolidayPanel final : public QObject
{
    Q_OBJECT
public:
    HolidayPanel(QWidget* form, const DialogUnits& units, DataSession& session,
                 UserPrompts& prompts);

    // The rest-day box of a weekday, 0 = Sunday ("日", 1051) ... 6 = Saturday ("六", 1050).
    QCheckBox* restDayBox(int dayOfWeek) const { return m_restDays.at((dayOfWeek + 6) % 7); }
    CGroupCheckBox* groupCheck() const { return m_groupCheck; }
    QGroupBox* groupBox() const { return m_groupBox; }
    QListWidget* dateList() const { return m_dates; }
    QDateEdit* picker() const { return m_picker; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }
    QComboBox* kindBox() const { return m_kind; }
    // The dates of the list by kind, in calendar order.
    QStringList holidayDates() const;
    QStringList workdayDates() const;

    // Fills the list and the table from "date.ini".
    void LoadHolidays();
    // Fills the list from the dates the session holds.
    void showHolidays();
    // Governs the group by 1121; from the view's initial update, after the options.
    void attachGroup();

    // 1082: asks, then adds the picker's date as the chosen kind; a date of the other kind
    // leaves that list. 1083: removes the selected date, no question.
    void addDate();
    void deleteSelectedDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Two columns of dates across the list's width, one text line high.
    void fitDateGrid();
    // Make-up workdays are blue while the list is enabled, and greyed with it otherwise.
    QColor workdayColour() const;
    void recolourWorkdays();
    void writeHolidayFile();
    void afterSave(bool saved);
    void addWorkday(const QString& date);
    // Takes up what another program wrote to "date.ini" before an edit builds on the list.
    void refresh();
    void addListItem(const QString& date, bool workday);

    DataSession& m_session;
    UserPrompts& m_prompts;
    QGroupBox* m_groupBox;
    CGroupCheckBox* m_groupCheck;
    QList<QCheckBox*> m_restDays; // Monday first, as on the form
    QListWidget* m_dates;
    QDateEdit* m_picker;
    QPushButton* m_add;
    QPushButton* m_delete;
    QComboBox* m_kind;
};
