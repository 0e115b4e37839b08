#include "taskdialogbase.h"

#include "productinfo.h"

#include "tasktimecheck.h"
#include "taskzones.h"
#include "zonechoice.h"

#include "controlid.h"
#include "ini/savefailure.h"
#include "pickertyping.h"
#include "userprompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;
using PlayDate = TaskFormValues::PlayDate;

namespace {
template <typename T> T* make(QWidget* parent, int id, const QString& text = {})
{
    T* widget = nullptr;
    if constexpr (std::is_constructible_v<T, QString, QWidget*>)
        widget = new T(text, parent);
    else
        widget = new T(parent);
    ControlId::tag(widget, id);
    return widget;
}

QDateTimeEdit* makePicker(QWidget* parent, int id, const QString& format, bool calendar)
{
    auto* picker = make<QDateTimeEdit>(parent, id);
    picker->setDisplayFormat(format);
    picker->setCalendarPopup(calendar);
    picker->setDateTime(QDateTime::currentDateTime());
    PickerTyping::install(picker);
    return picker;
}
} // namespace

TaskDialogBase::TaskDialogBase(TaskDialogLayout::Template which, TaskEditor& editor,
                               UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_prompts(prompts)
{
    const bool add = which == TaskDialogLayout::Template::AddTask;
    setObjectName(add ? u"CAddTaskDlg"_s : u"CModifyTaskDlg"_s);
    setWindowTitle(add ? u"新增定时播放任务"_s : u"修改定时播放任务"_s);
    createControls(add);
    const bool zones = TaskZones::fieldShown(editor.zones());
    m_zones->setVisible(zones);
    TaskDialogLayout::apply(this, which, zones);
}

void TaskDialogBase::createControls(bool withUrl)
{
    m_name = make<QLineEdit>(this, ControlId::Name);
    m_playDates = new QButtonGroup(this);
    m_everyDay = make<QRadioButton>(this, ControlId::EveryDay, u"每天"_s);
    m_oneDay =
        make<QRadioButton>(this, ControlId::OneDay, withUrl ? u"指定的一天"_s : u"指定一个日期"_s);
    m_weekly = make<QRadioButton>(this, ControlId::Weekly, u"每周"_s);
    for (QRadioButton* radio : {m_everyDay, m_oneDay, m_weekly})
        m_playDates->addButton(radio);
    connect(m_playDates, &QButtonGroup::buttonClicked, this, &TaskDialogBase::playDateClicked);
    m_date = makePicker(this, ControlId::Date, u"yyyy-MM-dd"_s, true);
    for (int i = 0; i < 7; ++i)
        m_weekdays[i] = make<QCheckBox>(this, ControlId::Monday + i, TaskForm::weekdayLabel(i));
    m_start = makePicker(this, ControlId::StartTime, u"HH:mm:ss"_s, false);
    m_end = makePicker(this, ControlId::EndTime, u"HH:mm:ss"_s, false);

    m_volume = make<QComboBox>(this, ControlId::Volume);
    m_volume->setEditable(true);
    m_volume->setInsertPolicy(QComboBox::NoInsert);

    m_playModes = new QButtonGroup(this);
    m_playModeLabel = make<QLineEdit>(this, ControlId::PlayModeLabel);
    m_playModeLabel->setReadOnly(true);
    m_playModeLabel->hide();
    const std::pair<int, QStringView> modes[] = {{ControlId::SequentialPlay, TaskForm::Sequential},
                                                 {ControlId::LoopPlay, TaskForm::Loop},
                                                 {ControlId::RandomPlay, TaskForm::Random}};
    for (const auto& [id, text] : modes)
        m_playModes->addButton(make<QRadioButton>(this, id, text.toString()));
    connect(m_playModes, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { m_playModeLabel->setText(button->text()); });

    // After the play modes, so that Tab reaches it there; a new task plays everywhere.
    m_zones = make<ZoneChoice>(this, ControlId::Zones);
    m_zones->setZones(m_editor.zones(), {});

    m_playlist = make<QListWidget>(this, ControlId::Playlist);
    m_playlist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Paths share their long folder part; the file name at the end tells them apart, so an
    // entry too long for the box loses its middle, and the whole path is its tooltip.
    m_playlist->setTextElideMode(Qt::ElideMiddle);
    m_playlist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_playlist->setWordWrap(false);
    connect(make<QPushButton>(this, ControlId::AddMedia, u"添加媒体文件"_s), &QPushButton::clicked,
            this, &TaskDialogBase::addMediaFiles);
    connect(make<QPushButton>(this, ControlId::RemoveEntry, u"删除"_s), &QPushButton::clicked, this,
            &TaskDialogBase::removeSelectedEntry);
    connect(make<QPushButton>(this, ControlId::RemoveAll, u"删除全部"_s), &QPushButton::clicked,
            m_playlist, &QListWidget::clear);
    if (withUrl) {
        m_url = make<QLineEdit>(this, ControlId::Url);
        connect(make<QPushButton>(this, ControlId::AddUrl, u"添加"_s), &QPushButton::clicked, this,
                &TaskDialogBase::addUrl);
    }

    auto* ok = make<QPushButton>(this, ControlId::Ok, u"确定"_s);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(make<QPushButton>(this, ControlId::Cancel, u"取消"_s), &QPushButton::clicked, this,
            &QDialog::reject);
    for (auto* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    ok->setDefault(true);
}

TaskFormValues TaskDialogBase::values() const
{
    TaskFormValues v;
    v.name = m_name->text();
    v.playModeLabel = m_playModeLabel->text();
    v.start = m_start->dateTime();
    v.date = m_date->dateTime();
    v.end = m_end->dateTime();
    v.volume = m_volume->currentText();
    if (m_everyDay->isChecked())
        v.playDate = PlayDate::EveryDay;
    else if (m_oneDay->isChecked())
        v.playDate = PlayDate::OneDay;
    else if (m_weekly->isChecked())
        v.playDate = PlayDate::Weekly;
    for (int i = 0; i < 7; ++i)
        v.weekdays[i] = m_weekdays[i]->isChecked();
    return v;
}

void TaskDialogBase::showValues(const TaskFormValues& v)
{
    if (m_volume->count() == 0)
        m_volume->addItems(TaskForm::volumeChoices());
    m_name->setText(v.name);
    m_playModeLabel->setText(v.playModeLabel);
    for (QAbstractButton* radio : m_playModes->buttons())
        radio->setChecked(radio->text() == v.playModeLabel);
    m_start->setDateTime(v.start);
    m_date->setDateTime(v.date);
    m_end->setDateTime(v.end);
    const int offered = m_volume->findText(v.volume);
    if (offered >= 0)
        m_volume->setCurrentIndex(offered);
    m_volume->setEditText(v.volume);
    m_everyDay->setChecked(v.playDate == PlayDate::EveryDay);
    m_oneDay->setChecked(v.playDate == PlayDate::OneDay);
    m_weekly->setChecked(v.playDate == PlayDate::Weekly);
    for (int i = 0; i < 7; ++i)
        m_weekdays[i]->setChecked(v.weekdays[i]);
}

void TaskDialogBase::setWeekdaysEnabled(bool enabled)
{
    for (QCheckBox* box : m_weekdays)
        box->setEnabled(enabled);
}

void TaskDialogBase::setPlaylistEntries(const QStringList& entries)
{
    m_playlist->clear();
    appendEntries(entries);
}

void TaskDialogBase::appendEntries(const QStringList& entries)
{
    for (const QString& entry : entries) {
        auto* item = new QListWidgetItem(entry, m_playlist);
        item->setToolTip(entry);
    }
}

QStringList TaskDialogBase::playlistEntries() const
{
    QStringList entries;
    for (int i = 0; i < m_playlist->count(); ++i)
        entries.append(m_playlist->item(i)->text());
    return entries;
}

void TaskDialogBase::playDateClicked(QAbstractButton* button)
{
    if (button == m_weekly) {
        setWeekdaysEnabled(true);
        return;
    }
    for (QCheckBox* box : m_weekdays)
        box->setChecked(false);
    setWeekdaysEnabled(false);
}

void TaskDialogBase::addMediaFiles()
{
    const QStringList files = m_prompts.chooseMediaFiles(this);
    if (files.isEmpty())
        return;
    m_playlist->setUpdatesEnabled(false);
    appendEntries(files);
    m_playlist->setUpdatesEnabled(true);
}

void TaskDialogBase::removeSelectedEntry()
{
    const QList<QListWidgetItem*> selected = m_playlist->selectedItems();
    if (!selected.isEmpty())
        delete m_playlist->takeItem(m_playlist->row(selected.constFirst()));
}

void TaskDialogBase::addUrl()
{
    if (m_url->text().isEmpty())
        return;
    appendEntries({m_url->text()});
    // Cleared, so that a second click does not add the same address again.
    m_url->clear();
    m_url->setFocus();
}

bool TaskDialogBase::acceptName(TaskEditor::NameCheck check)
{
    const QString caption = ProductInfo::messageCaption();
    switch (check) {
    case TaskEditor::NameCheck::Ok:
        return true;
    case TaskEditor::NameCheck::Empty:
    case TaskEditor::NameCheck::Duplicate:
    case TaskEditor::NameCheck::Unsafe:
    case TaskEditor::NameCheck::TooLong:
        m_prompts.warn(this, caption, TaskEditor::nameCheckMessage(check, m_name->text()));
        break;
    }
    m_name->setFocus();
    return false;
}

bool TaskDialogBase::acceptTimes(TaskRecord& row, int ownSlot, const TaskRecord* stored)
{
    const QString caption = ProductInfo::messageCaption();
    const TaskTimeCheck check = checkTaskTimes(row, m_editor.table(), ownSlot);
    const bool timesKept = stored && stored->Time == row.Time && stored->Duration == row.Duration;
    switch (check.verdict) {
    case TaskTimeCheck::Verdict::Ok:
        break;
    case TaskTimeCheck::Verdict::EndEqualsStart:
        m_prompts.warn(this, caption, TaskTimeCheck::endEqualsStartMessage());
        m_end->setFocus();
        return false;
    case TaskTimeCheck::Verdict::EndsNextDay:
        if (timesKept)
            break;
        if (!m_prompts.askYesNo(this, caption, check.question)) {
            m_end->setFocus();
            return false;
        }
        row = check.nextDayRow;
        break;
    }
    if (!check.sameSecondNote.isEmpty() && !(timesKept && stored->Device == row.Device))
        m_prompts.inform(this, caption, check.sameSecondNote);
    return true;
}

void TaskDialogBase::saveZones(const QString& taskName)
{
    QString reason;
    const DataSession::ZoneEdit result =
        m_editor.setTaskZones(taskName, m_zones->chosen(), &reason);
    if (result == DataSession::ZoneEdit::Saved)
        return;
    const QString caption = ProductInfo::messageCaption();
    if (result == DataSession::ZoneEdit::NotSaved)
        m_prompts.warn(
            this, caption,
            SaveFailureMessage(u"播放分区"_s, u"播放任务已保存，但播放分区没有改动。"_s));
    else
        m_prompts.warn(this, caption, u"播放任务已保存，但播放分区没有改动：%1。"_s.arg(reason));
}

QString TaskDialogBase::movedTaskMessage()
{
    return TaskEditor::movedTaskMessage();
}

bool TaskDialogBase::reportSave(TaskEditor::Result result)
{
    const QString caption = ProductInfo::messageCaption();
    if (result == TaskEditor::Result::TaskNotSaved) {
        m_prompts.warn(this, caption, SaveFailureMessage(u"播放任务"_s, u"任务文件没有改动。"_s));
        return false;
    }
    if (result == TaskEditor::Result::TaskMoved) {
        m_prompts.warn(this, caption, movedTaskMessage());
        return true;
    }
    if (result == TaskEditor::Result::PlaylistNotSaved)
        m_prompts.warn(
            this, caption,
            SaveFailureMessage(u"播放列表"_s, u"播放任务已保存，但播放列表没有改动。"_s));
    return true;
}
