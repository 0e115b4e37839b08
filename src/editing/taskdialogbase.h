#pragma once

#include "taskdialoglayout.h"
#include "taskeditor.h"
#include "taskformvalues.h"

#include <QDialog>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class UserPrompts;
class ZoneChoice;

// The controls and behaviour the add and the modify dialog share: the play-date and play-mode
// radios, the weekday boxes, the pickers, the volume box and the playlist box with its
// buttons. The two dialogs differ in how they open and what confirming does.
class TaskDialogBase : public QDialog
{
    Q_OBJECT
public:
    TaskFormValues values() const;
    static QString movedTaskMessage();
    QStringList playlistEntries() const;
    // The 播放分区 field; hidden while no zone is defined.
    ZoneChoice* zoneChoice() const { return m_zones; }

protected:
    TaskDialogBase(TaskDialogLayout::Template which, TaskEditor& editor, UserPrompts& prompts,
                   QWidget* parent);

    void showValues(const TaskFormValues& values);
    void setWeekdaysEnabled(bool enabled);
    void setPlaylistEntries(const QStringList& entries);
    void appendEntries(const QStringList& entries);

    // Shows the message that belongs to a refused name; false when the name was refused.
    bool acceptName(TaskEditor::NameCheck check);
    // Refuses an end equal to the start, asks before a task that ends the next day (row then
    // holds what to store) and tells of another task starting in the same second; false when
    // the dialog stays open. With `stored` (the modify dialog), times left as they were are
    // neither asked about nor noted again.
    bool acceptTimes(TaskRecord& row, int ownSlot, const TaskRecord* stored = nullptr);
    // Shows what went wrong with a save; true when the dialog may close.
    bool reportSave(TaskEditor::Result result);
    // Stores the zones chosen for the saved task of that name and tells what went wrong; the
    // dialog closes either way, as the task itself is saved.
    void saveZones(const QString& taskName);

    TaskEditor& editor() const { return m_editor; }
    UserPrompts& prompts() const { return m_prompts; }

private:
    void createControls(bool withUrl);
    void playDateClicked(QAbstractButton* button);
    void addMediaFiles();
    void removeSelectedEntry();
    void addUrl();

    TaskEditor& m_editor;
    UserPrompts& m_prompts;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_playModeLabel = nullptr;
    QDateTimeEdit* m_start = nullptr;
    QDateTimeEdit* m_date = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QComboBox* m_volume = nullptr;
    QButtonGroup* m_playDates = nullptr;
    QButtonGroup* m_playModes = nullptr;
    QRadioButton* m_everyDay = nullptr;
    QRadioButton* m_oneDay = nullptr;
    QRadioButton* m_weekly = nullptr;
    std::array<QCheckBox*, 7> m_weekdays{};
    QListWidget* m_playlist = nullptr;
    QLineEdit* m_url = nullptr;
    ZoneChoice* m_zones = nullptr;
};
