#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "UserReadings.h"
#include "kit/ui/win32/Win32Backend.h"

// The win32 back end as the window tests run it: help requests are recorded instead of
// starting the platform's help viewer, and the executable's path is the test's own, so each
// test has a profile of its own.
class CTestWin32Backend final : public CWin32Backend {
public:
    explicit CTestWin32Backend(std::string strModulePath) : m_strModulePath(std::move(strModulePath)) {}

    struct CHelpRequest {
        std::string m_strHelpPath;
        unsigned m_nContext = 0;
    };

    bool ShowHelp(const std::string& strHelpPath, unsigned nContext) override
    {
        m_helpRequests.push_back({strHelpPath, nContext}); // read only while the program waits
        return m_bHelpAvailable;
    }
    std::string GetModulePath() const override { return m_strModulePath; }
    void SetHelpAvailable(bool bAvailable) { m_bHelpAvailable = bAvailable; } // before the start

    std::vector<CHelpRequest> m_helpRequests;
    bool m_bHelpAvailable = true;

private:
    std::string m_strModulePath;
};

// A test's user at the real Win32 windows of the program, with the same actions and readings
// as the memory back end's user (CMemoryUser), so one behaviour script runs on both.
//
// Start runs the program on a thread of its own, which makes its windows and runs their
// message loops. Each action is real input posted to the real windows from that thread (keys
// to the control with the focus, mouse clicks to a button or a column header, window
// commands to the dialog), so the platform's dialog manager and list view handle it; then a
// marker message is posted behind it. The action returns once the marker has come through
// the program's message loop, that is once the program waits for input again (or has ended).
// Readings run on the program's thread while it waits.
class CWin32User {
public:
    explicit CWin32User(CTestWin32Backend& backend);
    // Gives up on a program still running: WM_QUIT ends every loop, so it runs out.
    ~CWin32User();
    CWin32User(const CWin32User&) = delete;
    CWin32User& operator=(const CWin32User&) = delete;

    bool Start(std::function<int()> fnProgram);

    // As CMemoryUser::WatchWork: on, an action also returns while the program works on the
    // network and handles messages between its waits; turning it off waits until it is idle.
    void WatchWork(bool bWatch);

    // ---- Actions, to the dialog in front; false when a user could not do them.
    bool Click(int nID);
    bool Type(int nID, std::string_view strText); // click into an edit box at its end, type
    bool TypeUtf8(int nID, std::string_view strText); // the same for characters given in UTF-8
    bool Clear(int nID);                         // click into an edit box, select all, Delete
    bool Press(EKey eKey, bool bShift = false, bool bCtrl = false, bool bAlt = false);
    bool PressAlt(char chLetter) { return Press(static_cast<EKey>(chLetter), false, false, true); }
    bool ClickColumn(int nID, int nColumn);
    bool ChooseMenuEntry(unsigned nCommand); // only an entry the window menu holds
    bool SendSysCommand(unsigned nCommand);
    bool CloseBox() { return SendSysCommand(SC_CLOSE); }
    bool AnswerMessageBox(int nButton);      // the message box in front
    // A click on row nRow of list nID, Shift or Ctrl held as given; a double click on it.
    bool ClickRow(int nID, int nRow, bool bShift = false, bool bCtrl = false);
    bool DoubleClickRow(int nID, int nRow);
    // A right click on list nID at row nRow (-1: below the rows); returns with its menu open.
    bool RightClick(int nID, int nRow = -1);
    bool DismissPopup(); // the open popup menu closes, choosing nothing
    bool ChoosePopupEntry(unsigned nCommand); // an enabled entry of the open menu, by its mnemonic
    // The file dialog in front: strPath (UTF-8) typed as the name, then its OK button.
    bool AnswerFileDialog(const std::string& strPath);
    std::string FileDialogTitle(); // of the file dialog in front, empty when none
    // The frame sized so the client area is clientSize (as a drag of the frame ends); false
    // when the window has no sizing frame.
    bool Resize(CSize clientSize);
    bool ResizeColumn(int nID, int nColumn, int nWidth); // the header's edge dragged
    bool ScrollList(int nID, int nTopRow, int nScrollX); // the list scrolled there

    // ---- What the user sees.
    bool IsFinished();
    int ExitCode();
    std::vector<int> OpenDialogs();  // template numbers of visible dialogs, oldest first
    int ActiveDialog();
    bool IsDialogEnabled(int nTemplate);
    std::string Text(int nID, int nTemplate = 0);
    std::string TextWhenShown(int nID); // of the dialog in front, when it was first shown
    std::string WindowPixels();         // the dialog in front as the screen holds it (ScreenCapture.h)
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
    CRect ControlRect(int nID); // client pixels
    CUserListView ListView(int nID);
    // The tip the list view shows while the mouse rests on row nRow, column nColumn; empty
    // when none shows.
    std::string ListTip(int nID, int nRow, int nColumn);
    bool IsMessageBoxOpen();
    std::vector<CPopupMenuEntry> PopupEntries(); // the open popup menu's, in Windows-1252
    std::string ClipboardText();                 // the real clipboard's, UTF-8, lines ending in LF
    std::string MessageBoxText();
    std::vector<CTestWin32Backend::CHelpRequest> HelpRequests();
    // The name the platform's accessibility gives control nID of the dialog in front: the text
    // (marks dropped) of the static before it in z-order, the search stopping at a control
    // with WS_GROUP | WS_TABSTOP; empty when there is none.
    std::string LabelName(int nID);
    // True while the dialog in front hides its focus rectangle (WM_QUERYUISTATE).
    bool HidesFocusRectangle();
    // The dialog in front's window (HWND), for screenshots; null when none.
    void* FrontWindow();

    // Runs fn on the program's thread while it waits for input; false when it has ended.
    bool OnProgramThread(const std::function<void()>& fn);

private:
    bool TypeWide(int nID, const std::wstring& strText);
    static unsigned long __stdcall ThreadMain(void* pUser);
    static std::intptr_t __stdcall HarnessProc(void* hWnd, unsigned nMessage, std::uintptr_t wParam,
                                                std::intptr_t lParam);
    static std::intptr_t __stdcall ShowHook(int nCode, std::uintptr_t wParam, std::intptr_t lParam);

    // Runs fnInput on the program's thread (it posts input), then waits for the marker.
    bool Act(std::function<bool()> fnInput);
    bool WaitForMarker();

    CTestWin32Backend& m_backend;
    std::function<int()> m_fnProgram;
    void* m_hThread = nullptr;        // HANDLE
    unsigned long m_nThreadId = 0;
    void* m_hHarness = nullptr;       // HWND, a message-only window on the program's thread
    void* m_hMarker = nullptr;        // HANDLE, an auto-reset event
    std::atomic<bool> m_bWatchWork{false}; // read on the program's thread
    void* m_hHook = nullptr;          // HHOOK
    void* m_hReady = nullptr;         // HANDLE, set once the harness window exists
    int m_nExitCode = 0;
    std::map<void*, std::map<int, std::string>> m_textsWhenShown; // by dialog window
};

// A news: link association of the user's own, in the registry the shell reads, for one test:
// strCommand runs with %1 the link. Removed at the end of the scope.
class CNewsAssociation {
public:
    explicit CNewsAssociation(const std::string& strCommand);
    ~CNewsAssociation() { Remove(); }
    CNewsAssociation(const CNewsAssociation&) = delete;
    CNewsAssociation& operator=(const CNewsAssociation&) = delete;
    bool IsMade() const { return m_bMade; }
    static void Remove(); // the user's association, if any

private:
    bool m_bMade = false;
};
