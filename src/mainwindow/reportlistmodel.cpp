#include "reportlistmodel.h"

#include <algorithm>
#include <numeric>

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : itemCount();
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return itemText(index.row(), index.column());
    if (role == Qt::UserRole)
        return m_rows.at(index.row()).data;
    return {};
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles.at(section);
}

int ReportListModel::insertColumnTitle(int column, const QString& title)
{
    column = std::clamp(column, 0, static_cast<int>(m_titles.size()));
    beginInsertColumns({}, column, column);
    m_titles.insert(column, title);
    for (Row& row : m_rows)
        if (row.texts.size() > column)
            row.texts.insert(column, QString());
    endInsertColumns();
    return column;
}

int ReportListModel::insertItem(int row, const QString& text)
{
    row = std::clamp(row, 0, itemCount());
    beginInsertRows({}, row, row);
    m_rows.insert(row, Row{{text}, 0});
    endInsertRows();
    return row;
}

bool ReportListModel::setItemText(int row, int column, const QString& text)
{
    if (row < 0 || row >= itemCount() || column < 0 || column >= m_titles.size())
        return false;
    QStringList& texts = m_rows[row].texts;
    while (texts.size() <= column)
        texts.append(QString());
    // Unchanged texts tell no one: a refresh of 100,000 rows must not flood the views and the
    // accessibility bus with changes that are none.
    if (texts[column] == text)
        return true;
    texts[column] = text;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

QString ReportListModel::itemText(int row, int column) const
{
    if (row < 0 || row >= itemCount() || column < 0)
        return {};
    return m_rows.at(row).texts.value(column);
}

bool ReportListModel::setItemData(int row, qint64 data)
{
    if (row < 0 || row >= itemCount())
        return false;
    m_rows[row].data = data;
    return true;
}

qint64 ReportListModel::itemData(int row) const
{
    return row >= 0 && row < itemCount() ? m_rows.at(row).data : 0;
}

bool ReportListModel::deleteItem(int row)
{
    if (row < 0 || row >= itemCount())
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

void ReportListModel::deleteAllItems()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows({}, 0, itemCount() - 1);
    m_rows.clear();
    endRemoveRows();
}

void ReportListModel::sortRows(const RowLess& less)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(m_rows.at(a), m_rows.at(b)); });
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.append(m_rows.at(order[i]));
        newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
