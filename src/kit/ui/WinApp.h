#pragma once
#include <string>
#include <vector>

#include "kit/ui/CmdTarget.h"
#include "kit/ui/DialogTemplate.h"
#include "kit/ui/PumpEvents.h"

class CBackend;
class CDialog;

// The application object: exactly one exists while the program runs. Its start-up
// (AfxWinMain) derives the program's names from the executable, calls InitInstance once, and
// runs the message loop only when InitInstance returned TRUE.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const CResourceTable& resources);
    ~CWinApp() override;

    // The program's start; TRUE runs the message loop afterwards, FALSE ends the program.
    virtual BOOL InitInstance();

    // The message loop, then ExitInstance; returns the exit code.
    virtual int Run();

    // The end of the program's run; returns the exit code.
    virtual int ExitInstance();

    // The standard help handler (bind it to ID_HELP): opens the help file at the context of
    // the dialog in front, 0x20000 + its template number; where the platform cannot show it,
    // the HTML manual at that context's section in the browser (kit/ui/HelpManual.h); where
    // neither works, a message box says so.
    void OnHelp();

    // The program's icon nID, or null.
    const CIcon* LoadIcon(int nID) const;

    CBackend& GetBackend() const { return *m_pBackend; }
    bool HasBackend() const { return m_pBackend != nullptr; } // only while AfxWinMain runs
    const CResourceTable& GetResources() const { return m_resources; }

    // The innermost dialog that is running modally, or null.
    CDialog* GetActiveDialog() const;

    // The main window; cleared when its window is destroyed.
    CDialog* m_pMainWnd = nullptr;

    // Derived at start-up from the executable's path (see kit/sys/AppNames.h).
    std::string m_strAppName;      // caption of every message box
    std::string m_strExeName;
    std::string m_strHelpFilePath;
    std::string m_strProfileName;  // bare file name; GetProfilePath gives where it lives

private:
    friend int AfxWinMain(CBackend& backend);
    friend class CDialog;
    friend class CWaitCursor;
    friend class CWaitCursorPause;

    const CResourceTable& m_resources;
    CBackend* m_pBackend = nullptr;
    std::vector<CDialog*> m_runningDialogs; // innermost last
    int m_nWaitCursor = 0;
};

// The application object, or null outside its lifetime.
CWinApp* AfxGetApp();

// The kit's start-up, called by each back end's main with its back end: names, InitInstance,
// message loop. Returns the exit code (meaningless to this program).
int AfxWinMain(CBackend& backend);

// A message box with the application name as caption and no owner but the dialog in front.
// With no icon in nType, OK boxes get the exclamation mark and yes/no boxes the question mark.
// Returns the button chosen.
int AfxMessageBox(const std::string& strText, UINT nType = MB_OK);

// The same with string nIDPrompt of the program's string table.
int AfxMessageBox(int nIDPrompt, UINT nType = MB_OK);

// The program's string nID, or the empty text when there is none.
std::string AfxLoadString(int nID);

// System metrics the program asks for: SM_CXICON, SM_CYICON; 0 for others.
int AfxGetSystemMetrics(int nIndex);

// The kit's own text for help that cannot be shown.
inline constexpr const char* AFX_TEXT_HELP_FAILED = "Die Hilfe konnte nicht aufgerufen werden.";
// Then, where the manual exists, its path on a line of its own below this.
inline constexpr const char* AFX_TEXT_HELP_MANUAL_AT = "No web browser could be started. The manual is this file:";

// The resource number of the application name's string, when a program has one.
inline constexpr int AFX_IDS_APP_TITLE = 0xE000;

// Help context numbers of dialogs: this base plus the template number.
inline constexpr unsigned HID_BASE_RESOURCE = 0x20000;
