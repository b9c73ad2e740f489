/*
 * Feeds a Qt item view from a flat list of rows. Each row keeps an integer of item data and either
 * texts of its own or a null pointer, in which case its text is fetched from the shared text
 * source by that integer whenever it is read. Columns name the sub-item they show, so a column's
 * position and its text index can differ. Texts are held as bytes and decoded only when the view
 * asks. Insertions, sorting and clearing are bracketed by the model's notifications, which keep
 * attached views in step.
 */
#include "kit/qt/ListModel.h"

#include <algorithm>
#include <numeric>

#include "kit/WinDefs.h"
#include "kit/qt/Cp1252.h"

int CQtListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a real cell has no children.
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
    // A position outside 0..nCount appends: with three columns, -1 and 9 both give 3.
    const int nIndex = nColumn < 0 || nColumn > nCount ? nCount : nColumn;
    beginInsertColumns(QModelIndex(), nIndex, nIndex);
    // A negative nSubItem ties the column to the position it is inserted at; columns pushed right
    // by it keep the sub-items they had.
    m_columns.insert(m_columns.begin() + nIndex,
                     CColumn{FromCp1252(strHeading), nFormat, nSubItem < 0 ? nIndex : nSubItem});
    endInsertColumns();
    return nIndex;
}

int CQtListModel::InsertRow(int nIndex, std::intptr_t nData)
{
    const int nCount = GetRowCount();
    const int nRow = nIndex < 0 || nIndex > nCount ? nCount : nIndex;
    beginInsertRows(QModelIndex(), nRow, nRow);
    // An empty text vector, unlike a null one, marks the row as owning its texts, so the text
    // source is not asked about it.
    m_rows.insert(m_rows.begin() + nRow, CRow{nData, std::make_unique<std::vector<std::string>>()});
    endInsertRows();
    return nRow;
}

int CQtListModel::InsertRows(int nIndex, const std::intptr_t* pData, int nCount,
                             const CListTextSource& texts)
{
    const int nRows = GetRowCount();
    const int nRow = nIndex < 0 || nIndex > nRows ? nRows : nIndex;
    if (nCount <= 0)
        return nRow;
    // The model has one source, so this one also answers for earlier rows without texts of their
    // own. It is held by address and must stay alive until RemoveAllRows or a later batch replaces
    // it.
    m_pTextSource = &texts;
    // Qt's range includes its last row: five rows inserted at 10 are announced as 10 to 14.
    beginInsertRows(QModelIndex(), nRow, nRow + nCount - 1);
    if (nRow == nRows) {
        m_rows.reserve(m_rows.size() + static_cast<std::size_t>(nCount));
        for (int i = 0; i < nCount; ++i)
            m_rows.push_back(CRow{pData[i], nullptr});
    } else {
        std::vector<CRow> batch;
        batch.reserve(static_cast<std::size_t>(nCount));
        for (int i = 0; i < nCount; ++i)
            batch.push_back(CRow{pData[i], nullptr});
        // Rows own their texts through a unique_ptr and cannot be copied, hence the move
        // iterators. Inserting the batch whole shifts the rows behind it once, not once per new
        // row.
        m_rows.insert(m_rows.begin() + nRow, std::make_move_iterator(batch.begin()),
                      std::make_move_iterator(batch.end()));
    }
    endInsertRows();
    return nRow;
}

bool CQtListModel::HasSubItem(int nSubItem) const
{
    if (nSubItem == 0)
        return true; // the item's own text exists with or without columns
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [nSubItem](const CColumn& column) { return column.m_nSubItem == nSubItem; });
}

bool CQtListModel::SetText(int nRow, int nSubItem, const std::string& strText)
{
    if (nRow < 0 || nRow >= GetRowCount() || nSubItem < 0 || !HasSubItem(nSubItem))
        return false;
    CRow& row = m_rows[static_cast<std::size_t>(nRow)];
    if (!row.m_pTexts) {
        // A row of the text source gets texts of its own, starting from the source's.
        auto pTexts = std::make_unique<std::vector<std::string>>();
        // GetText still reads from the source in this loop, because row.m_pTexts stays null until
        // the copy is complete. Columns showing sub-items 0 and 2 give three texts, the middle one
        // empty.
        for (const CColumn& column : m_columns) {
            const auto nColumnSubItem = static_cast<std::size_t>(column.m_nSubItem);
            if (pTexts->size() <= nColumnSubItem)
                pTexts->resize(nColumnSubItem + 1);
            (*pTexts)[nColumnSubItem] = GetText(nRow, column.m_nSubItem);
        }
        row.m_pTexts = std::move(pTexts);
    }
    std::vector<std::string>& texts = *row.m_pTexts;
    if (texts.size() <= static_cast<std::size_t>(nSubItem))
        texts.resize(static_cast<std::size_t>(nSubItem) + 1);
    texts[static_cast<std::size_t>(nSubItem)] = strText;
    // Several columns may show the same sub-item, and each of their cells has to be redrawn.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].m_nSubItem == nSubItem) {
            const QModelIndex cell = index(nRow, static_cast<int>(i));
            emit dataChanged(cell, cell, {Qt::DisplayRole});
        }
    }
    return true;
}

std::string CQtListModel::GetText(int nRow, int nSubItem) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nSubItem < 0)
        return {};
    const CRow& row = m_rows[static_cast<std::size_t>(nRow)];
    if (!row.m_pTexts)
        return m_pTextSource != nullptr ? m_pTextSource->GetItemText(row.m_nData, nSubItem) : std::string();
    const std::vector<std::string>& texts = *row.m_pTexts;
    // A row may hold fewer texts than there are columns, as it does just after InsertRow; a text
    // not yet set reads as empty.
    return static_cast<std::size_t>(nSubItem) < texts.size()
               ? texts[static_cast<std::size_t>(nSubItem)]
               : std::string();
}

bool CQtListModel::SetItemData(int nRow, std::intptr_t nData)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return false;
    m_rows[static_cast<std::size_t>(nRow)].m_nData = nData;
    return true;
}

std::intptr_t CQtListModel::GetItemData(int nRow) const
{
    // A row out of range gives 0, which a caller cannot tell from a stored 0.
    return nRow >= 0 && nRow < GetRowCount() ? m_rows[static_cast<std::size_t>(nRow)].m_nData : 0;
}

void CQtListModel::Sort(PFNKITCOMPARE pfnCompare, std::intptr_t nSortParam)
{
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted rather than rows, so m_rows stays intact while the comparison reads
    // it. Rows that compare equal keep their present order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return pfnCompare(m_rows[static_cast<std::size_t>(a)].m_nData,
                          m_rows[static_cast<std::size_t>(b)].m_nData, nSortParam) < 0;
    });

    std::vector<CRow> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[i])]));
        // This is the inverse of order: with order {2, 0, 1}, old row 2 moves to 0, old row 0 to 1
        // and old row 1 to 2.
        newRowOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);

    const QModelIndexList oldIndexes = persistentIndexList();
    QModelIndexList newIndexes;
    newIndexes.reserve(oldIndexes.size());
    // Selections and the current cell are held as persistent indexes; moving them by the inverse
    // map keeps them on the same items.
    for (const QModelIndex& old : oldIndexes)
        newIndexes.append(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    changePersistentIndexList(oldIndexes, newIndexes);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CQtListModel::RemoveAllRows()
{
    beginResetModel();
    std::vector<CRow>().swap(m_rows); // the memory of a large search goes too
    // With no rows left nothing needs the source, so its owner may destroy it after this call.
    m_pTextSource = nullptr;
    endResetModel();
}
