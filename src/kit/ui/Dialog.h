#pragma once
#include <memory>
#include <span>
#include <string>

#include "kit/ui/Backend.h"
#include "kit/ui/CmdTarget.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/ListCtrl.h"
#include "kit/ui/Menu.h"

// A modal dialog built from one of the program's templates. A program derives its dialogs
// from CDialog, overrides OnInitDialog, OnOK and OnCancel, and adds an event table for the
// rest. The kit's own table sends IDOK to OnOK, IDCANCEL to OnCancel and WM_INITDIALOG to
// OnInitDialog; commands no dialog table holds go on to the application's table (ID_HELP).
//
// The dialog manager's rules live here for the back ends that leave the keyboard to the kit
// (qt, memory; win32 has the platform's own, see Backend.h), matching the platform's: Tab
// and Shift+Tab move among the enabled tab stops in template order; Enter clicks the focused
// push button, else the default push button, else sends IDOK; Escape sends IDCANCEL;
// Alt+letter (a bare letter too while the focus is not in an edit box) acts on the control
// whose text marks that letter with '&' (a button or check box takes the focus and is
// clicked, a label moves the focus to the next tab stop); a radio group (from a WS_GROUP
// control to the next) is one tab stop entered at its checked button, and the arrow keys
// move and click within it; F1 sends ID_HELP through the main
// window; Alt+F4 and the close box send SC_CLOSE, which becomes IDCANCEL.
class CDialog : public CCmdTarget {
public:
    // The dialog of template nIDTemplate; with pParentWnd null the dialog in front (the
    // main dialog, for this program's secondary dialogs) becomes the owner.
    explicit CDialog(int nIDTemplate, CDialog* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the window, runs OnInitDialog, disables the owner, shows the window centred
    // (over the owner, or on the work area) and processes input until EndDialog. Destroys
    // the window, enables the owner again and returns EndDialog's result (-1 when the window
    // could not be made).
    virtual int DoModal();

    // Ends the modal run with nResult once the current handler returns.
    void EndDialog(int nResult);

    // The start of the dialog, before it is shown. TRUE: the kit puts the focus on the first
    // tab stop; FALSE: the handler has placed the focus itself.
    virtual BOOL OnInitDialog();

    // The OK command: ends the dialog with IDOK.
    virtual void OnOK();

    // The cancel command: ends the dialog with IDCANCEL.
    virtual void OnCancel();

    // The window has just been shown and painted, before it takes input: work the user should
    // see start (a first connect) goes here, not into OnInitDialog, which runs while the
    // window is still hidden.
    virtual void OnShown() {}

    // The Escape key, on every back end (the close box, Alt+F4 and a Cancel button do not come
    // here). Sends IDCANCEL.
    virtual void OnEscapeKey();

    // The window is about to be destroyed, however the modal run ended (EndDialog, or the
    // back end's loop giving up); its controls can still be read.
    virtual void OnDestroy();

    int GetTemplateID() const { return m_nIDTemplate; }

    // ---- Controls by number (valid while the window exists).
    void SetDlgItemText(int nID, const std::string& strText);
    // Copies the control's whole text into strText; returns its length.
    int GetDlgItemText(int nID, std::string& strText) const;
    // The same for a password: the text goes straight into secret.
    int GetDlgItemText(int nID, CSecret& secret) const;
    // The control's text as UTF-8 (Backend.h, GetControlTextUtf8); its length in bytes.
    int GetDlgItemTextUtf8(int nID, std::string& strText) const;
    // Writes nValue as decimal, signed (as int) or unsigned.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // Reads the text as decimal: optional blanks, a '-' only when bSigned, digits to the end.
    // Anything else, an empty text or a value out of range gives 0 with *pTrans FALSE.
    UINT GetDlgItemInt(int nID, BOOL* pTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;
    // Checks radio button nIDCheck and unchecks the others numbered nIDFirst to nIDLast.
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck);
    // The first checked button numbered nIDFirst to nIDLast, or 0 when none is checked.
    int GetCheckedRadioButton(int nIDFirst, int nIDLast) const;
    void GotoDlgCtrl(int nID);
    // The control's tooltip (Backend.h, SetControlTooltip); empty: none.
    void SetDlgItemTooltip(int nID, const std::string& strText);
    // The list control nID (its calls do nothing while there is no window).
    CListCtrl GetListCtrl(int nID) const { return CListCtrl(m_pWindow.get(), nID); }

    // ---- The window.
    // The window menu, or null when the window has none (or does not exist).
    CMenu* GetSystemMenu(BOOL bRevert);
    void SetIcon(const CIcon* pIcon, BOOL bBigIcon);
    BOOL IsIconic() const;
    void GetClientRect(CRect* pRect) const;
    // Sends a message to this dialog's event tables, with the kit's default processing for
    // what they do not hold (WM_ICONERASEBKGND erases the icon's background of the CPaintDC
    // whose GetSafeHdc is wParam).
    LRESULT SendMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0);

    // Shows a popup menu of entries for control nID at screen point point ((-1, -1): where the
    // keyboard user works, as OnContextMenu reports it) and returns the command chosen, or 0.
    unsigned TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint point);

    // The back end's window, or null outside DoModal.
    CBackendDialog* GetBackendWindow() const { return m_pWindow.get(); }

protected:
    // Default processing, for handlers that pass on what they do not handle.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    friend class CPaintDC;

    class CEvents; // what the back end reports, handed on to the Handle functions
    void HandleCommand(int nID, int nCode);
    bool HandleKey(const CKeyPress& key);
    void HandleSysCommand(unsigned nCommand, std::intptr_t lParam);
    void HandleColumnClick(int nID, int nColumn);
    bool HandlePaint();
    const CIcon* HandleQueryDragIcon();
    void HandleItemDoubleClick(int nID, int nRow);
    bool HandleListKeyDown(int nID, const CKeyPress& key);
    void HandleContextMenu(int nID, CPoint pt);
    void HandleSize(CSize clientSize);

    void HandleInitDialog(CMessage& message);
    void Send(CMessage& message);        // tables, then the kit's default processing
    LRESULT SendNotify(NMHDR& hdr, void* pNotify); // a list's WM_NOTIFY; the handler's result
    void DefaultMessage(CMessage& message);
    void SendCommand(int nID, int nCode = BN_CLICKED);
    void ClickButton(int nIndex);        // a click by the keyboard: toggles an auto check box

    // The dialog manager (DialogManager.cpp).
    int FindControl(int nID) const;      // template index, or -1
    bool IsUsable(int nIndex) const;     // enabled and visible
    int FocusIndex() const;
    int NextTabStop(int nFrom, bool bBackward) const;
    void FocusFirstTabStop();
    int CheckedRadioOf(int nIndex) const; // its group's checked radio button, else nIndex
    bool HandleTab(bool bBackward);
    bool HandleArrow(bool bBackward);
    bool HandleEnter();
    bool HandleEscape();
    bool HandleMnemonic(char chLetter);

    int m_nIDTemplate;
    CDialog* m_pParentWnd;
    const CDialogTemplate* m_pTemplate = nullptr;
    std::unique_ptr<CEvents> m_pEvents;
    std::unique_ptr<CBackendDialog> m_pWindow;
    CMenu m_systemMenu;
    bool m_bEnded = false;
    int m_nModalResult = -1;
    bool m_bDefaultPaint = false;        // set when OnPaint fell through to the default
};
