// The list control of a dialog: rows live in the back end's model, the view only shows them.
#include "kit/ui/qt/QtDialog.h"

#include <array>
#include <cmath>

#include <QFontMetricsF>
#include <QHeaderView>

#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/ListModel.h"
#include "kit/ui/qt/ReportView.h"

// ---- The list control.

int CQtDialog::InsertColumn(int nID, int nColumn, const std::string& strHeading, int nFormat,
                            int nWidth, int nSubItem)
{
    // Only lists have a model and a view to work on, so a control that FindList does not give ends
    // the call with -1 before either is touched.
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr)
        return -1;
    const int nIndex = pControl->m_pModel->InsertColumn(nColumn, strHeading, nFormat, nSubItem);
    // The section to size is the index the model returned, not the nColumn asked for. A negative
    // width leaves the section at the width the header gave it.
    if (nWidth >= 0)
        pControl->m_pList->horizontalHeader()->resizeSection(nIndex, nWidth);
    return nIndex;
}

int CQtDialog::InsertItems(int nID, int nIndex, const std::intptr_t* pData, int nCount, int nStateRow,
                           unsigned nState, unsigned nStateMask, const CListTextSource& texts)
{
    const CControl* pControl = FindList(nID);
    // nStateRow counts from the first new row: with three rows it must be 0, 1 or 2. An empty
    // insert skips that check, since it has no row to carry the state.
    if (pControl == nullptr || nCount < 0 || (nCount > 0 && (nStateRow < 0 || nStateRow >= nCount)))
        return -1;
    CQtListModel* pModel = pControl->m_pModel;
    // The rows must be in the model before a cell can be made for the state row. With nRow 5 and
    // nStateRow 1 the state goes to row 6.
    const int nRow = pModel->InsertRows(nIndex, pData, nCount, texts);
    // A bit counts only when it is in both state and mask. One that is in the mask alone clears
    // nothing here, unlike in SetItemState.
    const unsigned nSet = nState & nStateMask;
    const QModelIndex cell = nCount > 0 ? pModel->index(nRow + nStateRow, 0) : QModelIndex();
    if (cell.isValid()) {
        QItemSelectionModel* pSelection = pControl->m_pList->selectionModel();
        if (nSet & LVIS_SELECTED)
            pSelection->select(cell, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current cell without changing which rows are selected, so focus and
        // selection stay independent.
        if (nSet & LVIS_FOCUSED)
            pSelection->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    }
    return nRow;
}

std::string CQtDialog::GetItemText(int nID, int nRow, int nSubItem) const
{
    const CControl* pControl = FindList(nID);
    return pControl != nullptr ? pControl->m_pModel->GetText(nRow, nSubItem) : std::string();
}

std::intptr_t CQtDialog::GetItemData(int nID, int nRow) const
{
    const CControl* pControl = FindList(nID);
    return pControl != nullptr ? pControl->m_pModel->GetItemData(nRow) : 0;
}

int CQtDialog::GetItemCount(int nID) const
{
    const CControl* pControl = FindList(nID);
    return pControl != nullptr ? pControl->m_pModel->GetRowCount() : 0;
}

// Starts at the row after nStart, so -1 begins at row 0 and passing each result back in walks
// through the matches. With both flags a row must be selected and focused; with neither, the next
// row is returned. The end of the list gives -1.
int CQtDialog::GetNextItem(int nID, int nStart, unsigned nFlags) const
{
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr)
        return -1;
    const int nCount = pControl->m_pModel->GetRowCount();
    const QItemSelectionModel* pSelection = pControl->m_pList->selectionModel();
    const bool bSelected = (nFlags & LVNI_SELECTED) != 0;
    const bool bFocused = (nFlags & LVNI_FOCUSED) != 0;
    for (int nRow = std::max(nStart + 1, 0); nRow < nCount; ++nRow) {
        const QModelIndex cell = pControl->m_pModel->index(nRow, 0);
        if ((!bSelected || pSelection->isSelected(cell)) && (!bFocused || pSelection->currentIndex().row() == nRow))
            return nRow;
    }
    return -1;
}

bool CQtDialog::ReorderItems(int nID, std::span<const int> order)
{
    const CControl* pControl = FindList(nID);
    // A list of the wrong length is refused before the model changes: ten rows need exactly ten
    // entries.
    if (pControl == nullptr || order.size() != static_cast<std::size_t>(pControl->m_pModel->GetRowCount()))
        return false;
    pControl->m_pModel->Reorder(order);
    return true;
}

bool CQtDialog::DeleteAllItems(int nID)
{
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr)
        return false;
    pControl->m_pModel->RemoveAllRows();
    return true;
}

int CQtDialog::GetColumnWidth(int nID, int nColumn) const
{
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr || nColumn < 0 || nColumn >= pControl->m_pModel->columnCount())
        return -1;
    return pControl->m_pList->horizontalHeader()->sectionSize(nColumn);
}

bool CQtDialog::SetColumnWidth(int nID, int nColumn, int nWidth)
{
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr || nColumn < 0 || nColumn >= pControl->m_pModel->columnCount())
        return false;
    // The header takes widths in pixels, so the autosize value has to be turned into a measured
    // width before the resize.
    if (nWidth == LVSCW_AUTOSIZE)
        nWidth = FitColumnWidth(*pControl, nColumn);
    pControl->m_pList->horizontalHeader()->resizeSection(nColumn, nWidth);
    return true;
}

int CQtDialog::FitColumnWidth(const CControl& control, int nColumn) const
{
    // Every row counts, not only those on the screen (the view's own size hint looks at a
    // sample). Measuring 100,000 texts one by one takes most of a second, so ASCII texts are
    // measured as the sum of their characters' advances, from a table: without kerning that
    // is never narrower than the text drawn. The widest row is then measured by the view
    // itself, which adds its margins.
    const CQtListModel& model = *control.m_pModel;
    const CReportView& list = *control.m_pList;
    // Texts are looked up by sub-item but cells by column, and the two numbers may differ, so both
    // are kept.
    const int nSubItem = model.GetSubItem(nColumn);
    const QFontMetricsF metrics(list.font());
    std::array<qreal, 128> advances{};
    for (std::size_t ch = 0; ch < advances.size(); ++ch)
        advances[ch] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch)));

    // Starting at -1 lets even an empty text, of width 0, become the widest, so nWidestRow stays
    // negative only when there are no rows. Among equal widths the first row is kept.
    int nWidestRow = -1;
    qreal widest = -1;
    int nRow = 0;
    model.ForEachText(nSubItem, [&](std::string_view text) {
        qreal width = 0;
        for (const char ch : text) {
            // One byte outside ASCII drops the sum so far and measures the whole converted text
            // instead. The cast keeps such a byte from becoming a negative index where char is
            // signed.
            if (static_cast<unsigned char>(ch) >= advances.size()) {
                width = metrics.horizontalAdvance(FromServerText(text));
                break;
            }
            width += advances[static_cast<unsigned char>(ch)];
        }
        if (width > widest) {
            widest = width;
            nWidestRow = nRow;
        }
        // Rows are counted here, so the number is right only while ForEachText visits each row
        // once and in model order.
        ++nRow;
    });
    if (nWidestRow < 0)
        return 0;
    const QModelIndex cell = model.index(nWidestRow, nColumn);
    // What the view adds around the text is its size hint less the text's own advance. With a hint
    // of 108 and an advance of 100 the margins are 8; a table sum of 103 then gives 111, which
    // wins over the hint.
    const int nMargins = list.sizeHintForIndex(cell).width() -
                         metrics.horizontalAdvance(cell.data(Qt::DisplayRole).toString());
    return std::max(list.sizeHintForIndex(cell).width(), static_cast<int>(std::ceil(widest)) + nMargins);
}
