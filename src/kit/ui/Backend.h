#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "kit/ui/DialogTemplate.h"
#include "kit/ui/Geometry.h"
#include "kit/sys/Secret.h"

// The interface a window back end implements: qt (Linux), win32 (Windows) and memory (tests).
//
// Split of work. A back end makes windows and controls from the program's templates, keeps
// their state (texts, check marks, rows), shows them and reports what the user does. The kit
// owns the behaviour that must be the same everywhere: the close box becoming IDCANCEL, event
// dispatch through the program's event tables, owner disabling, help contexts.
//
// Who owns the keyboard depends on the platform:
// - qt and memory: the kit. Its dialog manager rules (Tab/Shift+Tab among tab stops in
//   template order, Enter, Escape, Alt+mnemonics, F1, Alt+F4) live in kit/ui/Dialog.h. The back
//   end reports raw key presses to the kit first (CDialogEvents::OnKeyDown) and lets a control
//   see only those the kit did not take; the typing rules of edit boxes are kit functions the
//   back end calls (EditRules.h).
// - win32: the platform's own dialog manager (IsDialogMessage), so every key behaves exactly
//   as in any Windows dialog; edit boxes type by the platform's rules (ES_NUMBER, one line).
//   The back end reports only F1 through OnKeyDown (the kit turns it into ID_HELP), and
//   reports what the dialog manager makes of the other keys: OnCommand (Enter, Escape,
//   mnemonics) and OnSysCommand (Alt+F4, Alt+Space). The kit's own key rules stay unused there.
//
// Threads: everything runs on the one user-interface thread, network waits included; there is
// no worker thread. A program that waits for the network calls CBackend::PumpEvents at least
// every 50 ms of the wait (kit/sys/WaitHook.h does it for every socket wait of a thread with a
// hook), so its windows repaint, move and answer the system while it waits. Handlers run from
// inside PumpEvents are those of the windows on screen: they must not start a second network
// operation on the connection that waits, end a modal loop or destroy a window; they record
// what the user asked (stop, close) and the operation acts on it once it returns. No call here
// may throw.
//
// Text: every string crossing this interface is 8-bit Windows-1252, the program's code page
// (e.g. 0xFC is 'ü' in "Inf&o über Kestrum..."). A back end converts to its toolkit's
// encoding for display and back when reading what the user typed; characters the code page
// cannot hold become '?'. Texts keep the platform's '&' mnemonic marks; a back end shows the
// marked letter as its toolkit does ("&&" is a literal '&'; SS_NOPREFIX statics show '&').
// One exception: a list item's text (from its CListTextSource) holds a news server's bytes,
// such as a group name, and is shown by ServerTextEncoding (kit/sys/ServerText.h): well-formed
// UTF-8 as UTF-8 (de.rec.m\xC3\xBCsik shows "de.rec.müsik"), anything else as Windows-1252, as
// before. GetItemText gives back the very bytes the source gave, never a re-encoding. (Win32:
// the wide-character list-view messages for item texts, while the rest of the program stays
// ANSI.)
//
// Controls are addressed by their number in the template (m_nID). IDC_STATIC controls are
// never addressed. A number the dialog does not hold makes a setter do nothing and a getter
// return its empty value.

class CBackendDialog;

// A key as the platform's virtual-key code: letters and digits are their upper-case ASCII
// code (EKey('A')); other keys as named here.
enum class EKey : int {
    Tab = 0x09,
    Enter = 0x0D,
    Escape = 0x1B,
    Space = 0x20,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    F1 = 0x70,
    F4 = 0x73,
    Apps = 0x5D, // the Menu key
    F10 = 0x79,
};

struct CKeyPress {
    EKey m_eKey;
    bool m_bShift = false;
    bool m_bCtrl = false;
    bool m_bAlt = false;
};

// Gives the texts of rows inserted with InsertItems whenever the list needs them (to show a
// row, for GetItemText), so the list holds a reference to the program's rows rather than a
// copy of their texts (on Win32: LPSTR_TEXTCALLBACK answered from LVN_GETDISPINFO). Called
// with the row's item data and a subitem, on the user-interface thread; it must not change
// the list.
class CListTextSource {
public:
    virtual ~CListTextSource() = default;
    virtual std::string GetItemText(std::intptr_t nData, int nSubItem) const = 0;

    // The texts of many rows, in the order of data, each handed to fnText while it lasts: for
    // a walk over every row (fitting a column), which a source can serve faster than row by
    // row. This one asks GetItemText for each.
    virtual void GetItemTexts(std::span<const std::intptr_t> data, int nSubItem,
                              const std::function<void(std::string_view)>& fnText) const
    {
        for (const std::intptr_t nData : data)
            fnText(GetItemText(nData, nSubItem));
    }
};

// What the user does to one dialog, reported by the back end to the kit. The kit implements
// this for each open dialog; a back end calls it only while that dialog's window exists.
class CDialogEvents {
public:
    virtual ~CDialogEvents() = default;

    // A control was used: BN_CLICKED after a click on a push button or check box (an
    // automatic check box has already changed its state). The kit dispatches WM_COMMAND.
    virtual void OnCommand(int nID, int nCode) = 0;

    // A key was pressed in the dialog, before any control handled it. True: the kit acted on
    // it (Tab, Enter, Escape, Alt+mnemonic, F1, Alt+F4) and the control must not see it.
    virtual bool OnKeyDown(const CKeyPress& key) = 0;

    // A window-menu entry was chosen, or the platform's own window command happened (the
    // close box and Alt+F4 report SC_CLOSE, a minimise SC_MINIMIZE). lParam as the platform
    // gives it (0 where it has none). The kit dispatches WM_SYSCOMMAND.
    virtual void OnSysCommand(unsigned nCommand, std::intptr_t lParam) = 0;

    // The header of column nColumn of list nID was clicked. The kit dispatches WM_NOTIFY with
    // LVN_COLUMNCLICK.
    virtual void OnColumnClick(int nID, int nColumn) = 0;

    // The window needs painting. True: the program painted it (through BeginPaint); false:
    // the back end paints it its own way. Back ends call this at least while iconic.
    virtual bool OnPaint() = 0;

    // The icon to show while the user drags the minimised window; null: the back end's own.
    virtual const CIcon* OnQueryDragIcon() = 0;

    // ---- Resizable windows.

    // The client area of a window whose template has WS_THICKFRAME took a new size (the
    // user dragged its frame or maximised it), in pixels. The kit dispatches WM_SIZE.
    virtual void OnSize(CSize /*clientSize*/) {}

    // ---- A list's rows: double clicks, keys and the context menu.

    // Row nRow of list nID was double-clicked with the left button (-1: below the last row).
    // The kit dispatches WM_NOTIFY with NM_DBLCLK.
    virtual void OnItemDoubleClick(int nID, int nRow) = 0;

    // A key was pressed in list nID (after the dialog manager left it alone). True: the
    // program acted on it and the list must not (Ctrl+A, Ctrl+C). The kit dispatches
    // WM_NOTIFY with LVN_KEYDOWN.
    virtual bool OnListKeyDown(int nID, const CKeyPress& key) = 0;

    // The user asked for control nID's context menu: a right click at screen point pt, or the
    // keyboard (Shift+F10, the Menu key) with bKeyboard set and pt meaningless. The kit
    // dispatches WM_CONTEXTMENU.
    virtual void OnContextMenu(int nID, CPoint pt, bool bKeyboard) = 0;
};

// One entry of a popup menu (CBackendDialog::TrackPopupMenu).
struct CPopupMenuEntry {
    unsigned m_nCommand = 0; // reported when chosen; 0 for a separator
    std::string m_strText;   // may hold an '&' mnemonic; empty for a separator
    bool m_bEnabled = true;
};

// What CBackend::OpenUrl achieved.
enum class EOpenUrlResult {
    Opened,    // handed to the program the desktop has for the URL's scheme
    NoHandler, // the desktop has no program for that scheme
    Failed,    // there is one, but it could not be started
};

// Painting of one window between BeginPaint and the painter's destruction.
class CBackendPainter {
public:
    virtual ~CBackendPainter() = default;

    // Erases the background behind the window's icon (what WM_ICONERASEBKGND does).
    virtual void EraseIconBackground() = 0;

    // Draws pIcon with its top-left corner at (x, y) of the client area, at the system's icon
    // size (GetIconSize); x and y may be negative.
    virtual void DrawIcon(int x, int y, const CIcon& icon) = 0;
};

// One dialog window with its controls. Destroying the object destroys the window.
class CBackendDialog {
public:
    CBackendDialog() = default;
    virtual ~CBackendDialog() = default;
    CBackendDialog(const CBackendDialog&) = delete;
    CBackendDialog& operator=(const CBackendDialog&) = delete;

    // ---- The window.

    // Makes the window visible, centred over pOwner, or on the screen's work area when
    // pOwner is null, and gives it the activation. Focus stays where SetFocus last put it.
    virtual void Show(CBackendDialog* pOwner) = 0;

    // Processes user input for this window, reporting it to its events, until EndModalLoop
    // is called (from inside a handler). Other windows of the program get no input meanwhile.
    virtual void RunModalLoop() = 0;

    // Makes the running RunModalLoop return once the current handler has returned.
    virtual void EndModalLoop() = 0;

    // Enables or disables the whole window for input (the kit disables a modal dialog's owner).
    virtual void EnableWindow(bool bEnable) = 0;

    // True while the window takes input.
    virtual bool IsWindowEnabled() const = 0;

    // True while the window is minimised.
    virtual bool IsIconic() const = 0;

    // The client area's size in pixels.
    virtual CSize GetClientSize() const = 0;

    // Sets the window's big (title bar, task switcher) or small icon; null removes it.
    virtual void SetIcon(const CIcon* pIcon, bool bBig) = 0;

    // Starts painting the window; only valid inside CDialogEvents::OnPaint.
    virtual std::unique_ptr<CBackendPainter> BeginPaint() = 0;

    // ---- The window menu. A window with WS_SYSMENU has one from its creation, holding the
    // platform's entries (at least SC_MOVE and SC_CLOSE); choosing an entry reports
    // OnSysCommand with its command number.

    // True when the window has a window menu.
    virtual bool HasSystemMenu() const = 0;

    // Appends a separator at the end of the window menu.
    virtual void AppendSystemMenuSeparator() = 0;

    // Appends an entry with strText (may hold an '&' mnemonic) and command number nCommand.
    virtual void AppendSystemMenuItem(unsigned nCommand, const std::string& strText) = 0;

    // Carries out a platform window command the program did not handle (SC_MOVE, SC_SIZE,
    // SC_MINIMIZE, SC_RESTORE...). The kit never passes SC_CLOSE: that becomes IDCANCEL.
    virtual void DefaultSysCommand(unsigned nCommand, std::intptr_t lParam) = 0;

    // ---- Controls by number.

    // Sets the text of a control (edit, button, static text), kept whole as the program gives
    // it (a greeting keeps its CR LF) where the toolkit's single-line box can hold it; Qt's
    // cannot, and keeps the first line. What the user types or pastes into a single-line edit
    // box goes through EditRules.h instead, so CR, LF and NUL never get in that way.
    virtual void SetControlText(int nID, const std::string& strText) = 0;

    // The whole text of a control.
    virtual std::string GetControlText(int nID) const = 0;

    // The same as UTF-8, every character the user typed kept (what goes to a news server:
    // its patterns are UTF-8, and the code page would turn other scripts into '?').
    virtual std::string GetControlTextUtf8(int nID) const = 0;

    // The code page text, for a password box: read straight into secret, with no copy of the program's
    // own left over (the toolkit keeps the box's text as it keeps it).
    virtual void GetControlSecret(int nID, CSecret& secret) const = 0;

    // Sets a check box's state: 0 unchecked, 1 checked.
    virtual void SetCheck(int nID, int nCheck) = 0;

    // A check box's state: 0 unchecked, 1 checked.
    virtual int GetCheck(int nID) const = 0;

    // Enables or disables one control; a disabled control takes neither input nor focus.
    virtual void EnableControl(int nID, bool bEnable) = 0;

    // True when the control takes input.
    virtual bool IsControlEnabled(int nID) const = 0;

    // Puts the keyboard focus on control nID. An edit box that receives the focus this way
    // selects its whole text, as the dialog manager does.
    virtual void SetFocus(int nID) = 0;

    // The number of the control holding the focus, or 0 when no control of this dialog has it.
    virtual int GetFocus() const = 0;

    // ---- The list control (LVS_REPORT). Rows are addressed by display index from 0.

    // Inserts column nColumn with its heading, format (LVCFMT_LEFT/RIGHT), width in pixels and
    // subitem; returns its index or -1.
    virtual int InsertColumn(int nID, int nColumn, const std::string& strHeading, int nFormat,
                             int nWidth, int nSubItem) = 0;

    // Inserts nCount rows at nIndex (an index past the end appends) in one step: row i gets
    // item data pData[i]; row nStateRow of them (0 to nCount - 1) the state bits nState under
    // nStateMask, the others none. The view is laid out and repainted once for the batch, never per row. The rows'
    // texts come from texts, asked when needed; texts serves every row of the list and must
    // outlive them (until DeleteAllItems).
    // Returns the first row's index, or -1 when refused (then no row was inserted).
    virtual int InsertItems(int nID, int nIndex, const std::intptr_t* pData, int nCount, int nStateRow,
                            unsigned nState, unsigned nStateMask, const CListTextSource& texts) = 0;

    // The text of row nRow, subitem nSubItem; empty when absent.
    virtual std::string GetItemText(int nID, int nRow, int nSubItem) const = 0;

    // Row nRow's item data; 0 when the row is absent.
    virtual std::intptr_t GetItemData(int nID, int nRow) const = 0;

    // The number of rows.
    virtual int GetItemCount(int nID) const = 0;

    // The first row after nStart (-1: from the top) that has the flags (LVNI_ALL: any row,
    // LVNI_SELECTED, LVNI_FOCUSED), in display order; -1 when there is none.
    virtual int GetNextItem(int nID, int nStart, unsigned nFlags) const = 0;

    // Puts the rows in the program's new order: row i becomes the row that was at order[i].
    // order holds every row's index once (CListCtrl checks). Rows keep their data, texts and
    // states (selection, focus move with their rows). False if refused.
    virtual bool ReorderItems(int nID, std::span<const int> order) = 0;

    // Removes every row (their item data are the program's to release first).
    virtual bool DeleteAllItems(int nID) = 0;

    // Column nColumn's width in pixels; -1 when the column is absent.
    virtual int GetColumnWidth(int nID, int nColumn) const = 0;

    // Sets column nColumn's width in pixels; LVSCW_AUTOSIZE fits the widest text of the
    // column's rows, every row counted, as the toolkit draws it (margins included), so none is
    // cut short. False when the column is absent.
    virtual bool SetColumnWidth(int nID, int nColumn, int nWidth) = 0;

    // ---- A list's selection and its context menu.

    // Sets the state bits nState under nStateMask (LVIS_SELECTED, LVIS_FOCUSED) of row nRow,
    // or of every row when nRow is -1 (select all: LVIS_SELECTED under LVIS_SELECTED). False
    // when the list or row is absent.
    virtual bool SetItemState(int nID, int nRow, unsigned nState, unsigned nStateMask) = 0;

    // Shows a popup menu of entries for control nID and waits until the user chooses an
    // enabled entry (its command is returned) or dismisses the menu (0). It opens at screen
    // point pt for a mouse click; bAtControl opens it where the keyboard user works instead:
    // at the list's focused row, else its top-left corner.
    virtual unsigned TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint pt,
                                    bool bAtControl) = 0;

    // ---- Resizable windows, control places, list marks and scrolling.
    //
    // A template with WS_THICKFRAME makes a window the user can resize; its template's size
    // is the smallest it goes. The back end reports each new client size (OnSize) and moves
    // nothing itself: the program places its controls (kit/ui/ResizeLayout.h). Single-line
    // edit boxes report EN_CHANGE through OnCommand after every change of their text, the
    // user's or the program's (SetControlText), as the platform's edit boxes do.

    // Control nID's place in the client area, in pixels; empty when absent.
    virtual CRect GetControlRect(int nID) const = 0;

    // Moves and sizes control nID to rect (client pixels). False when absent.
    virtual bool MoveControl(int nID, const CRect& rect) = 0;

    // Shows the platform's sort arrow on column nColumn of list nID (ascending: pointing up),
    // and on no other column; nColumn -1 shows none.
    virtual void SetSortMark(int nID, int nColumn, bool bAscending) = 0;

    // Scrolls list nID to its first row and its first column.
    virtual void ScrollToTop(int nID) = 0;

    // ---- Tooltips.

    // Sets the tooltip of control nID: strText shows, whole, while the pointer rests on the
    // control (a box too narrow for its text shows the rest this way). Empty: no tooltip.
    // Line ends in strText break the tooltip's lines.
    virtual void SetControlTooltip(int nID, const std::string& strText) = 0;
};

// The back end as a whole: window making and the application-wide services.
class CBackend {
public:
    CBackend() = default;
    virtual ~CBackend() = default;
    CBackend(const CBackend&) = delete;
    CBackend& operator=(const CBackend&) = delete;

    // Creates the window of a dialog from its template, hidden, with every control, owned by
    // pOwner (null: none); SS_ICON statics show resources.FindIcon(m_nIcon). The new window
    // reports to events. Null when the window cannot be created.
    virtual std::unique_ptr<CBackendDialog> CreateDialogWindow(const CDialogTemplate& dialogTemplate,
                                                               const CResourceTable& resources,
                                                               CBackendDialog* pOwner,
                                                               CDialogEvents& events) = 0;

    // Shows a modal message box owned by pOwner (null: none) with strText, strCaption, the
    // buttons and icon of nType (MB_ flags), and returns the button chosen (IDOK, IDCANCEL...).
    virtual int MessageBox(CBackendDialog* pOwner, const std::string& strText,
                           const std::string& strCaption, unsigned nType) = 0;

    // Opens the help file strHelpPath at context number nContext. False when help cannot be
    // shown (no help viewer, no file); the kit then tells the user.
    virtual bool ShowHelp(const std::string& strHelpPath, unsigned nContext) = 0;

    // Opens the local HTML file strPath at the section whose id is strSection (empty: the
    // top) in the desktop's web browser (Linux: xdg-open; Windows: ShellExecute). Returns at
    // once, true when the browser could be asked to show it; false when not (no browser or
    // opener), and the kit then tells the user that help cannot be shown.
    virtual bool OpenInBrowser(const std::string& strPath, const std::string& strSection) = 0;

    // Shows the wait cursor over the program's windows (true) or the normal cursor (false).
    // The kit counts nesting; the back end sees only changes.
    virtual void SetWaitCursor(bool bWait) = 0;

    // The system's big icon size in pixels (SM_CXICON, SM_CYICON).
    virtual CSize GetIconSize() const = 0;

    // The running executable's full path, from which the kit derives the program's names.
    virtual std::string GetModulePath() const = 0;

    // The application's message loop, for a program whose InitInstance returns TRUE: runs
    // until PostQuitMessage; returns its exit code.
    virtual int Run() = 0;

    // Makes Run return nExitCode once the current handler has returned.
    virtual void PostQuitMessage(int nExitCode) = 0;

    // Handles the input, painting and system messages that have arrived for the program's
    // windows (reporting them to their events as a modal loop does) and returns without
    // waiting for more. A quit posted meanwhile stays posted for the loop it belongs to.
    virtual void PumpEvents() = 0;

    // ---- The clipboard, URLs and files.

    // Puts strUtf8 (UTF-8, LF line ends; the back end writes its platform's line ends) on the
    // system clipboard as text. False when the clipboard could not be had.
    virtual bool SetClipboardText(const std::string& strUtf8) = 0;

    // Opens strUrl (ASCII, already percent-encoded) with the program the desktop has for its
    // scheme (Linux: what xdg-open runs, as xdg-mime names it; Windows: the shell's
    // association). Returns at once; NoHandler when no program is registered for the scheme.
    virtual EOpenUrlResult OpenUrl(const std::string& strUrl) = 0;

    // The platform's own file dialog, owned by pOwner: bSave asks for a file to write (asking
    // before replacing one), else for an existing one to read. strFilter: pairs of a
    // description and patterns, each part ended by '|' ("CSV (*.csv)|*.csv|All files|*|").
    // strPath holds the suggested path on entry and the chosen one on return (UTF-8). False
    // when the user cancelled.
    virtual bool ChooseFile(CBackendDialog* pOwner, bool bSave, const std::string& strTitle,
                            const std::string& strFilter, std::string& strPath) = 0;
};
