#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Backend.h"

class CMemoryDialog;

struct CMemoryMessageBox {
    std::string m_strText;
    std::string m_strCaption;
    unsigned m_nType = 0;
    int m_nOwnerTemplate = 0; // the owning dialog's template number, 0 without owner
};

// F1's manual, opened in the browser.
struct CMemoryBrowserRequest {
    std::string m_strPath;
    std::string m_strSection;
};

// A popup menu the program showed (CBackendDialog::TrackPopupMenu).
struct CMemoryPopupMenu {
    int m_nControl = 0;
    std::vector<CPopupMenuEntry> m_entries;
    bool m_bAtControl = false; // asked for by the keyboard
};

// A file dialog the program showed, and what the test's script answered.
struct CMemoryFileRequest {
    bool m_bSave = false;
    std::string m_strTitle;
    std::string m_strFilter;
    std::string m_strSuggested;
};

struct CMemoryHelpRequest {
    std::string m_strHelpPath;
    unsigned m_nContext = 0;
};

// The back end without a window system. The program runs on a thread of its own (see
// CMemoryUser); wherever a real program would wait for input (a modal loop, a message box)
// it waits here for the next user action, which the test's thread posts and then waits for
// the program to be waiting again. So each action runs to its end, on the program's thread,
// before the test looks at the result: no timing, no polling.
class CMemoryBackend : public CBackend {
public:
    CMemoryBackend();
    ~CMemoryBackend() override;

    // Set before the program starts.
    void SetModulePath(std::string strPath) { m_strModulePath = std::move(strPath); }
    void SetHelpAvailable(bool bAvailable) { m_bHelpAvailable = bAvailable; }
    void SetBrowserAvailable(bool bAvailable) { m_bBrowserAvailable = bAvailable; }
    // What OpenUrl answers (Opened to begin with).
    void SetOpenUrlResult(EOpenUrlResult eResult) { m_eOpenUrlResult = eResult; }
    // The answers of the next file dialogs, in order: a path is chosen, nullopt cancels. A
    // dialog with no answer left is cancelled.
    void AnswerFileDialog(std::optional<std::string> strPath) { m_fileAnswers.push_back(std::move(strPath)); }

    std::unique_ptr<CBackendDialog> CreateDialogWindow(const CDialogTemplate& dialogTemplate,
                                                       const CResourceTable& resources,
                                                       CBackendDialog* pOwner,
                                                       CDialogEvents& events) override;
    int MessageBox(CBackendDialog* pOwner, const std::string& strText,
                   const std::string& strCaption, unsigned nType) override;
    bool ShowHelp(const std::string& strHelpPath, unsigned nContext) override;
    bool OpenInBrowser(const std::string& strPath, const std::string& strSection) override;
    void SetWaitCursor(bool bWait) override;
    CSize GetIconSize() const override { return CSize{32, 32}; }
    std::string GetModulePath() const override { return m_strModulePath; }
    int Run() override;
    void PostQuitMessage(int nExitCode) override;
    // Lets a user who watches the program's work (CMemoryUser::WatchWork) look and act between
    // two slices of a network wait, and runs the action posted, if any; without one it
    // returns at once.
    void PumpEvents() override;
    bool SetClipboardText(const std::string& strUtf8) override;
    EOpenUrlResult OpenUrl(const std::string& strUrl) override;
    bool ChooseFile(CBackendDialog* pOwner, bool bSave, const std::string& strTitle, const std::string& strFilter,
                    std::string& strPath) override;

    // ---- The program's side.

    // Waits until the user posts an action and returns it; an empty function when the user
    // has given up on the program (every wait then ends at once, so the program runs out).
    std::function<void()> WaitForAction();

    // Shows menu and waits until the user chooses from it or dismisses it (0).
    unsigned RunPopupMenu(CMemoryPopupMenu menu);

    // ---- Shared with CMemoryUser (under m_mutex).
    // Pumping: inside PumpEvents, held still for a user who watches the program's work.
    enum class EState { Busy, Waiting, Pumping, Finished };

    std::mutex m_mutex;
    std::condition_variable m_cv;
    EState m_eState = EState::Busy;
    std::deque<std::function<void()>> m_actions;
    bool m_bAbort = false;
    int m_nWatchers = 0; // user threads that wait to look at or act on a pumping program

    // What a user sees, changed by the program's thread only while it is busy.
    std::vector<CMemoryDialog*> m_windows; // every existing window, oldest first
    std::vector<CMemoryMessageBox> m_messageBoxes; // every box shown
    bool m_bMessageBoxOpen = false;
    int m_nMessageBoxAnswer = 0;
    std::vector<CMemoryHelpRequest> m_helpRequests;
    std::vector<CMemoryBrowserRequest> m_browserRequests;
    std::vector<CMemoryPopupMenu> m_popupMenus; // every popup shown, the open one last
    bool m_bPopupOpen = false;
    unsigned m_nPopupAnswer = 0;
    std::string m_strClipboard;
    std::vector<std::string> m_openedUrls;
    std::vector<CMemoryFileRequest> m_fileRequests;
    std::vector<bool> m_cursorChanges; // each change of the cursor: true = wait cursor
    bool m_bWaitCursor = false;
    // What happened on the screen, in order: "show 102", "close 102", "wait cursor",
    // "normal cursor", "message box", "help 131174", "browser context-20066", "popup menu",
    // "url news://...", "file dialog".
    std::vector<std::string> m_screenLog;

private:
    std::string m_strModulePath = "/opt/kestrum/kestrum";
    bool m_bHelpAvailable = false;
    bool m_bBrowserAvailable = true;
    EOpenUrlResult m_eOpenUrlResult = EOpenUrlResult::Opened;
    std::deque<std::optional<std::string>> m_fileAnswers;
    bool m_bQuit = false;
    int m_nExitCode = 0;
};
