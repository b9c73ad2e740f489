#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QSize>

#include "kit/ui/Backend.h"

class QEvent;
class QEventLoop;
class QKeyEvent;
class QMenu;
class QPoint;
class CReportView;
class QWidget;
class CDialogWindow;
class CFocusMarkStyle;
class CQtBackend;
class CQtListModel;

// A dialog of the program as a Qt window: every control of its template as a widget at its
// place in dialog units. The window watches its widgets' input and reports it to the kit
// (keys first, so the dialog manager's rules come before any widget's own).
class CQtDialog final : public CBackendDialog {
public:
    CQtDialog(CQtBackend& backend, const CDialogTemplate& dialogTemplate,
              const CResourceTable& resources, CQtDialog* pOwner, CDialogEvents& events);
    ~CQtDialog() override;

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
    void SetControlTooltip(int nID, const std::string& strText) override; // QtTooltip.cpp

    // ---- For the back end and its tests.

    int GetTemplateID() const { return m_template.m_nID; }
    // The top-level window.
    QWidget* GetWindow() const;
    // The widget of the first control with number nID, or of template control nIndex.
    QWidget* GetControl(int nID) const;
    QWidget* GetControlAt(std::size_t nIndex) const;
    // The window menu, or null when the template asks for none.
    QMenu* GetSystemMenu() const { return m_pSystemMenu; }
    // The popup menu TrackPopupMenu shows right now, or null.
    QMenu* GetPopupMenu() const { return m_pPopupMenu; }
    // The dialog font's base units in pixels.
    QSize GetBaseUnits() const { return m_baseUnits; }

private:
    friend class CDialogWindow;

    struct CControl {
        const CControlTemplate* m_pTemplate;
        QWidget* m_pWidget;                  // owned by the window
        CQtListModel* m_pModel = nullptr;    // list controls; owned by the view
        CReportView* m_pList = nullptr;    // list controls
        std::string m_strText;               // as the program set it, marks and all
        QRect m_place = QRect();             // where the program puts it (a label may grow past it)
        int m_nSortColumn = -1;              // list controls: the program's sort mark
        bool m_bSortAscending = false;
    };

    void CreateControls(const CResourceTable& resources);
    QWidget* CreateControl(CControl& control, const CResourceTable& resources);
    void ShowText(CControl& control);
    const CControl* FindControl(int nID) const;
    CControl* FindControl(int nID);
    const CControl* FindList(int nID) const;
    // The width that shows every row's text of the column whole.
    int FitColumnWidth(const CControl& control, int nColumn) const;
    const CControl* ControlOf(const QWidget* pWidget) const;

    // What the window hears (see CDialogWindow).
    bool FilterEvent(QObject* pWatched, QEvent* pEvent);
    bool FilterKey(QObject* pWatched, QKeyEvent* pEvent);
    void ShowSystemMenu(const QPoint& globalPos);
    bool Paint();
    void OnClose();
    void OnMinimized();
    void OnResized();                 // reports a new client size
    void ShowSortMark(const CControl& control);
    void ShowListSelection(const CControl& control, bool bShow);

    // ---- What screen readers and keyboard users get (QtDialogAccess.cpp).
    // Each edit box and list with a label before it in the template (LabelOf) becomes the
    // label's buddy and takes the label's text, marks dropped, as its accessible name.
    void ConnectLabels();
    // The label's buddy takes its new text as its name.
    void RenameBuddy(const CControl& label);
    // Puts each template radio group in a button group of its own, so each button reads as a
    // radio button of that group; the kit still decides which is checked.
    void GroupRadioButtons();
    // The keyboard is in use: focus marks show from now on, as the platform shows them once a
    // navigation key has been pressed.
    void ShowFocusMarks();
    // Keeps a read-only box's background the window's, whatever the desktop's palette.
    void MatchReadOnlyBackground(QWidget* pEdit);

    CQtBackend& m_backend;
    const CDialogTemplate& m_template;
    CDialogEvents& m_events;
    QPointer<CDialogWindow> m_pWindow; // the owner's window deletes it when that goes first
    QMenu* m_pSystemMenu = nullptr;    // owned by the window
    QMenu* m_pPopupMenu = nullptr;     // while TrackPopupMenu runs
    CFocusMarkStyle* m_pFocusMarkStyle = nullptr; // push buttons' style; owned by the window
    QSize m_baseUnits;
    QImage m_imageBig, m_imageSmall;   // the window's icons, as the program set them
    std::vector<CControl> m_controls;  // template order
    QEventLoop* m_pLoop = nullptr; // the running modal loop
    bool m_bEndModal = false;
    bool m_bEnabled = true;
    bool m_bInPaint = false;
    QSize m_reportedSize; // the client size the program last heard of
};

// A key press as the platform's virtual key; none for keys the dialog manager never hears of.
std::optional<CKeyPress> KeyPressOf(const QKeyEvent& event);
