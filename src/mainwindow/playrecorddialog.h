#pragma once

#include "playrecord.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTreeWidget;

// "播放记录" (menu 查看): the last 1,000 entries of the play record, newest first, narrowed
// to one task and one day if the user wants (a chosen day: up to 1,000 of its entries, from
// every record file).
class PlayRecordDialog final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kShown = 1000;

    PlayRecordDialog(QString dataDir, QWidget* parent = nullptr);

    // Reads the record files again.
    void reload();
    QTreeWidget* table() const { return m_table; }
    QComboBox* taskFilter() const { return m_task; }
    QCheckBox* dayFilterBox() const { return m_onlyDay; }
    QDateEdit* dayPicker() const { return m_day; }
    // The whole detail text of the chosen line, below the table.
    QLabel* detailLine() const { return m_detail; }

private:
    void showEntries();

    QString m_dataDir;
    QList<PlayRecord::Entry> m_entries;
    QComboBox* m_task;
    QCheckBox* m_onlyDay;
    QDateEdit* m_day;
    QTreeWidget* m_table;
    QLabel* m_detail;
};
