#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/ui/Backend.h"

class CMemoryBackend;

struct CMemoryColumn {
    std::string m_strHeading;
    int m_nFormat = LVCFMT_LEFT;
    int m_nWidth = 0;
    int m_nSubItem = 0;
};

// Text widths without a font: each character (byte) is this many pixels wide, and a list
// column that fits its texts adds the margin on top.
inline constexpr int MEMORY_CHAR_WIDTH = 6;
inline constexpr int MEMORY_COLUMN_MARGIN = 12;

struct CMemoryRow {
    std::vector<std::string> m_texts; // one per subitem
    std::intptr_t m_nData = 0;
    unsigned m_nState = 0;
};

// One control as a user would see it.
struct CMemoryControl {
    const CControlTemplate* m_pTemplate = nullptr;
    std::string m_strText;
    const CIcon* m_pIcon = nullptr;       // SS_ICON statics
    int m_nCheck = 0;
    bool m_bEnabled = true;
    bool m_bTextSelected = false;         // an edit box focused by the keyboard selects all
    std::vector<CMemoryColumn> m_columns; // list controls
    std::vector<CMemoryRow> m_rows;
    int m_nBatchInserts = 0;  // InsertItems calls that added rows
    CRect m_rect;             // its place in the client area, in pixels
    int m_nSortColumn = -1;   // list controls: the column with the sort mark, -1 none
    bool m_bSortAscending = false;
    int m_nTopRow = 0;        // list controls: the first row in view
    int m_nScrollX = 0;       // ... and how far it is scrolled sideways, in pixels
    std::string m_strTooltip; // SetControlTooltip's text
};

struct CMemoryMenuEntry {
    unsigned m_nCommand = 0; // 0 for a separator
    std::string m_strText;   // empty for a separator
    bool m_bSeparator = false;
};

struct CMemoryIconDraw {
    int m_x = 0;
    int m_y = 0;
    const CIcon* m_pIcon = nullptr;
};

// What the last paint did.
struct CMemoryPaint {
    bool m_bProgramPainted = false;
    int m_nIconErases = 0;
    std::vector<CMemoryIconDraw> m_draws;
};

// A dialog window without a window system: the controls' state in memory.
class CMemoryDialog : public CBackendDialog {
public:
    CMemoryDialog(CMemoryBackend& backend, const CDialogTemplate& dialogTemplate,
                  const CResourceTable& resources, CMemoryDialog* pOwner, CDialogEvents& events);
    ~CMemoryDialog() override;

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
    // The texts are taken from the source at once: this back end shows nothing, and tests
    // read the rows as the user would see them.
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
    void SetControlTooltip(int nID, const std::string& strText) override; // MemoryTooltip.cpp
    std::string GetControlTooltip(int nID) const;

    // For the user (CMemoryUser), read and changed only while the program waits for input.
    const CDialogTemplate& Template() const { return m_template; }
    CMemoryControl* FindControl(int nID);
    const CMemoryControl* FindControl(int nID) const;
    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    const CMemoryControl& ControlAt(int nIndex) const { return m_controls[nIndex]; }
    CDialogEvents& Events() { return m_events; }
    bool IsVisible() const { return m_bVisible; }
    // The controls' texts at the moment the window was first shown.
    std::string TextWhenShown(int nID) const;
    const std::vector<CMemoryMenuEntry>& SystemMenu() const { return m_systemMenu; }
    const CIcon* Icon(bool bBig) const { return bBig ? m_pBigIcon : m_pSmallIcon; }
    const CMemoryDialog* Owner() const { return m_pOwner; }
    const std::vector<std::pair<unsigned, std::intptr_t>>& DefaultSysCommands() const
    {
        return m_defaultSysCommands;
    }
    void SetIconic(bool bIconic, CSize clientSize);
    CMemoryPaint& LastPaint() { return m_lastPaint; }
    const CMemoryPaint& LastPaint() const { return m_lastPaint; }
    void FocusByMouse(int nID); // a click puts the caret at the end, selecting nothing
    // The user drags the frame to a client area of clientSize: a window without WS_THICKFRAME
    // keeps its size, and none goes below its template's size. False when it did not change.
    bool Resize(CSize clientSize);
    // An edit box's text changed (typed, pasted, cleared or set): EN_CHANGE, as the platform's.
    void NotifyChange(const CMemoryControl& control);

private:
    CMemoryControl* FindList(int nID);
    const CMemoryControl* FindList(int nID) const;

    CMemoryBackend& m_backend;
    const CDialogTemplate& m_template;
    CMemoryDialog* m_pOwner;
    CDialogEvents& m_events;
    std::vector<CMemoryControl> m_controls; // template order
    std::vector<std::string> m_textsWhenShown;
    std::vector<CMemoryMenuEntry> m_systemMenu;
    std::vector<std::pair<unsigned, std::intptr_t>> m_defaultSysCommands;
    const CIcon* m_pBigIcon = nullptr;
    const CIcon* m_pSmallIcon = nullptr;
    CMemoryPaint m_lastPaint;
    CSize m_clientSize;
    int m_nFocus = 0;
    bool m_bVisible = false;
    bool m_bEnabled = true;
    bool m_bIconic = false;
    bool m_bEndLoop = false;
};
