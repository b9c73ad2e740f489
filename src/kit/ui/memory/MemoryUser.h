#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/ui/memory/MemoryBackend.h"
#include "kit/ui/memory/MemoryDialog.h"

// A test's user at the memory back end's screen. Start runs the program on a thread of its
// own; each action then waits until the program waits for input again (or has ended), so a
// test reads like a user's session:
//
//     user.Start([&] { return AfxWinMain(backend); });
//     user.Type(IDC_GROUPS, "comp");
//     user.Click(IDC_FIND);
//     EXPECT_EQ(user.Rows(IDC_LIST)[0][0], "comp.lang.c");
//
// Actions go to the dialog in front (the innermost open one), as a user's input does, and
// return false when a user could not do them: no such control there, a disabled control or
// window, a message box in the way, or a program that has ended. Reading functions look at
// the dialog in front too, unless they name a template.
// How a list shows its rows: the sort mark and the scroll position.
struct CMemoryListView {
    int m_nSortColumn = -1; // -1: no column has the mark
    bool m_bSortAscending = false;
    int m_nTopRow = 0;
    int m_nScrollX = 0;
};

class CMemoryUser {
public:
    explicit CMemoryUser(CMemoryBackend& backend);
    // Gives up on a program still running: every wait ends at once, so it runs out.
    ~CMemoryUser();
    CMemoryUser(const CMemoryUser&) = delete;
    CMemoryUser& operator=(const CMemoryUser&) = delete;

    // Runs fnProgram (the program's start-up) and waits until it waits for input or ends.
    bool Start(std::function<int()> fnProgram);

    // bWatch: from now on the user also looks and acts while the program is at work on the
    // network and handles events between two waits (CBackend::PumpEvents), as a real user can;
    // each action then returns once the program is there again or waits for input. Off (as
    // at the start): the user waits until the program is idle, which keeps a script exact;
    // turning it off waits for that.
    void WatchWork(bool bWatch);

    // ---- Actions.
    bool Click(int nID);                        // a mouse click on a button or box
    bool Type(int nID, std::string_view strText); // click into an edit box, type at its end
    bool TypeKeys(std::string_view strText);    // type into whatever has the focus
    bool Paste(int nID, std::string_view strText);
    bool Clear(int nID);                        // select all and delete
    bool Press(EKey eKey, bool bShift = false, bool bCtrl = false, bool bAlt = false);
    bool PressAlt(char chLetter) { return Press(static_cast<EKey>(chLetter), false, false, true); }
    bool ClickColumn(int nID, int nColumn);     // a click on a list's column header
    bool ChooseMenuEntry(unsigned nCommand);    // only an entry the window menu holds
    bool SendSysCommand(unsigned nCommand);     // any window command, as the platform may send
    bool CloseBox() { return SendSysCommand(SC_CLOSE); }
    bool AnswerMessageBox(int nButton);
    // A click on row nRow of list nID, with Shift or Ctrl held as a user selects several.
    bool ClickRow(int nID, int nRow, bool bShift = false, bool bCtrl = false);
    bool DoubleClickRow(int nID, int nRow);
    // A right click on control nID; for a list at row nRow (-1: below the rows), which it
    // selects unless it is selected already.
    bool RightClick(int nID, int nRow = -1);
    // The popup menu open now (TrackPopupMenu), if any; choosing takes only an enabled entry.
    std::optional<CMemoryPopupMenu> PopupMenu();
    bool ChoosePopupEntry(unsigned nCommand);
    bool DismissPopup();
    // The entries of the popup menu open now; empty when none is.
    std::vector<CPopupMenuEntry> PopupEntries();
    // Minimises the dialog in front with a client area of clientSize and has it painted.
    bool PaintMinimised(CSize clientSize);
    // Asks the dialog in front for the icon to drag; null when none or no dialog.
    const CIcon* QueryDragIcon();
    // Drags the frame of the dialog in front to a client area of clientSize (the window keeps
    // its minimum); false when the window cannot be resized.
    bool Resize(CSize clientSize);
    // Scrolls list nID to row nTopRow at the top and nScrollX pixels sideways.
    bool ScrollList(int nID, int nTopRow, int nScrollX);
    // Drags the right edge of column nColumn's header of list nID to a width of nWidth.
    bool ResizeColumn(int nID, int nColumn, int nWidth);

    // ---- What the user sees.
    bool IsFinished();
    int ExitCode();                             // the program's result once finished
    std::vector<int> OpenDialogs();             // template numbers of shown windows, oldest first
    int ActiveDialog();                         // the dialog in front, 0 when none
    bool IsDialogEnabled(int nTemplate);
    std::string Text(int nID, int nTemplate = 0);
    std::string TextWhenShown(int nID);         // as the window showed it when it appeared
    std::string Tooltip(int nID, int nTemplate = 0); // what shows while the pointer rests on it
    int Check(int nID);
    bool IsEnabled(int nID);
    int Focus();                                // the focused control's number, 0 when none
    std::vector<std::vector<std::string>> Rows(int nID); // texts of each row, display order
    std::vector<std::intptr_t> RowData(int nID);
    std::vector<unsigned> RowStates(int nID);
    std::vector<CMemoryColumn> Columns(int nID);
    // How often the program added rows to the list so far, each time a batch.
    int RowInserts(int nID);
    std::vector<CMemoryMenuEntry> SystemMenu();
    const CIcon* Icon(bool bBig);
    const CIcon* StaticIcon(int nIndex);        // the icon of the nIndex-th control, if any
    std::vector<std::pair<unsigned, std::intptr_t>> DefaultSysCommands();
    CMemoryPaint LastPaint();
    std::vector<CMemoryMessageBox> MessageBoxes();
    bool IsMessageBoxOpen();
    std::vector<CMemoryHelpRequest> HelpRequests();
    std::vector<CMemoryBrowserRequest> BrowserRequests();
    std::vector<bool> CursorChanges();
    bool IsWaitCursor();
    std::vector<std::string> ScreenLog();       // see CMemoryBackend::m_screenLog
    std::string Clipboard();                    // the clipboard's text, UTF-8
    std::string ClipboardText() { return Clipboard(); }
    std::vector<std::string> OpenedUrls();      // every URL the program asked to open
    std::vector<CMemoryFileRequest> FileRequests(); // every file dialog shown
    CSize ClientSize();                         // of the dialog in front
    CRect ControlRect(int nID);                 // client pixels
    CMemoryListView ListView(int nID);

private:
    // Posts fnAction to the waiting program and waits until it waits again or has ended.
    bool Post(std::unique_lock<std::mutex>& lock, std::function<void()> fnAction);
    bool WaitWhileBusy(std::unique_lock<std::mutex>& lock);
    std::unique_lock<std::mutex> Look(); // the lock, once the program is not busy
    // A copy of one of the back end's records, taken under the lock once the program is not busy.
    template <class T>
    T Copy(T CMemoryBackend::*pRecord)
    {
        std::unique_lock<std::mutex> lock = Look();
        return m_backend.*pRecord;
    }
    CMemoryDialog* Front();                       // with m_mutex held
    bool IsModalUp() const;                       // a message box or popup menu takes the input
    CMemoryDialog* FindShown(int nTemplate);      // with m_mutex held
    CMemoryControl* UsableControl(int nID);       // in the front dialog, with m_mutex held
    CMemoryControl* UsableRow(int nID, int nRow); // ... a list of the front dialog holding row nRow
    bool IsWritableEdit(int nID); // a usable edit box that is not read-only, with m_mutex held

    // One value of each row of list nID in the front dialog, in display order.
    template <class TValue, class TProject>
    std::vector<TValue> EachRow(int nID, TProject fnProject);

    CMemoryBackend& m_backend;
    std::thread m_thread;
    int m_nExitCode = 0;
    bool m_bWatchWork = false;
};
