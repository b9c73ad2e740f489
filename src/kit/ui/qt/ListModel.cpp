/*
 * Serves a report view from two vectors, the columns and one item data value per row, and asks the
 * text source for a cell's text when the view wants it. A cell is reached through its column's
 * subitem number, not the column's position. Each change to the vectors is bracketed by the
 * model's begin and end calls or layout signals, which keep attached views and persistent indexes
 * in step.
 */
#include "kit/ui/qt/ListModel.h"

#include <algorithm>

#include "kit/ui/WinDefs.h"
#include "kit/ui/qt/Cp1252.h"

int CQtListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows: a valid parent is a cell, and cells of a table have no
    // children.
    return parent.isValid() ? 0 : GetRowCount();
}

int CQtListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CQtListModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= GetRowCount() ||
        index.column() >= static_cast<int>(m_columns.size()))
        return {};
    const CColumn& column = m_columns[static_cast<std::size_t>(index.column())];
    switch (nRole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // a text cut short by its column ("comp.lang.c...") shows whole
        return FromServerText(GetText(index.row(), column.m_nSubItem));
    case Qt::TextAlignmentRole:
        return column.m_nFormat == LVCFMT_RIGHT ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CQtListModel::headerData(int nSection, Qt::Orientation eOrientation, int nRole) const
{
    if (eOrientation != Qt::Horizontal || nSection < 0 ||
        nSection >= static_cast<int>(m_columns.size()))
        return {};
    const CColumn& column = m_columns[static_cast<std::size_t>(nSection)];
    if (nRole == Qt::DisplayRole)
        return column.m_strHeading;
    if (nRole == Qt::TextAlignmentRole)
        return column.m_nFormat == LVCFMT_RIGHT ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int CQtListModel::InsertColumn(int nColumn, const std::string& strHeading, int nFormat,
                               int nSubItem)
{
    const int nCount = static_cast<int>(m_columns.size());
    // A negative index appends as well: with two columns, nColumn 5 or -1 both give 2.
    const int nIndex = nColumn < 0 || nColumn > nCount ? nCount : nColumn;
    beginInsertColumns(QModelIndex(), nIndex, nIndex);
    // A negative nSubItem takes the column's own index at this moment. Columns shifted right by a
    // later insertion keep the subitem they had.
    m_columns.insert(m_columns.begin() + nIndex,
                     CColumn{FromCp1252(strHeading), nFormat, nSubItem < 0 ? nIndex : nSubItem});
    endInsertColumns();
    return nIndex;
}

int CQtListModel::InsertRows(int nIndex, const std::intptr_t* pData, int nCount,
                             const CListTextSource& texts)
{
    const int nRows = GetRowCount();
    const int nRow = nIndex < 0 || nIndex > nRows ? nRows : nIndex;
    // An empty insertion must leave before beginInsertRows, whose last row would otherwise lie
    // before its first.
    if (nCount <= 0)
        return nRow;
    // One source serves all rows, so this replaces the source of those already present. Only its
    // address is kept: it must stay alive until the rows are removed or another source takes over.
    m_pTextSource = &texts;
    beginInsertRows(QModelIndex(), nRow, nRow + nCount - 1);
    m_data.insert(m_data.begin() + nRow, pData, pData + nCount);
    endInsertRows();
    return nRow;
}

std::string CQtListModel::GetText(int nRow, int nSubItem) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nSubItem < 0)
        return {};
    return m_pTextSource != nullptr ? m_pTextSource->GetItemText(m_data[static_cast<std::size_t>(nRow)], nSubItem)
                                    : std::string();
}

void CQtListModel::ForEachText(int nSubItem, const std::function<void(std::string_view)>& fnText) const
{
    if (m_pTextSource != nullptr && nSubItem >= 0) {
        m_pTextSource->GetItemTexts(m_data, nSubItem, fnText);
        return;
    }
    // Without a source, fnText still gets one empty text per row, so its calls match the row
    // numbers.
    for (std::size_t i = 0; i < m_data.size(); ++i)
        fnText({});
}

std::intptr_t CQtListModel::GetItemData(int nRow) const
{
    // A row out of range gives 0, which looks the same as a row whose item data is 0.
    return nRow >= 0 && nRow < GetRowCount() ? m_data[static_cast<std::size_t>(nRow)] : 0;
}

void CQtListModel::Reorder(std::span<const int> newOrder)
{
    if (m_data.size() < 2)
        return;
    // This comes before the persistent indexes are listed, because a selection model may create
    // more of them in answer to the signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> order(newOrder.begin(), newOrder.end()); // undone cycle by cycle below

    // The few persistent indexes (selection, focus) learn their new rows first; then the rows
    // are put in place by following the permutation's cycles, with no second copy of them.
    const QModelIndexList oldIndexes = persistentIndexList();
    // Sorted by old row, so each entry of order finds its indexes by binary search. Several cells
    // of one row give equal entries, and the inner loop sets them all.
    std::vector<std::pair<int, int>> moves; // old row, new row
    for (const QModelIndex& old : oldIndexes)
        moves.emplace_back(old.row(), -1);
    std::sort(moves.begin(), moves.end());
    for (std::size_t i = 0; i < order.size() && !moves.empty(); ++i) {
        auto it = std::lower_bound(moves.begin(), moves.end(), std::make_pair(order[i], -1));
        for (; it != moves.end() && it->first == order[i]; ++it)
            it->second = static_cast<int>(i);
    }
    QModelIndexList newIndexes;
    newIndexes.reserve(oldIndexes.size());
    for (const QModelIndex& old : oldIndexes) {
        // Searching with -1 lands on the row's first entry, as new rows are 0 or more. An old row
        // absent from newOrder would still hold -1 and lose its index.
        const auto it = std::lower_bound(moves.begin(), moves.end(), std::make_pair(old.row(), -1));
        newIndexes.append(index(it->second, old.column()));
    }

    // With rows A, B, C and order 2, 0, 1, A is set aside, C moves to row 0, B to row 2, and A
    // fills row 1, giving C, A, B. Each place filled is marked by order[j] = j, so later passes
    // skip it; a repeated or missing number in order would break the cycle.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == static_cast<int>(i))
            continue;
        const std::intptr_t nFirst = m_data[i];
        std::size_t j = i;
        while (order[j] != static_cast<int>(i)) {
            const auto nNext = static_cast<std::size_t>(order[j]);
            m_data[j] = m_data[nNext];
            order[j] = static_cast<int>(j);
            j = nNext;
        }
        m_data[j] = nFirst;
        order[j] = static_cast<int>(j);
    }
    changePersistentIndexList(oldIndexes, newIndexes);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CQtListModel::RemoveAllRows()
{
    // A reset also invalidates the persistent indexes, so selection and focus go with the rows.
    // The columns stay.
    beginResetModel();
    // The memory of a large search goes too, not only the rows.
    std::vector<std::intptr_t>().swap(m_data);
    m_pTextSource = nullptr;
    endResetModel();
}

int CQtListModel::GetSubItem(int nColumn) const
{
    return nColumn >= 0 && nColumn < static_cast<int>(m_columns.size())
               ? m_columns[static_cast<std::size_t>(nColumn)].m_nSubItem
               : -1;
}
