#include "holidayimportdialog.h"

#include "dialogunits.h"
#include "icalimport.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString summaryText(const QString& fileName, const CalendarImport& d, const CalendarChanges& c)
{
    QStringList lines = calendarPreview(fileName, d, c);
    lines << (c.any() ? u"已在列表中的日期不会重复添加。点击“确定”导入。"_s
                      : u"没有需要添加的新日期。"_s);
    return lines.join(u'\n');
}

constexpr int kWidth = 320;

} // namespace

HolidayImportDialog::HolidayImportDialog(const QString& fileName, const CalendarImport& dates,
                                         const CalendarChanges& changes, QWidget* parent)
    : QDialog(parent), m_summary(summaryText(fileName, dates, changes)),
      m_list(new QListWidget(this)), m_ok(new QPushButton(u"确定"_s, this)),
      m_cancel(new QPushButton(u"取消"_s, this))
{
    setObjectName(u"holidayImport"_s);
    setWindowTitle(u"导入节假日"_s);
    setFont(DialogUnits::dialogFont());
    auto* label = new QLabel(m_summary, this);
    label->setWordWrap(true);
    m_list->setObjectName(u"importDates"_s);
    QStringList rows = changes.newHolidays;
    for (const QString& d : changes.newWorkdays)
        rows.append(d + u" 补班"_s);
    std::sort(rows.begin(), rows.end());
    for (const QString& row : rows) {
        auto* item = new QListWidgetItem(row, m_list);
        if (row.size() > 10)
            item->setForeground(QColor(0, 0, 255));
    }
    m_list->setVisible(!rows.isEmpty());
    m_list->setFixedHeight(120);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    setFixedWidth(kWidth);
    // A wrapped label asks for the height of its text at the width it will really have, so
    // that no line of a long summary is cut off.
    const QMargins margins = layout->contentsMargins();
    label->setMinimumHeight(label->heightForWidth(kWidth - margins.left() - margins.right()));
}
