#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
struct CalendarChanges;
struct CalendarImport;

// The preview of "导入节假日…": how many holidays and make-up workdays the file holds and how
// many of them are new, the user's dates whose kind it would change, the span of its dates, the
// events left out, and the new dates themselves. "确定" accepts, "取消" rejects; the dialog itself
// changes nothing.
class HolidayImportDialog final : public QDialog
{
    Q_OBJECT
public:
    HolidayImportDialog(const QString& fileName, const CalendarImport& dates,
                        const CalendarChanges& changes, QWidget* parent = nullptr);

    QString summary() const { return m_summary; }
    QListWidget* dateList() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QString m_summary;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
