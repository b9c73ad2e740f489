#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "UserReadings.h"
#include "kit/ui/Backend.h"

class CQtBackend;
class CQtDialog;
class QObject;

// A test's user at the real Qt widgets of the program, with the same actions and readings as
// the memory and win32 back ends' users, so one behaviour script runs on all three.
//
// The widgets live on the thread of the QApplication (the process's main thread), the test
// runs on a thread of its own (see QtUserMain.cpp). Each action is real input sent to the
// widgets on the widgets' thread (QTest mouse clicks and key presses, at the focus widget of
// the dialog in front); it returns once the program waits for input again: no input still
// being handled (unless it opened a dialog that now waits for the user), and the window in
// front shown and active, seen so on two rounds of the event loop, so a loop that is ending
// has ended. Readings run on the widgets' thread while the program waits.
class CQtUser {
public:
    explicit CQtUser(CQtBackend& backend);
    // Gives up on a program still running: every modal loop is ended until it has run out.
    ~CQtUser();
    CQtUser(const CQtUser&) = delete;
    CQtUser& operator=(const CQtUser&) = delete;

    bool Start(std::function<int()> fnProgram);

    // As CMemoryUser::WatchWork: on, an action also returns while the program works on the
    // network and handles events between its waits; turning it off waits until it is idle.
    void WatchWork(bool bWatch);

    // ---- Actions, to the dialog in front; false when a user could not do them.
    bool Click(int nID);
    bool Type(int nID, std::string_view strText); // click into an edit box at its end, type
    bool Clear(int nID);                         // click into an edit box, select all, Delete
    bool Press(EKey eKey, bool bShift = false, bool bCtrl = false, bool bAlt = false);
    bool PressAlt(char chLetter) { return Press(static_cast<EKey>(chLetter), false, false, true); }
    bool ClickColumn(int nID, int nColumn);
    // The window menu opened with Alt+Space and the entry clicked: only an entry it holds.
    bool ChooseMenuEntry(unsigned nCommand);
    // A Qt window gets no other window commands than its menu's entries.
    bool SendSysCommand(unsigned nCommand) { return ChooseMenuEntry(nCommand); }
    bool CloseBox(); // the window system's close request
    // A click on row nRow of list nID, Shift or Ctrl held as given.
    bool ClickRow(int nID, int nRow, bool bShift = false, bool bCtrl = false);
    // A right click on list nID at row nRow (-1: below the rows); returns once its menu is open.
    bool RightClick(int nID, int nRow = -1);
    bool DismissPopup(); // Escape at the open popup menu
    // The window's client area resized to clientSize (as a drag of its frame ends); false
    // when the window cannot be resized.
    bool Resize(CSize clientSize);
    // A drag of column nColumn's header edge to a width of nWidth.
    bool ResizeColumn(int nID, int nColumn, int nWidth);
    // The list's scroll bars moved: row nTopRow at the top, nScrollX pixels sideways.
    bool ScrollList(int nID, int nTopRow, int nScrollX);

    // ---- What the user sees.
    bool IsFinished();
    int ExitCode();
    std::vector<int> OpenDialogs(); // template numbers of visible dialogs, oldest first
    int ActiveDialog();
    bool IsDialogEnabled(int nTemplate);
    std::string Text(int nID, int nTemplate = 0);
    std::string TextWhenShown(int nID); // of the dialog in front, when it was first shown
    // The dialog in front as the window system holds it, as the event loop last painted it
    // (not painted afresh for the reading): its bytes, to compare with another reading.
    std::string WindowPixels();
    // Every control of the dialog in front, in template order, as the window system places it.
    std::vector<CUserControlPlace> ControlPlaces();
    CSize ClientSize(); // of the dialog in front
    std::string Tooltip(int nID, int nTemplate = 0); // what shows while the pointer rests on it
    int Check(int nID);
    int Focus();
    std::vector<std::vector<std::string>> Rows(int nID);
    std::vector<unsigned> RowStates(int nID);
    std::vector<CUserColumn> Columns(int nID);
    std::vector<CUserMenuEntry> SystemMenu();
    std::vector<CPopupMenuEntry> PopupEntries(); // the open popup menu's, in Windows-1252
    std::string ClipboardText();                 // UTF-8
    CRect ControlRect(int nID); // where the widget is, client pixels
    CUserListView ListView(int nID);
    // The tip the mouse resting on row nRow, column nColumn of list nID shows; empty: none.
    std::string ListTip(int nID, int nRow, int nColumn);

private:
    class CShowWatch;

    // Runs fnInput on the widgets' thread at the dialog in front (it returns false when the
    // user could not do it there), then waits until the program waits again. bOpensMenu: the
    // input opens a menu, and the program waits once the menu is open.
    bool Act(std::function<bool(CQtDialog&)> fnInput, bool bOpensMenu = false);
    bool WaitForAction(int nAction);
    void Refuse(int nAction); // the user could not do it: the action ends at once
    void Poll(int nAction, bool bOpensMenu, bool bWaitedBefore); // the widgets' thread
    bool IsWaitingForInput(bool bOpensMenu);                      // the widgets' thread
    // Runs fn on the widgets' thread and returns once it has run.
    void OnWidgetThread(const std::function<void()>& fn);
    CQtDialog* Front() const; // the innermost dialog; the widgets' thread
    CQtDialog* Find(int nTemplate) const;

    CQtBackend& m_backend;
    std::unique_ptr<CShowWatch> m_pShowWatch;
    std::map<const CQtDialog*, std::map<int, std::string>> m_textsWhenShown;

    // The dialogs open when each input still being handled began, innermost last (the
    // widgets' thread only).
    std::vector<std::size_t> m_inputs;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<int> m_nAction{0}; // the action whose end is waited for
    int m_nActionDone = 0;         // with m_mutex: the last action whose end came
    bool m_bRefused = false;       // with m_mutex: the last action could not be done
    std::atomic<bool> m_bWatchWork{false};
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bFinished{false};
    int m_nExitCode = 0;
};
