#include "playrecorddialog.h"

#include "pickertyping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PlayRecordDialog::PlayRecordDialog(QString dataDir, QWidget* parent)
    : QDialog(parent), m_dataDir(std::move(dataDir)), m_task(new QComboBox(this)),
      m_onlyDay(new QCheckBox(u"只看这一天:"_s, this)),
      m_day(new QDateEdit(QDate::currentDate(), this)), m_table(new QTreeWidget(this)),
      m_detail(new QLabel(this))
{
    setObjectName(u"playRecordDialog"_s);
    setWindowTitle(u"播放记录"_s);
    resize(760, 480);
    m_task->setObjectName(u"recordTask"_s);
    m_task->setMinimumContentsLength(12);
    m_onlyDay->setObjectName(u"recordOnlyDay"_s);
    m_day->setObjectName(u"recordDay"_s);
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(u"yyyy-MM-dd"_s);
    PickerTyping::install(m_day);
    m_table->setObjectName(u"recordTable"_s);
    m_table->setHeaderLabels({u"时间"_s, u"记录"_s, u"任务"_s, u"详情"_s, u"电脑"_s});
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setAlternatingRowColors(true);
    m_table->header()->setStretchLastSection(false);
    m_table->header()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(u"任务:"_s, this));
    filters->addWidget(m_task);
    filters->addSpacing(16);
    filters->addWidget(m_onlyDay);
    filters->addWidget(m_day);
    filters->addStretch();
    auto* refresh = new QPushButton(u"刷新"_s, this);
    refresh->setObjectName(u"recordRefresh"_s);
    filters->addWidget(refresh);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table);
    // The 详情 column is cut at its width; the chosen line's whole text is read here.
    m_detail->setObjectName(u"recordDetail"_s);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_detail);
    layout->addWidget(new QLabel(u"最近 %1 条记录（选定一天时为这一天的全部记录），最新的在最上面。"
                                 u"记录文件: 数据文件夹中的“%2”"_s.arg(kShown)
                                     .arg(PlayRecord::fileName()),
                                 this));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(refresh, &QPushButton::clicked, this, &PlayRecordDialog::reload);
    connect(m_task, &QComboBox::currentIndexChanged, this, &PlayRecordDialog::showEntries);
    connect(m_onlyDay, &QCheckBox::toggled, this, &PlayRecordDialog::showEntries);
    connect(m_onlyDay, &QCheckBox::toggled, m_day, &QWidget::setEnabled);
    connect(m_day, &QDateEdit::dateChanged, this, &PlayRecordDialog::showEntries);
    connect(m_table, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { m_detail->setText(row ? row->text(3) : QString()); });
    m_day->setEnabled(false);
    reload();
}

void PlayRecordDialog::reload()
{
    m_entries = PlayRecord::read(m_dataDir, kShown);
    const QString chosen = m_task->currentIndex() > 0 ? m_task->currentText() : QString();
    QStringList tasks;
    for (const PlayRecord::Entry& entry : m_entries)
        if (!entry.task.isEmpty() && !tasks.contains(entry.task))
            tasks.append(entry.task);
    tasks.sort();
    {
        const QSignalBlocker blocker(m_task);
        m_task->clear();
        m_task->addItem(u"全部任务"_s);
        m_task->addItems(tasks);
        m_task->setCurrentIndex(std::max(0, static_cast<int>(tasks.indexOf(chosen)) + 1));
    }
    showEntries();
}

void PlayRecordDialog::showEntries()
{
    const QString task = m_task->currentIndex() > 0 ? m_task->currentText() : QString();
    const QString day =
        m_onlyDay->isChecked() ? m_day->date().toString(u"yyyy-MM-dd"_s) : QString();
    m_table->clear();
    m_detail->clear();
    // A chosen day may be older than the newest entries read for the whole list: its entries
    // are read from every record file.
    const QList<PlayRecord::Entry> entries =
        day.isEmpty() ? m_entries : PlayRecord::read(m_dataDir, kShown, day);
    QList<QTreeWidgetItem*> rows;
    for (const PlayRecord::Entry& entry : entries) {
        if ((!task.isEmpty() && entry.task != task) || (!day.isEmpty() && entry.day() != day))
            continue;
        auto* row =
            new QTreeWidgetItem({entry.time, entry.kind, entry.task, entry.detail, entry.host});
        row->setToolTip(3, entry.detail);
        if (entry.kind == PlayRecord::ItemGivenUp || entry.kind == PlayRecord::PowerOffRefused)
            row->setForeground(1, QColor(255, 0, 0));
        rows.append(row);
    }
    m_table->addTopLevelItems(rows);
    for (int column : {0, 1, 2, 4})
        m_table->resizeColumnToContents(column);
}
