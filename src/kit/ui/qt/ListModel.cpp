#include "kit/ui/qt/ListModel.h"

#include <algorithm>
#include <numeric>

#include "kit/ui/WinDefs.h"
#include "kit/ui/qt/Cp1252.h"

int CQtListModel::rowCount(const QModelIndex& parent) const
{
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
    const int nIndex = nColumn < 0 || nColumn > nCount ? nCount : nColumn;
    beginInsertColumns(QModelIndex(), nIndex, nIndex);
    m_columns.insert(m_columns.begin() + nIndex,
                     CColumn{FromCp1252(strHeading), nFormat, nSubItem < 0 ? nIndex : nSubItem});
    endInsertColumns();
    return nIndex;
}

int CQtListModel::InsertRow(int nIndex, std::intptr_t nData)
{
    const int nCount = GetRowCount();
    const int nRow = nIndex < 0 || nIndex > nCount ? nCount : nIndex;
    MakeTextsPerRow();
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_data.insert(m_data.begin() + nRow, nData);
    m_texts.insert(m_texts.begin() + nRow, std::make_unique<std::vector<std::string>>());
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
    m_pTextSource = &texts;
    beginInsertRows(QModelIndex(), nRow, nRow + nCount - 1);
    m_data.insert(m_data.begin() + nRow, pData, pData + nCount);
    if (!m_texts.empty()) {
        std::vector<CTexts> none(static_cast<std::size_t>(nCount));
        m_texts.insert(m_texts.begin() + nRow, std::make_move_iterator(none.begin()),
                       std::make_move_iterator(none.end()));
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
    MakeTextsPerRow();
    CTexts& pRowTexts = m_texts[static_cast<std::size_t>(nRow)];
    if (!pRowTexts) {
        // A row of the text source gets texts of its own, starting from the source's.
        auto pTexts = std::make_unique<std::vector<std::string>>();
        for (const CColumn& column : m_columns) {
            const auto nColumnSubItem = static_cast<std::size_t>(column.m_nSubItem);
            if (pTexts->size() <= nColumnSubItem)
                pTexts->resize(nColumnSubItem + 1);
            (*pTexts)[nColumnSubItem] = GetText(nRow, column.m_nSubItem);
        }
        pRowTexts = std::move(pTexts);
    }
    std::vector<std::string>& texts = *pRowTexts;
    if (texts.size() <= static_cast<std::size_t>(nSubItem))
        texts.resize(static_cast<std::size_t>(nSubItem) + 1);
    texts[static_cast<std::size_t>(nSubItem)] = strText;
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
    const auto nIndex = static_cast<std::size_t>(nRow);
    if (m_texts.empty() || !m_texts[nIndex])
        return m_pTextSource != nullptr ? m_pTextSource->GetItemText(m_data[nIndex], nSubItem) : std::string();
    const std::vector<std::string>& texts = *m_texts[nIndex];
    return static_cast<std::size_t>(nSubItem) < texts.size()
               ? texts[static_cast<std::size_t>(nSubItem)]
               : std::string();
}

void CQtListModel::ForEachText(int nSubItem, const std::function<void(std::string_view)>& fnText) const
{
    const auto HasOwnTexts = [this](std::size_t nRow) { return !m_texts.empty() && m_texts[nRow]; };
    for (std::size_t nRow = 0; nRow < m_data.size();) {
        if (HasOwnTexts(nRow)) {
            fnText(GetText(static_cast<int>(nRow), nSubItem));
            ++nRow;
            continue;
        }
        std::size_t nEnd = nRow + 1;
        while (nEnd < m_data.size() && !HasOwnTexts(nEnd))
            ++nEnd;
        if (m_pTextSource != nullptr && nSubItem >= 0) {
            m_pTextSource->GetItemTexts(std::span(m_data).subspan(nRow, nEnd - nRow), nSubItem, fnText);
        } else {
            for (std::size_t i = nRow; i < nEnd; ++i)
                fnText({});
        }
        nRow = nEnd;
    }
}

bool CQtListModel::SetItemData(int nRow, std::intptr_t nData)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return false;
    m_data[static_cast<std::size_t>(nRow)] = nData;
    return true;
}

std::intptr_t CQtListModel::GetItemData(int nRow) const
{
    return nRow >= 0 && nRow < GetRowCount() ? m_data[static_cast<std::size_t>(nRow)] : 0;
}

void CQtListModel::Sort(PFNKITCOMPARE pfnCompare, std::intptr_t nSortParam)
{
    if (m_data.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> order(m_data.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return pfnCompare(m_data[static_cast<std::size_t>(a)], m_data[static_cast<std::size_t>(b)], nSortParam) < 0;
    });

    // The few persistent indexes (selection, focus) learn their new rows first; then the rows
    // are put in place by following the permutation's cycles, with no second copy of them.
    const QModelIndexList oldIndexes = persistentIndexList();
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
        const auto it = std::lower_bound(moves.begin(), moves.end(), std::make_pair(old.row(), -1));
        newIndexes.append(index(it->second, old.column()));
    }

    const bool bTexts = !m_texts.empty();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == static_cast<int>(i))
            continue;
        const std::intptr_t nFirst = m_data[i];
        CTexts pFirst = bTexts ? std::move(m_texts[i]) : nullptr;
        std::size_t j = i;
        while (order[j] != static_cast<int>(i)) {
            const auto nNext = static_cast<std::size_t>(order[j]);
            m_data[j] = m_data[nNext];
            if (bTexts)
                m_texts[j] = std::move(m_texts[nNext]);
            order[j] = static_cast<int>(j);
            j = nNext;
        }
        m_data[j] = nFirst;
        if (bTexts)
            m_texts[j] = std::move(pFirst);
        order[j] = static_cast<int>(j);
    }
    changePersistentIndexList(oldIndexes, newIndexes);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CQtListModel::RemoveAllRows()
{
    beginResetModel();
    // The memory of a large search goes too, not only the rows.
    decltype(m_data)(m_data.get_allocator()).swap(m_data);
    std::vector<CTexts>().swap(m_texts);
    m_pTextSource = nullptr;
    endResetModel();
}

void CQtListModel::MakeTextsPerRow()
{
    if (m_texts.size() != m_data.size())
        m_texts.resize(m_data.size());
}

int CQtListModel::GetSubItem(int nColumn) const
{
    return nColumn >= 0 && nColumn < static_cast<int>(m_columns.size())
               ? m_columns[static_cast<std::size_t>(nColumn)].m_nSubItem
               : -1;
}
