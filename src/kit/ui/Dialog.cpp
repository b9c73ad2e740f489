/*
 * Runs a modal dialog over a back-end window and turns what that window reports into messages.
 * CEvents forwards each report to the dialog, where functions such as HandleSize pack it into a
 * CMessage for Send. Send tries the dialog's tables, then, for commands, the application's, and
 * last DefaultMessage. The control functions go the other way, straight to m_pWindow. That window
 * exists only while DoModal runs; without it they do nothing or give an empty value.
 */
#include "kit/ui/Dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "kit/ui/PaintDC.h"
#include "kit/ui/WinApp.h"

// Hands what the back end reports to the dialog.
class CDialog::CEvents : public CDialogEvents {
public:
    explicit CEvents(CDialog& dialog) : m_dialog(dialog) {}
    void OnCommand(int nID, int nCode) override { m_dialog.HandleCommand(nID, nCode); }
    bool OnKeyDown(const CKeyPress& key) override { return m_dialog.HandleKey(key); }
    void OnSysCommand(unsigned nCommand, std::intptr_t lParam) override
    {
        m_dialog.HandleSysCommand(nCommand, lParam);
    }
    void OnColumnClick(int nID, int nColumn) override { m_dialog.HandleColumnClick(nID, nColumn); }
    bool OnPaint() override { return m_dialog.HandlePaint(); }
    const CIcon* OnQueryDragIcon() override { return m_dialog.HandleQueryDragIcon(); }
    void OnItemDoubleClick(int nID, int nRow) override { m_dialog.HandleItemDoubleClick(nID, nRow); }
    bool OnListKeyDown(int nID, const CKeyPress& key) override { return m_dialog.HandleListKeyDown(nID, key); }
    void OnContextMenu(int nID, CPoint pt, bool bKeyboard) override
    {
        // A menu asked for by keyboard has no useful mouse position, so (-1, -1) replaces pt;
        // TrackPopupMenu recognises the same pair.
        m_dialog.HandleContextMenu(nID, bKeyboard ? CPoint{-1, -1} : pt);
    }
    void OnSize(CSize clientSize) override { m_dialog.HandleSize(clientSize); }

private:
    CDialog& m_dialog;
};

BEGIN_MESSAGE_MAP(CDialog, CCmdTarget)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    {WM_INITDIALOG, 0, 0,
     [](CCmdTarget& target, CMessage& message) {
         // The row is written out because the handler needs the message itself: OnInitDialog's
         // answer goes back to DoModal in m_lResult.
         static_cast<CDialog&>(target).HandleInitDialog(message);
     }},
END_MESSAGE_MAP()

CDialog::CDialog(int nIDTemplate, CDialog* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    m_pWindow.reset(); // the window goes before the events it reports to
}

// Returns the value given to EndDialog, or -1 when the dialog can't start: no application or back
// end, no such template, no window, or this object is already running.
int CDialog::DoModal()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || pApp->m_pBackend == nullptr || m_pWindow)
        return -1;
    m_pTemplate = pApp->GetResources().FindTemplate(m_nIDTemplate);
    if (m_pTemplate == nullptr)
        return -1;

    CDialog* pOwner = m_pParentWnd != nullptr ? m_pParentWnd : pApp->GetActiveDialog();
    CBackendDialog* pOwnerWindow = pOwner != nullptr ? pOwner->m_pWindow.get() : nullptr;
    // The window keeps reporting to this object, so it is made first. The m_pWindow test above
    // ensures that no window still uses the events object replaced here.
    m_pEvents = std::make_unique<CEvents>(*this);
    m_pWindow = pApp->GetBackend().CreateDialogWindow(*m_pTemplate, pApp->GetResources(),
                                                      pOwnerWindow, *m_pEvents);
    if (!m_pWindow)
        return -1;
    m_systemMenu.m_pWindow = m_pWindow.get();
    // Reset before WM_INITDIALOG, because OnInitDialog may already call EndDialog and because the
    // same object can be run again. The -1 stands if the loop ends without EndDialog.
    m_bEnded = false;
    m_nModalResult = -1;
    pApp->m_runningDialogs.push_back(this);

    CMessage init;
    init.m_nMessage = WM_INITDIALOG;
    Send(init);
    // FALSE from OnInitDialog means that it has placed the focus itself, for instance with
    // GotoDlgCtrl, and the focus is left there.
    if (init.m_lResult != FALSE && !m_bEnded)
        FocusFirstTabStop();

    // A dialog ended during initialisation is never shown, but still goes through the cleanup
    // below.
    if (!m_bEnded) {
        // NOTE: an owner that was already disabled stays so; only what we disabled comes back.
        const bool bDisableOwner = pOwnerWindow != nullptr && pOwnerWindow->IsWindowEnabled();
        if (bDisableOwner)
            pOwnerWindow->EnableWindow(false);
        m_pWindow->Show(pOwnerWindow);
        AfxPumpEvents(); // painted before any work of OnShown
        if (!m_bEnded)
            OnShown();
        // The pumped events or OnShown may have called EndDialog. Its EndModalLoop then came
        // before there was a loop to end, so the loop must not be entered now.
        if (!m_bEnded)
            m_pWindow->RunModalLoop();
        if (bDisableOwner)
            pOwnerWindow->EnableWindow(true);
    }

    // Runs while m_pWindow still exists, so the controls can be read here for the last time.
    OnDestroy();
    auto& running = pApp->m_runningDialogs;
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    // The menu holds a plain pointer to the window and must drop it before the window is
    // destroyed.
    m_systemMenu.m_pWindow = nullptr;
    m_pWindow.reset();
    if (pApp->m_pMainWnd == this)
        pApp->m_pMainWnd = nullptr; // nothing may refer to a dialog whose window is gone
    return m_nModalResult;
}

// The last result wins: EndDialog(IDOK) followed by EndDialog(IDCANCEL) makes DoModal return
// IDCANCEL, while the loop is told to end only once. The window stays until DoModal cleans up, so
// a handler may still use controls after this call.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pWindow)
        m_pWindow->EndModalLoop();
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    // Nothing is bound to members, so taking the controls' data always succeeds.
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnDestroy()
{
}

void CDialog::HandleInitDialog(CMessage& message)
{
    message.m_lResult = OnInitDialog();
}

// ---- Controls.

void CDialog::SetDlgItemText(int nID, const std::string& strText)
{
    if (m_pWindow)
        m_pWindow->SetControlText(nID, strText);
}

int CDialog::GetDlgItemText(int nID, std::string& strText) const
{
    strText = m_pWindow ? m_pWindow->GetControlText(nID) : std::string();
    return static_cast<int>(strText.size());
}

// The text goes from the window straight into the secret, with no std::string in between here.
// Without a window the secret is cleared, so no earlier content is taken for the control's.
int CDialog::GetDlgItemText(int nID, CSecret& secret) const
{
    if (m_pWindow)
        m_pWindow->GetControlSecret(nID, secret);
    else
        secret.Clear();
    return static_cast<int>(secret.Size());
}

int CDialog::GetDlgItemTextUtf8(int nID, std::string& strText) const
{
    strText = m_pWindow ? m_pWindow->GetControlTextUtf8(nID) : std::string();
    return static_cast<int>(strText.size());
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is shown as -1 when signed and as 4294967295 when
    // not.
    const std::string strText = bSigned ? std::to_string(static_cast<int>(nValue))
                                        : std::to_string(nValue);
    SetDlgItemText(nID, strText);
}

// Accepts blanks, a minus sign if bSigned, digits and blanks again, and nothing else: "12a" and
// "+5" fail. Failure returns 0, which is also a valid value, so only pTrans tells them apart. A
// signed " -12 " comes back as 4294967284, to be cast to int by the caller.
UINT CDialog::GetDlgItemInt(int nID, BOOL* pTrans, BOOL bSigned) const
{
    if (pTrans != nullptr)
        *pTrans = FALSE;
    std::string strText;
    GetDlgItemText(nID, strText);
    std::size_t i = 0;
    while (i < strText.size() && (strText[i] == ' ' || strText[i] == '\t'))
        ++i;
    bool bNegative = false;
    if (bSigned && i < strText.size() && strText[i] == '-') {
        bNegative = true;
        ++i;
    }
    // Marks where the digits must start; if the loop doesn't move past it, the text was empty or
    // only a sign.
    const std::size_t nDigits = i;
    long long nValue = 0;
    // The cast keeps bytes above 127 from reaching isdigit as negative values, for which it is
    // undefined.
    for (; i < strText.size() && std::isdigit(static_cast<unsigned char>(strText[i])); ++i) {
        nValue = nValue * 10 + (strText[i] - '0');
        if (nValue > 0xFFFFFFFFLL)
            return 0; // out of range, and further digits could only overflow
    }
    if (i == nDigits)
        return 0;
    while (i < strText.size() && (strText[i] == ' ' || strText[i] == '\t'))
        ++i;
    if (i != strText.size())
        return 0;
    if (bNegative)
        nValue = -nValue;
    // The loop's limit only bounds the magnitude, so the exact range is tested once the sign is
    // known. 3000000000 passes the loop and is valid unsigned, but is refused when signed.
    if (bSigned ? (nValue < INT_MIN || nValue > INT_MAX) : nValue > UINT_MAX)
        return 0;
    if (pTrans != nullptr)
        *pTrans = TRUE;
    return bSigned ? static_cast<UINT>(static_cast<int>(nValue)) : static_cast<UINT>(nValue);
}

void CDialog::CheckDlgButton(int nID, UINT nCheck)
{
    if (m_pWindow)
        m_pWindow->SetCheck(nID, static_cast<int>(nCheck));
}

// Both ends of the range are included. An nIDCheck outside it leaves the whole group unchecked.
void CDialog::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
{
    for (int nID = nIDFirst; nID <= nIDLast; ++nID)
        CheckDlgButton(nID, nID == nIDCheck ? 1 : 0);
}

// Gives the lowest checked number in the range, or 0 when none is checked.
int CDialog::GetCheckedRadioButton(int nIDFirst, int nIDLast) const
{
    for (int nID = nIDFirst; nID <= nIDLast; ++nID)
        if (IsDlgButtonChecked(nID))
            return nID;
    return 0;
}

UINT CDialog::IsDlgButtonChecked(int nID) const
{
    return m_pWindow ? static_cast<UINT>(m_pWindow->GetCheck(nID)) : 0;
}

void CDialog::SetDlgItemTooltip(int nID, const std::string& strText)
{
    if (m_pWindow)
        m_pWindow->SetControlTooltip(nID, strText);
}

void CDialog::GotoDlgCtrl(int nID)
{
    if (m_pWindow)
        m_pWindow->SetFocus(nID);
}

// ---- The window.

CMenu* CDialog::GetSystemMenu(BOOL /*bRevert*/)
{
    // NOTE: the kit keeps no copy of the system's default menu to revert to; the program only
    // ever appends to the current one.
    return m_pWindow && m_pWindow->HasSystemMenu() ? &m_systemMenu : nullptr;
}

void CDialog::SetIcon(const CIcon* pIcon, BOOL bBigIcon)
{
    if (m_pWindow)
        m_pWindow->SetIcon(pIcon, bBigIcon != FALSE);
}

BOOL CDialog::IsIconic() const
{
    return m_pWindow && m_pWindow->IsIconic();
}

void CDialog::GetClientRect(CRect* pRect) const
{
    const CSize size = m_pWindow ? m_pWindow->GetClientSize() : CSize{};
    *pRect = CRect{0, 0, size.cx, size.cy};
}

// m_nCode and m_nID stay 0 here and are not taken from wParam. Table rows for commands compare
// those fields, so commands are sent with SendCommand.
LRESULT CDialog::SendMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CMessage message;
    message.m_nMessage = nMessage;
    message.m_wParam = wParam;
    message.m_lParam = lParam;
    Send(message);
    return message.m_lResult;
}

// ---- Dispatch.

void CDialog::Send(CMessage& message)
{
    if (DispatchMessage(message))
        return;
    // Commands no dialog table holds go on to the application (ID_HELP lives there).
    if (message.m_nMessage == WM_COMMAND) {
        if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->DispatchMessage(message))
            return;
    }
    DefaultMessage(message);
}

void CDialog::DefaultMessage(CMessage& message)
{
    switch (message.m_nMessage) {
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(message.m_wParam), message.m_lParam);
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_ICONERASEBKGND:
        // wParam must hold a CPaintDC pointer cast to an integer; nothing here can check that.
        // With 0 nothing is erased, but the answer is still TRUE.
        if (message.m_wParam != 0)
            reinterpret_cast<CPaintDC*>(message.m_wParam)->EraseIconBackground();
        message.m_lResult = TRUE;
        break;
    // m_lResult keeps the sender's value, normally 0. An unhandled drag-icon query therefore
    // yields a null icon, and an unhandled list key yields false.
    default:
        break;
    }
}

void CDialog::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The close command becomes the cancel command, as the platform's dialogs do.
    if ((nID & 0xFFF0) == SC_CLOSE)
        SendCommand(IDCANCEL);
    else if (m_pWindow)
        m_pWindow->DefaultSysCommand(nID, lParam);
}

// Draws nothing itself; the flag makes HandlePaint return false, which tells the back end that the
// dialog did not paint.
void CDialog::OnPaint()
{
    m_bDefaultPaint = true;
}

void CDialog::SendCommand(int nID, int nCode)
{
    CMessage message;
    message.m_nMessage = WM_COMMAND;
    message.m_nCode = nCode;
    message.m_nID = nID;
    // Number in the low word, code in the high word: nID 5 with nCode 2 gives 0x00020005. The
    // words cut both to 16 bits, while m_nID and m_nCode keep the full values that the tables
    // compare.
    message.m_wParam = static_cast<WPARAM>(static_cast<unsigned>(nID) & 0xFFFF) |
                       (static_cast<WPARAM>(static_cast<unsigned>(nCode) & 0xFFFF) << 16);
    Send(message);
}

void CDialog::HandleCommand(int nID, int nCode)
{
    SendCommand(nID, nCode);
}

void CDialog::HandleSysCommand(unsigned nCommand, std::intptr_t lParam)
{
    CMessage message;
    message.m_nMessage = WM_SYSCOMMAND;
    message.m_wParam = nCommand;
    message.m_lParam = lParam;
    Send(message);
}

LRESULT CDialog::SendNotify(NMHDR& hdr, void* pNotify)
{
    // As the platform sends a control's notification: WM_NOTIFY from control hdr.idFrom,
    // lParam the whole structure that begins with hdr.
    CMessage message;
    message.m_nMessage = WM_NOTIFY;
    message.m_nCode = hdr.code;
    message.m_nID = hdr.idFrom;
    message.m_wParam = static_cast<WPARAM>(hdr.idFrom);
    // The structure lives on the caller's stack. Send finishes before the caller returns, so a
    // handler may use the pointer but must not keep it.
    message.m_pNMHDR = &hdr;
    message.m_lParam = reinterpret_cast<LPARAM>(pNotify);
    Send(message);
    return message.m_lResult;
}

void CDialog::HandleColumnClick(int nID, int nColumn)
{
    // A header click belongs to no row, hence -1; the column travels in the field after it.
    NMLISTVIEW notify{{nID, LVN_COLUMNCLICK}, -1, nColumn};
    SendNotify(notify.hdr, &notify);
}

void CDialog::HandleSize(CSize clientSize)
{
    CMessage message;
    message.m_nMessage = WM_SIZE;
    // Width in the low word, height in the high word, as ON_WM_SIZE unpacks them: 800 by 600
    // becomes 0x02580320. A side above 65535 would lose its upper bits.
    message.m_lParam = static_cast<LPARAM>((static_cast<unsigned>(clientSize.cx) & 0xFFFF) |
                                           ((static_cast<unsigned>(clientSize.cy) & 0xFFFF) << 16));
    Send(message);
}

bool CDialog::HandlePaint()
{
    // Cleared for each paint, since an earlier one may have left it set. It is set again only if
    // CDialog::OnPaint runs.
    m_bDefaultPaint = false;
    CMessage message;
    message.m_nMessage = WM_PAINT;
    Send(message);
    return !m_bDefaultPaint;
}

const CIcon* CDialog::HandleQueryDragIcon()
{
    CMessage message;
    message.m_nMessage = WM_QUERYDRAGICON;
    Send(message);
    return reinterpret_cast<const CIcon*>(message.m_lResult);
}

// ---- A list's rows: double clicks, keys and the context menu.

void CDialog::HandleItemDoubleClick(int nID, int nRow)
{
    NMITEMACTIVATE notify{{nID, NM_DBLCLK}, nRow, 0};
    SendNotify(notify.hdr, &notify);
}

bool CDialog::HandleListKeyDown(int nID, const CKeyPress& key)
{
    NMLVKEYDOWN notify{{nID, LVN_KEYDOWN}, static_cast<unsigned short>(key.m_eKey), key.m_bShift, key.m_bCtrl,
                       key.m_bAlt};
    // True when the handler stored a nonzero value through pResult.
    return SendNotify(notify.hdr, &notify) != 0;
}

void CDialog::HandleContextMenu(int nID, CPoint pt)
{
    CMessage message;
    message.m_nMessage = WM_CONTEXTMENU;
    message.m_wParam = static_cast<WPARAM>(nID);
    // Points at this function's own parameter, which is valid only until Send returns.
    message.m_lParam = reinterpret_cast<LPARAM>(&pt);
    Send(message);
}

unsigned CDialog::TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint point)
{
    if (!m_pWindow)
        return 0;
    // Both coordinates must be -1: (-1, 40) is an ordinary point, which can occur on a monitor
    // left of the primary one.
    const bool bAtControl = point.x == -1 && point.y == -1;
    return m_pWindow->TrackPopupMenu(nID, entries, point, bAtControl);
}
