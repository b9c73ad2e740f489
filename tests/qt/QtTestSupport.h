#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <Qt>

#include "kestrum/Resource.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/NoDialogEvents.h"
#include "kit/ui/WinApp.h"
#include "kit/ui/qt/QtBackend.h"
#include "kit/ui/qt/QtDialog.h"

class QFileDialog;
class QTableView;
class QWidget;

// For a tests' main, before its QApplication: the offscreen platform unless the caller chose
// another (so listing the tests needs no display either), and the build tree's private
// runtime and config directories, so no user's settings are read or written.
void SetUpQtTestProcess();

// Runs fnAction from the event loop once fnReady holds, looking every 10 ms for up to five
// seconds. Giving up fails the test and ends every modal loop (the toolkit's own dialogs'
// too), so nothing hangs.
void RunWhen(CQtBackend& backend, std::function<bool()> fnReady, std::function<void()> fnAction);

// Answers the next file dialog the program opens, as a user does: once it is on the screen
// and active, strPath goes into its file name box and the dialog is accepted (as its Open or
// Save button does). fnSeen first gets the dialog, to record what it shows. A dialog that does
// not take the path fails the test and is cancelled.
void AnswerFileDialog(CQtBackend& backend, const std::string& strPath,
                      std::function<void(const QFileDialog&)> fnSeen = {});

// Forgets every RunWhen still waiting (their captures are about to go), failing the test
// when there was one: what it waited for never came.
void CancelPendingRuns();

// True once a window is shown, exposed and active: input sent to it now reaches it.
bool IsReadyForInput(const QWidget& window);

// The dialog's window once it is on the screen and ready for input, else null.
CQtDialog* ShownDialog(const CDialog& dlg);

// A key pressed at the dialog's focus control (at the window when no control has it), as
// the keyboard sends it.
void PressKey(CQtDialog& dialog, Qt::Key eKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Text typed at the dialog's focus control.
void TypeText(CQtDialog& dialog, const QString& strText);

// The number of the control whose widget has the focus, 0 for none.
int FocusedID(CQtDialog& dialog);

// What a list shows, row by row: its columns' texts joined by blanks.
std::vector<std::string> ShownRows(const QTableView& list);

// A mouse click on the header of column nColumn.
void ClickHeader(QTableView& list, int nColumn);

// A dialog of the program's templates that records what reaches its event table: commands
// (IDOK and IDCANCEL too, which still end it), window-menu commands (passed on, except the
// About entry) and column clicks.
class CRecordingDlg : public CDialog {
public:
    explicit CRecordingDlg(int nIDTemplate) : CDialog(nIDTemplate) {}

    std::vector<int> m_commands;
    std::vector<unsigned> m_sysCommands;
    std::vector<int> m_columnClicks;
    std::function<void(CRecordingDlg&)> m_fnInit;              // after the base's start
    std::function<void(CRecordingDlg&, int)> m_fnColumnClick;  // after recording
    std::function<void(CRecordingDlg&, int)> m_fnCommand;      // after recording a button's

    void RecordCommand(int nID)
    {
        m_commands.push_back(nID);
        if (m_fnCommand)
            m_fnCommand(*this, nID);
    }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};

// The kit's application over the program's resources, running one test's dialogs on the
// Qt back end. The executable's name gives the application name (message-box captions).
class CQtDialogTest : public ::testing::Test {
protected:
    // Runs dlg modally; fnScript runs inside its modal loop once the window shows, and the
    // loop ends after it should the script have left the dialog open. Returns DoModal's result.
    int Run(CDialog& dlg, std::function<void(CQtDialog&)> fnScript);

    CQtBackend m_backend;

private:
    class CTestApp final : public CWinApp {
    public:
        CTestApp();
        BOOL InitInstance() override;
        std::function<void()> m_fnRun;

        DECLARE_MESSAGE_MAP()
    };
    CTestApp m_app;
};
