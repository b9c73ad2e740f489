/*
 * Holds a dialog's controls, list rows, system menu and focus in memory, so a program can drive
 * its dialog with no window system behind it. The constructor builds the controls from the
 * template; later calls look one up by ID and read or change its record. Actions posted by the
 * user's side reach the program's thread through the back end's WaitForAction, which RunModalLoop
 * calls in a loop until EndModalLoop is called or the user gives up. Changes the program must hear
 * of go out through CDialogEvents, after the new state is stored. Windows, screen log and popup
 * menus are shared through the back end.
 */
#include "kit/ui/memory/MemoryDialog.h"

#include <algorithm>

#include "kit/sys/ServerText.h"
#include "kit/ui/memory/MemoryBackend.h"

namespace {

// Records what the program paints into the dialog's last-paint record.
class CMemoryPainter : public CBackendPainter {
public:
    // Keeps a reference to the dialog's own record, so the painter must not outlive the dialog.
    // Erases and draws add to what the record already holds; nothing is cleared here.
    explicit CMemoryPainter(CMemoryPaint& paint) : m_paint(paint) {}
    void EraseIconBackground() override { ++m_paint.m_nIconErases; }
    void DrawIcon(int x, int y, const CIcon& icon) override { m_paint.m_draws.push_back({x, y, &icon}); }

private:
    CMemoryPaint& m_paint;
};

} // namespace

// The dialog keeps references to the back end, the template and the events, and each control
// points into the template's control list, so these must outlive the dialog.
CMemoryDialog::CMemoryDialog(CMemoryBackend& backend, const CDialogTemplate& dialogTemplate,
                             const CResourceTable& resources, CMemoryDialog* pOwner,
                             CDialogEvents& events)
    : m_backend(backend), m_template(dialogTemplate), m_pOwner(pOwner), m_events(events)
{
    // Dialog units to pixels with the base units of an 8-point sans serif (6 x 13 pixels).
    m_clientSize = CSize{dialogTemplate.m_cx * 6 / 4, dialogTemplate.m_cy * 13 / 8};
    for (const CControlTemplate& controlTemplate : dialogTemplate.m_controls) {
        CMemoryControl control;
        control.m_pTemplate = &controlTemplate;
        control.m_bEnabled = !(controlTemplate.m_dwStyle & WS_DISABLED);
        // Both edges are converted, not the width, so controls that touch in dialog units still
        // touch in pixels after the integer division. With x 7 and cx 5, left is 42/4 = 10 and
        // right is 72/4 = 18: 8 pixels wide, where converting the width alone would give 7.
        control.m_rect = CRect{controlTemplate.m_x * 6 / 4, controlTemplate.m_y * 13 / 8,
                               (controlTemplate.m_x + controlTemplate.m_cx) * 6 / 4,
                               (controlTemplate.m_y + controlTemplate.m_cy) * 13 / 8};
        if (IsStaticIcon(controlTemplate))
            control.m_pIcon = resources.FindIcon(controlTemplate.m_nIcon);
        else
            control.m_strText = std::string(controlTemplate.m_strText);
        m_controls.push_back(control);
    }
    // The menu starts with these entries only if the template asks for a system menu; the
    // program's own entries are appended after them.
    if (dialogTemplate.m_dwStyle & WS_SYSMENU) {
        m_systemMenu.push_back({SC_MOVE, "&Move", false});
        m_systemMenu.push_back({SC_CLOSE, "&Close\tAlt+F4", false});
    }
    // The back end holds a plain pointer from here on, even before the window is shown; the
    // destructor takes it out again.
    m_backend.m_windows.push_back(this);
}

CMemoryDialog::~CMemoryDialog()
{
    // A window that was created but not shown left no "show" in the log, so it leaves no "close"
    // either.
    if (m_bVisible)
        m_backend.m_screenLog.push_back("close " + std::to_string(m_template.m_nID));
    auto& windows = m_backend.m_windows;
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void CMemoryDialog::Show(CBackendDialog* pOwner)
{
    m_pOwner = static_cast<CMemoryDialog*>(pOwner);
    // Texts and log entry are taken on the first call only. A later call changes just the owner,
    // so TextWhenShown keeps giving the texts of the first showing.
    if (!m_bVisible) {
        for (const CMemoryControl& control : m_controls)
            m_textsWhenShown.push_back(control.m_strText);
        m_backend.m_screenLog.push_back("show " + std::to_string(m_template.m_nID));
    }
    m_bVisible = true;
}

std::string CMemoryDialog::TextWhenShown(int nID) const
{
    // The saved texts run parallel to m_controls, index for index. Before the first Show the list
    // is empty, so the loop does not run and the result is an empty string.
    for (std::size_t i = 0; i < m_controls.size() && i < m_textsWhenShown.size(); ++i)
        if (m_controls[i].m_pTemplate->m_nID == nID)
            return m_textsWhenShown[i];
    return {};
}

// Each action runs to its end on this thread, and the flag is looked at only between actions. So
// EndModalLoop, called from inside an action, lets that action finish first.
void CMemoryDialog::RunModalLoop()
{
    while (!m_bEndLoop) {
        std::function<void()> fnAction = m_backend.WaitForAction();
        // An empty function means the user has given up on the program; leaving the loop lets the
        // program run out.
        if (!fnAction)
            break;
        fnAction();
    }
    // Cleared after the loop and not before it: an EndModalLoop that came before the loop began
    // still ends it at once, and the dialog can run another loop later.
    m_bEndLoop = false;
}

void CMemoryDialog::EndModalLoop()
{
    m_bEndLoop = true;
}

void CMemoryDialog::EnableWindow(bool bEnable)
{
    m_bEnabled = bEnable;
}

bool CMemoryDialog::IsWindowEnabled() const
{
    return m_bEnabled;
}

bool CMemoryDialog::IsIconic() const
{
    return m_bIconic;
}

CSize CMemoryDialog::GetClientSize() const
{
    return m_clientSize;
}

void CMemoryDialog::SetIcon(const CIcon* pIcon, bool bBig)
{
    (bBig ? m_pBigIcon : m_pSmallIcon) = pIcon;
}

std::unique_ptr<CBackendPainter> CMemoryDialog::BeginPaint()
{
    return std::make_unique<CMemoryPainter>(m_lastPaint);
}

bool CMemoryDialog::HasSystemMenu() const
{
    return (m_template.m_dwStyle & WS_SYSMENU) != 0;
}

void CMemoryDialog::AppendSystemMenuSeparator()
{
    m_systemMenu.push_back({0, {}, true});
}

void CMemoryDialog::AppendSystemMenuItem(unsigned nCommand, const std::string& strText)
{
    m_systemMenu.push_back({nCommand, strText, false});
}

// Records the command as it came, low bits included, and acts only on minimize and restore. Other
// commands, closing among them, change nothing but the record.
void CMemoryDialog::DefaultSysCommand(unsigned nCommand, std::intptr_t lParam)
{
    m_defaultSysCommands.emplace_back(nCommand, lParam);
    // The platform uses the low four bits of a system command itself, so they are masked off
    // before comparing: 0xF022 counts as SC_MINIMIZE, 0xF020.
    if ((nCommand & 0xFFF0) == SC_MINIMIZE)
        m_bIconic = true;
    else if ((nCommand & 0xFFF0) == SC_RESTORE)
        m_bIconic = false;
}

CMemoryControl* CMemoryDialog::FindControl(int nID)
{
    // IDC_STATIC is the ID that labels share, so it cannot name one control. For other IDs the
    // first match in template order wins.
    if (nID == IDC_STATIC)
        return nullptr;
    for (CMemoryControl& control : m_controls)
        if (control.m_pTemplate->m_nID == nID)
            return &control;
    return nullptr;
}

const CMemoryControl* CMemoryDialog::FindControl(int nID) const
{
    return const_cast<CMemoryDialog*>(this)->FindControl(nID);
}

// Gives null for a control that is not a list view as well as for an unknown ID, so the list
// methods need only one check before they touch columns or rows.
CMemoryControl* CMemoryDialog::FindList(int nID)
{
    CMemoryControl* pControl = FindControl(nID);
    return pControl != nullptr && pControl->m_pTemplate->m_eClass == EControlClass::ListView
               ? pControl
               : nullptr;
}

const CMemoryControl* CMemoryDialog::FindList(int nID) const
{
    return const_cast<CMemoryDialog*>(this)->FindList(nID);
}

void CMemoryDialog::SetControlText(int nID, const std::string& strText)
{
    if (CMemoryControl* pControl = FindControl(nID)) {
        // Compared before the text is overwritten. Setting the same text again sends no
        // notification, so a handler that writes back an unchanged text does not call itself
        // without end.
        const bool bChanged = pControl->m_strText != strText;
        pControl->m_strText = strText;
        pControl->m_bTextSelected = false;
        // Sent last, so a handler that reads the control already gets the new text.
        if (bChanged)
            NotifyChange(*pControl);
    }
}

void CMemoryDialog::NotifyChange(const CMemoryControl& control)
{
    if (control.m_pTemplate->m_eClass == EControlClass::Edit)
        m_events.OnCommand(control.m_pTemplate->m_nID, EN_CHANGE);
}

std::string CMemoryDialog::GetControlText(int nID) const
{
    const CMemoryControl* pControl = FindControl(nID);
    return pControl != nullptr ? pControl->m_strText : std::string();
}

void CMemoryDialog::GetControlSecret(int nID, CSecret& secret) const
{
    const CMemoryControl* pControl = FindControl(nID);
    // The stored text is handed over as a view, without a temporary string in between. An unknown
    // control assigns an empty view, so the secret is still assigned.
    secret.Assign(pControl != nullptr ? std::string_view(pControl->m_strText) : std::string_view());
}

std::string CMemoryDialog::GetControlTextUtf8(int nID) const
{
    // Control texts are held as Windows-1252 bytes; this converts them on the way out, and an
    // unknown control goes in as an empty string.
    return Utf8FromCp1252(GetControlText(nID));
}

void CMemoryDialog::SetCheck(int nID, int nCheck)
{
    // Any nonzero value is stored as 1, so a third state such as 2 reads back as 1. Controls that
    // cannot be checked are left alone.
    if (CMemoryControl* pControl = FindControl(nID); pControl != nullptr && IsCheckable(*pControl->m_pTemplate))
        pControl->m_nCheck = nCheck != 0 ? 1 : 0;
}

int CMemoryDialog::GetCheck(int nID) const
{
    const CMemoryControl* pControl = FindControl(nID);
    return pControl != nullptr ? pControl->m_nCheck : 0;
}

void CMemoryDialog::EnableControl(int nID, bool bEnable)
{
    if (CMemoryControl* pControl = FindControl(nID)) {
        pControl->m_bEnabled = bEnable;
        // A disabled control cannot hold the focus; 0 means that no control has it.
        if (!bEnable && m_nFocus == nID)
            m_nFocus = 0;
    }
}

bool CMemoryDialog::IsControlEnabled(int nID) const
{
    const CMemoryControl* pControl = FindControl(nID);
    return pControl != nullptr && pControl->m_bEnabled;
}

void CMemoryDialog::SetFocus(int nID)
{
    CMemoryControl* pControl = FindControl(nID);
    // A refused request leaves the focus where it was.
    if (pControl == nullptr || !pControl->m_bEnabled)
        return;
    m_nFocus = nID;
    pControl->m_bTextSelected = pControl->m_pTemplate->m_eClass == EControlClass::Edit;
}

void CMemoryDialog::FocusByMouse(int nID)
{
    // SetFocus must come first: it selects the whole text of an edit box, as the keyboard does,
    // and the next step takes that selection back.
    SetFocus(nID);
    if (CMemoryControl* pControl = FindControl(nID))
        pControl->m_bTextSelected = false;
}

int CMemoryDialog::GetFocus() const
{
    return m_nFocus;
}

int CMemoryDialog::InsertColumn(int nID, int nColumn, const std::string& strHeading, int nFormat,
                                int nWidth, int nSubItem)
{
    CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nColumn < 0)
        return -1;
    // A position past the end appends: with 2 columns, asking for 5 inserts at 2 and returns 2.
    // Rows already in the list keep their texts as they are, so GetItemText gives an empty string
    // for a subitem they lack.
    const int nIndex = std::min(nColumn, static_cast<int>(pList->m_columns.size()));
    pList->m_columns.insert(pList->m_columns.begin() + nIndex, {strHeading, nFormat, nWidth, nSubItem});
    return nIndex;
}

// Adds nCount rows in one step and returns the index of the first, or -1 if an argument is out of
// range. nStateRow counts within the new rows, not the list: 3 rows inserted at 10 with nStateRow
// 1 put the state on row 11.
int CMemoryDialog::InsertItems(int nID, int nIndex, const std::intptr_t* pData, int nCount, int nStateRow,
                               unsigned nState, unsigned nStateMask, const CListTextSource& texts)
{
    CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nIndex < 0 || nCount < 0 || (nCount > 0 && (nStateRow < 0 || nStateRow >= nCount)))
        return -1;
    const int nAt = std::min(nIndex, static_cast<int>(pList->m_rows.size()));
    // An empty batch is no failure, but it does not count as a batch insert. Leaving here also
    // keeps nStateRow, unchecked for an empty batch, from being used as an index.
    if (nCount == 0)
        return nAt;
    // The batch is completed before the list is touched, so the text source is asked while the
    // list still has its old rows.
    std::vector<CMemoryRow> batch(static_cast<std::size_t>(nCount));
    // At least one text is fetched, so a list without columns still has its item text.
    const std::size_t nTexts = std::max<std::size_t>(1, pList->m_columns.size());
    for (int i = 0; i < nCount; ++i) {
        CMemoryRow& row = batch[static_cast<std::size_t>(i)];
        row.m_nData = pData[i];
        row.m_texts.resize(nTexts);
        for (std::size_t nSubItem = 0; nSubItem < nTexts; ++nSubItem)
            row.m_texts[nSubItem] = texts.GetItemText(row.m_nData, static_cast<int>(nSubItem));
    }
    batch[static_cast<std::size_t>(nStateRow)].m_nState = nState & nStateMask;
    if (batch[static_cast<std::size_t>(nStateRow)].m_nState & LVIS_FOCUSED) // one row at most has the focus
        for (CMemoryRow& other : pList->m_rows)
            other.m_nState &= ~static_cast<unsigned>(LVIS_FOCUSED);
    pList->m_rows.insert(pList->m_rows.begin() + nAt, std::make_move_iterator(batch.begin()),
                         std::make_move_iterator(batch.end()));
    ++pList->m_nBatchInserts;
    return nAt;
}

std::string CMemoryDialog::GetItemText(int nID, int nRow, int nSubItem) const
{
    const CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nRow < 0 || nRow >= static_cast<int>(pList->m_rows.size()) || nSubItem < 0 ||
        nSubItem >= static_cast<int>(pList->m_rows[nRow].m_texts.size()))
        return {};
    return pList->m_rows[nRow].m_texts[nSubItem];
}

std::intptr_t CMemoryDialog::GetItemData(int nID, int nRow) const
{
    const CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nRow < 0 || nRow >= static_cast<int>(pList->m_rows.size()))
        return 0;
    return pList->m_rows[nRow].m_nData;
}

int CMemoryDialog::GetItemCount(int nID) const
{
    const CMemoryControl* pList = FindList(nID);
    return pList != nullptr ? static_cast<int>(pList->m_rows.size()) : 0;
}

// The search starts after nStart, so -1 covers the whole list and passing back the last result
// walks the matches. With rows 2 and 5 selected, -1 gives 2, 2 gives 5, and 5 gives -1.
int CMemoryDialog::GetNextItem(int nID, int nStart, unsigned nFlags) const
{
    const CMemoryControl* pList = FindList(nID);
    if (pList == nullptr)
        return -1;
    const unsigned nWanted = nFlags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int nRow = std::max(nStart + 1, 0); nRow < static_cast<int>(pList->m_rows.size()); ++nRow) {
        unsigned nHas = 0;
        if (pList->m_rows[nRow].m_nState & LVIS_SELECTED)
            nHas |= LVNI_SELECTED;
        if (pList->m_rows[nRow].m_nState & LVIS_FOCUSED)
            nHas |= LVNI_FOCUSED;
        // A row must have every state asked for. When neither selected nor focused is asked for,
        // the next row matches whatever its state.
        if ((nHas & nWanted) == nWanted)
            return nRow;
    }
    return -1;
}

// order[i] is the old index of the row that goes to place i: {2, 0, 1} turns A, B, C into C, A, B.
// Data and state travel with the row. Only the length is checked; the caller must give each index
// exactly once, because the rows are moved out of the old list.
bool CMemoryDialog::ReorderItems(int nID, std::span<const int> order)
{
    CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || order.size() != pList->m_rows.size())
        return false;
    std::vector<CMemoryRow> rows;
    rows.reserve(order.size());
    for (const int nRow : order)
        rows.push_back(std::move(pList->m_rows[static_cast<std::size_t>(nRow)]));
    pList->m_rows = std::move(rows);
    return true;
}

bool CMemoryDialog::DeleteAllItems(int nID)
{
    CMemoryControl* pList = FindList(nID);
    if (pList == nullptr)
        return false;
    pList->m_rows.clear();
    return true;
}

int CMemoryDialog::GetColumnWidth(int nID, int nColumn) const
{
    const CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nColumn < 0 || nColumn >= static_cast<int>(pList->m_columns.size()))
        return -1;
    return pList->m_columns[static_cast<std::size_t>(nColumn)].m_nWidth;
}

bool CMemoryDialog::SetColumnWidth(int nID, int nColumn, int nWidth)
{
    CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nColumn < 0 || nColumn >= static_cast<int>(pList->m_columns.size()))
        return false;
    CMemoryColumn& column = pList->m_columns[static_cast<std::size_t>(nColumn)];
    if (nWidth == LVSCW_AUTOSIZE) {
        std::size_t nWidest = 0;
        // The texts are found by the column's subitem, which may differ from its position. The
        // heading does not count: a longest text of 10 bytes gives 10 * 6 + 12 = 72, and a list
        // without rows gives 12.
        const auto nSubItem = static_cast<std::size_t>(column.m_nSubItem);
        for (const CMemoryRow& row : pList->m_rows)
            if (nSubItem < row.m_texts.size())
                nWidest = std::max(nWidest, row.m_texts[nSubItem].size());
        nWidth = static_cast<int>(nWidest) * MEMORY_CHAR_WIDTH + MEMORY_COLUMN_MARGIN;
    }
    column.m_nWidth = nWidth;
    return true;
}

void CMemoryDialog::SetIconic(bool bIconic, CSize clientSize)
{
    m_bIconic = bIconic;
    m_clientSize = clientSize;
}

// Changes one row, or each row when nRow is -1. That is why -1 passes the range check, and why it
// succeeds even on an empty list.
bool CMemoryDialog::SetItemState(int nID, int nRow, unsigned nState, unsigned nStateMask)
{
    CMemoryControl* pList = FindList(nID);
    if (pList == nullptr || nRow < -1 || nRow >= static_cast<int>(pList->m_rows.size()))
        return false;
    for (int i = 0; i < static_cast<int>(pList->m_rows.size()); ++i) {
        if (nRow != -1 && i != nRow)
            continue;
        unsigned& nRowState = pList->m_rows[i].m_nState;
        // One row holds the focus: giving it to one takes it from the others.
        if ((nStateMask & nState & LVIS_FOCUSED) != 0)
            for (CMemoryRow& other : pList->m_rows)
                other.m_nState &= ~LVIS_FOCUSED;
        // Only bits in the mask change: state 3 with mask 2 and new state 0 becomes 1. This must
        // follow the loop above, which takes the focus from this row too; here the row gets it
        // back.
        nRowState = (nRowState & ~nStateMask) | (nState & nStateMask);
    }
    return true;
}

unsigned CMemoryDialog::TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint /*pt*/,
                                       bool bAtControl)
{
    if (FindControl(nID) == nullptr)
        return 0;
    // Blocks the program's thread until the user chooses or dismisses. The entries are copied, so
    // the back end's record of the menu does not depend on the caller's span.
    return m_backend.RunPopupMenu(CMemoryPopupMenu{nID, {entries.begin(), entries.end()}, bAtControl});
}

CRect CMemoryDialog::GetControlRect(int nID) const
{
    const CMemoryControl* pControl = FindControl(nID);
    return pControl != nullptr ? pControl->m_rect : CRect{};
}

bool CMemoryDialog::MoveControl(int nID, const CRect& rect)
{
    CMemoryControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return false;
    pControl->m_rect = rect;
    return true;
}

void CMemoryDialog::SetSortMark(int nID, int nColumn, bool bAscending)
{
    if (CMemoryControl* pList = FindList(nID)) {
        pList->m_nSortColumn = nColumn;
        pList->m_bSortAscending = bAscending;
    }
}

void CMemoryDialog::ScrollToTop(int nID)
{
    if (CMemoryControl* pList = FindList(nID)) {
        pList->m_nTopRow = 0;
        pList->m_nScrollX = 0;
    }
}

bool CMemoryDialog::Resize(CSize clientSize)
{
    if (!(m_template.m_dwStyle & WS_THICKFRAME))
        return false;
    // The same conversion as in the constructor, so the minimum is the size the window began with.
    // A 200 x 100 template gives 300 x 162; a drag to 250 x 400 then ends at 300 x 400.
    const CSize minimum{m_template.m_cx * 6 / 4, m_template.m_cy * 13 / 8};
    const CSize size{std::max(clientSize.cx, minimum.cx), std::max(clientSize.cy, minimum.cy)};
    if (size == m_clientSize)
        return false;
    // Stored before OnSize, so a handler that asks GetClientSize while it lays out the controls
    // gets the new size.
    m_clientSize = size;
    m_events.OnSize(size);
    return true;
}
