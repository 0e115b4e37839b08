#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// Item storage of a report list: rows of column texts, each row with one integer of item data
// (the task list keeps the task's position in the task file there). Columns are inserted with
// their titles; rows are appended or inserted and keep their data through sorts.
class ReportListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row
    {
        QStringList texts;
        qint64 data = 0;
    };
    using RowLess = std::function<bool(const Row&, const Row&)>;

    explicit ReportListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int insertColumnTitle(int column, const QString& title);
    // Inserts a row whose first column holds text; a row beyond the end appends. Returns the row.
    int insertItem(int row, const QString& text);
    bool setItemText(int row, int column, const QString& text);
    QString itemText(int row, int column) const;
    bool setItemData(int row, qint64 data);
    qint64 itemData(int row) const;
    bool deleteItem(int row);
    void deleteAllItems();
    int itemCount() const { return static_cast<int>(m_rows.size()); }

    // Reorders the rows by less (stable); selections and other persistent indexes follow them.
    void sortRows(const RowLess& less);

private:
    QStringList m_titles;
    QList<Row> m_rows;
};
