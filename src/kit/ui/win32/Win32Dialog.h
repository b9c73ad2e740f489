#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Backend.h"

class CWin32Backend;

// A dialog of the program as a real Win32 dialog: made with CreateDialogIndirectParamW from
// the program's template and run by a loop that hands each message to IsDialogMessageW, so
// the platform's dialog manager owns the keyboard: Tab, Enter, Escape, mnemonics, the default
// button and Alt+F4 behave exactly as in any Windows dialog. What the dialog manager reports
// (WM_COMMAND, WM_SYSCOMMAND, LVN_COLUMNCLICK, WM_PAINT, WM_QUERYDRAGICON) goes to the kit;
// only F1 is the kit's (ID_HELP, as the class library's message filter does it).
//
// Texts go to the platform's ...A functions as they are (Windows-1252). List rows are the
// exception: their texts go through the wide messages, see ListItemWide (Text.h).
class CWin32Dialog final : public CBackendDialog {
public:
    CWin32Dialog(CWin32Backend& backend, const CDialogTemplate& dialogTemplate,
                 const CResourceTable& resources, CWin32Dialog* pOwner, CDialogEvents& events);
    ~CWin32Dialog() override;

    // False when the platform could not make the window.
    bool IsCreated() const { return m_hWnd != nullptr; }

    void Show(CBackendDialog* pOwner) override;
    void RunModalLoop() override;
    void EndModalLoop() override;
    void EnableWindow(bool bEnable) override;
    bool IsWindowEnabled() const override;
    bool IsIconic() const override;
    CSize GetClientSize() const override;
    void SetIcon(const CIcon* pIcon, bool bBig) override;
    std::unique_ptr<CBackendPainter> BeginPaint() override;

    bool HasSystemMenu() const override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned nCommand, const std::string& strText) override;
    void DefaultSysCommand(unsigned nCommand, std::intptr_t lParam) override;

    void SetControlText(int nID, const std::string& strText) override;
    std::string GetControlText(int nID) const override;
    void GetControlSecret(int nID, CSecret& secret) const override;
    std::string GetControlTextUtf8(int nID) const override;
    void SetCheck(int nID, int nCheck) override;
    int GetCheck(int nID) const override;
    void EnableControl(int nID, bool bEnable) override;
    bool IsControlEnabled(int nID) const override;
    void SetFocus(int nID) override;
    int GetFocus() const override;

    int InsertColumn(int nID, int nColumn, const std::string& strHeading, int nFormat, int nWidth,
                     int nSubItem) override;
    int InsertItems(int nID, int nIndex, const std::intptr_t* pData, int nCount, int nStateRow, unsigned nState,
                    unsigned nStateMask, const CListTextSource& texts) override;
    std::string GetItemText(int nID, int nRow, int nSubItem) const override;
    std::intptr_t GetItemData(int nID, int nRow) const override;
    int GetItemCount(int nID) const override;
    int GetNextItem(int nID, int nStart, unsigned nFlags) const override;
    bool ReorderItems(int nID, std::span<const int> order) override;
    bool DeleteAllItems(int nID) override;
    int GetColumnWidth(int nID, int nColumn) const override;
    bool SetColumnWidth(int nID, int nColumn, int nWidth) override;
    bool SetItemState(int nID, int nRow, unsigned nState, unsigned nStateMask) override;
    unsigned TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint pt, bool bAtControl) override;
    CRect GetControlRect(int nID) const override;
    bool MoveControl(int nID, const CRect& rect) override;
    void SetSortMark(int nID, int nColumn, bool bAscending) override;
    void ScrollToTop(int nID) override;

    // Win32Tooltip.cpp: one tooltip control per dialog, made at the first tooltip.
    void SetControlTooltip(int nID, const std::string& strText) override;
    // The tooltip text of control nID as the tooltip control holds it (for tests).
    std::string GetControlTooltip(int nID) const;

    // A list row as the back end keeps it. The list view is an owner-data list: it holds only
    // the number of rows and their selection and focus, and asks for texts when it draws
    // (LVN_GETDISPINFO), so 100,000 rows insert, sort and go in milliseconds; the rows live
    // here in display order, with the program's bytes exactly as set.
    struct CRow {
        std::intptr_t m_nData = 0;
        const CListTextSource* m_pTexts = nullptr;
    };

    // ---- For the back end and its tests.
    void* Handle() const { return m_hWnd; } // HWND
    int GetTemplateID() const { return m_template.m_nID; }

    // One message taken from the queue, for this dialog or one of its controls: the kit's
    // keys (F1, Escape) go to the kit, the rest through the platform's dialog manager. False
    // when the message is not this dialog's input and should be dispatched as it is. pMsg: MSG*.
    bool TranslateInput(void* pMsg);

    // The dialog procedure's work (Win32Dialog.cpp); true when the message was handled, with
    // its result in lResult.
    bool HandleMessage(unsigned nMessage, std::uintptr_t wParam, std::intptr_t lParam,
                       std::intptr_t& lResult);

private:
    void* Control(int nID) const;  // HWND of control nID, or null
    void* List(int nID) const;     // HWND of list control nID, or null
    void HoldListRedraw(void* hList);
    // The tip that shows a list cell's text whole where its column cuts it short, following
    // the mouse messages the loop takes for a list (Win32DialogTips.cpp).
    void TrackListTip(void* hWnd, unsigned nMessage, std::intptr_t lParam);
    void HideListTip();
    // WM_SIZE and WM_GETMINMAXINFO of a resizable window (Win32DialogLayout.cpp).
    bool HandleSizing(unsigned nMessage, std::uintptr_t wParam, std::intptr_t lParam);

    struct CControl {
        int m_nID;
        void* m_hWnd;  // HWND
        bool m_bList;
        std::vector<CRow> m_rows; // list controls: the rows in display order
    };

    CControl* ListControl(int nID);
    const CControl* ListControl(int nID) const;
    const CRow* RowAt(int nID, int nRow) const;
    std::string RowText(const CRow& row, int nSubItem) const;
    bool AnswerTextRequest(std::intptr_t lParam, bool bWide); // LVN_GETDISPINFO
    // Puts the rows in a new order (rows[i] came from old row order[i]), the selection and
    // focus moving with their rows.
    void Reorder(CControl& list, std::span<const int> order);
    int FitColumn(CControl& list, int nColumn) const; // the width LVSCW_AUTOSIZE asks for
    // Row nStateRow of rows gets nState under nStateMask.
    int InsertRows(CControl& list, int nIndex, std::vector<CRow> rows, int nStateRow, unsigned nState,
                   unsigned nStateMask);
    CWin32Backend& m_backend;
    const CDialogTemplate& m_template;
    CDialogEvents& m_events;
    void* m_hWnd = nullptr;        // HWND
    // The controls' windows in template order, looked up here rather than asked of the
    // platform each time: under Wine every GetDlgItem is a round trip to its server, which
    // made 100,000 rows take minutes.
    std::vector<CControl> m_controls;
    std::vector<void*> m_heldLists; // lists whose redraw is off until the handler returns
    bool m_bReporting = false;     // set once the window is made, cleared when it goes
    bool m_bEndModal = false;
    bool m_bInPaint = false;
    CSize m_minimumSize;           // a resizable window's frame at its template size
    void* m_hListTip = nullptr;    // HWND of the tracking tooltip, made at its first use
    void* m_hTipList = nullptr;    // the list whose cell it shows, or null while hidden
    int m_nTipRow = -1;
    int m_nTipColumn = -1;
    void* m_hTooltip = nullptr;    // HWND of the tooltip control; owned by the dialog's window
};
