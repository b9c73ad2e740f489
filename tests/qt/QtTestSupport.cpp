/*
 * Drives the program's dialogs from inside their own event loops and records what reaches them.
 * Run queues the test's script with RunWhen and then enters DoModal; RunWhen is a chain of
 * single-shot timers that looks until its condition holds, so the script starts once the window
 * can take input. The key and mouse helpers send their events straight to a widget. All waits
 * share s_nPending and s_nGeneration, through which CancelPendingRuns drops them before the things
 * they captured go away.
 */
#include "QtTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QWidget>
#include <QWindow>

#include "kestrum/Resources.h"

namespace {

int s_nGeneration = 0; // RunWhen calls of an older generation were cancelled
// Waits of the current generation that have neither started their action nor given up.
int s_nPending = 0;

} // namespace

void SetUpQtTestProcess()
{
    // A variable that is set but empty counts as no choice. The two directories below are
    // overwritten whatever the caller had set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", KESTRUM_QT_TEST_HOME "/runtime");
    qputenv("XDG_CONFIG_HOME", KESTRUM_QT_TEST_HOME "/config");
}

void RunWhen(CQtBackend& backend, std::function<bool()> fnReady, std::function<void()> fnAction)
{
    ++s_nPending;
    // The function needs itself for its next look. It holds itself only weakly, since a strong
    // pointer among its own captures would be a cycle that is never freed; the timer's lambda owns
    // it, so lock() succeeds while it runs.
    auto pTry = std::make_shared<std::function<void(int)>>();
    *pTry = [&backend, fnReady, fnAction, nGeneration = s_nGeneration,
             pWeak = std::weak_ptr(pTry)](int nTriesLeft) {
        // CancelPendingRuns has already zeroed the count, so a cancelled wait leaves it alone. It
        // must not call fnReady either, whose captures may be gone.
        if (nGeneration != s_nGeneration)
            return;
        if (fnReady()) {
            // Counted off before the action, which may queue further waits or stay in a nested
            // loop for long.
            --s_nPending;
            fnAction();
            return;
        }
        if (nTriesLeft == 0) {
            --s_nPending;
            ADD_FAILURE() << "what the test waited for never came";
            // A toolkit dialog (a file dialog, a message box) runs a modal loop of its own
            // above the program's dialogs: it goes first, or their loops could not end.
            while (auto* pModal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                pModal->reject();
            for (CQtDialog* pDialog : backend.GetDialogs())
                pDialog->EndModalLoop();
            return;
        }
        QTimer::singleShot(10, [pTry = pWeak.lock(), nTriesLeft] { (*pTry)(nTriesLeft - 1); });
    };
    // 500 further looks 10 ms apart make the five seconds. Even the first look comes from the
    // event loop, so a caller can queue a wait and then block in DoModal.
    QTimer::singleShot(10, [pTry] { (*pTry)(500); });
}

void AnswerFileDialog(CQtBackend& backend, const std::string& strPath, std::function<void(const QFileDialog&)> fnSeen)
{
    const auto fileDialog = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
    RunWhen(backend, [fileDialog] { return fileDialog() != nullptr && IsReadyForInput(*fileDialog()); },
            [fileDialog, strPath, fnSeen] {
                QFileDialog& dialog = *fileDialog();
                if (fnSeen)
                    fnSeen(dialog);
                // Put in the box itself: selectFile() leaves a focused file name box as it is,
                // and once the dialog is active the box has the focus.
                auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (pName == nullptr) {
                    ADD_FAILURE() << "the file dialog has no file name box";
                    dialog.reject();
                    return;
                }
                pName->setText(QString::fromStdString(strPath));
                // QFileDialog declares accept() protected, QDialog public; the call is virtual and
                // still runs the file dialog's own checks of the name.
                static_cast<QDialog&>(dialog).accept(); // as the Open or Save button does
                // Accepting hides the dialog, so one that is still visible has refused the name.
                if (dialog.isVisible()) {
                    ADD_FAILURE() << "the file dialog did not take " << strPath;
                    dialog.reject();
                }
            });
}

void CancelPendingRuns()
{
    if (s_nPending > 0)
        ADD_FAILURE() << s_nPending << " wait(s) of the test still pending at its end";
    s_nPending = 0;
    // Timers already queued still fire, but they carry the old number and return at once.
    ++s_nGeneration;
}

bool IsReadyForInput(const QWidget& window)
{
    // NOTE: show() and activateWindow() take effect through the event loop; until the window
    // is exposed and active, clicks and keys can land without giving any widget the focus.
    return window.isVisible() && window.windowHandle() != nullptr &&
           window.windowHandle()->isExposed() && window.isActiveWindow();
}

CQtDialog* ShownDialog(const CDialog& dlg)
{
    // A dialog without a window, or with one of another type, gives null here and counts as not
    // shown.
    auto* pDialog = dynamic_cast<CQtDialog*>(dlg.GetBackendWindow());
    return pDialog != nullptr && IsReadyForInput(*pDialog->GetWindow()) ? pDialog : nullptr;
}

static QWidget* FocusTarget(CQtDialog& dialog)
{
    QWidget* pFocus = dialog.GetWindow()->focusWidget();
    return pFocus != nullptr ? pFocus : dialog.GetWindow();
}

void PressKey(CQtDialog& dialog, Qt::Key eKey, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(FocusTarget(dialog), eKey, modifiers);
}

// The focus is looked up anew for every character, so the typing follows a focus that moves. The
// key code is that of the capital: 'a' is sent as 0x41, Qt::Key_A, with the text still 'a'.
void TypeText(CQtDialog& dialog, const QString& strText)
{
    // NOTE: QTest::keyClicks sends Latin-1 only; this way any character arrives as typed.
    for (const QChar ch : strText)
        QTest::sendKeyEvent(QTest::Click, FocusTarget(dialog), Qt::Key(ch.toUpper().unicode()),
                            QString(ch), Qt::NoModifier);
}

int FocusedID(CQtDialog& dialog)
{
    return dialog.GetFocus();
}

std::vector<std::string> ShownRows(const QTableView& list)
{
    std::vector<std::string> rows;
    const QAbstractItemModel& model = *list.model();
    for (int nRow = 0; nRow < model.rowCount(); ++nRow) {
        QStringList cells;
        for (int nColumn = 0; nColumn < model.columnCount(); ++nColumn)
            cells.append(model.index(nRow, nColumn).data().toString());
        // An empty cell keeps its separator: "a", "" and "c" are joined with two blanks between
        // the letters.
        rows.push_back(cells.join(u' ').toStdString());
    }
    return rows;
}

void ClickHeader(QTableView& list, int nColumn)
{
    QHeaderView& header = *list.horizontalHeader();
    // The header's viewport, not the header itself, takes the mouse. The section's position there
    // allows for horizontal scrolling.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.sectionViewportPosition(nColumn) + 5, header.height() / 2));
}

// ---- The recording dialog.

#define ON_RECORDED(id)                                                                    \
    {WM_COMMAND, BN_CLICKED, (id), [](CCmdTarget& target, CMessage& message) {              \
         static_cast<CRecordingDlg&>(target).RecordCommand(message.m_nID);                 \
     }},

// A button that a test wants in m_commands needs an ON_RECORDED entry here; IDOK and IDCANCEL are
// recorded by OnOK and OnCancel instead.
BEGIN_MESSAGE_MAP(CRecordingDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST, OnColumnClick)
    ON_RECORDED(IDC_FIND)
    ON_RECORDED(IDC_ABOUT)
    ON_RECORDED(1008) // IDC_SETUP here, IDC_SERVER in the Setup dialog
    ON_RECORDED(1009) // IDC_CONNECT, IDC_TIMEOUT
    ON_RECORDED(IDC_PORT)
    ON_RECORDED(IDC_SECURITY_NONE)
    ON_RECORDED(IDC_SECURITY_TLS)
    ON_RECORDED(IDC_SECURITY_STARTTLS)
    ON_RECORDED(IDC_FAST)
END_MESSAGE_MAP()

BOOL CRecordingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_fnInit)
        m_fnInit(*this);
    return TRUE;
}

void CRecordingDlg::OnOK()
{
    m_commands.push_back(IDOK);
    CDialog::OnOK();
}

void CRecordingDlg::OnCancel()
{
    m_commands.push_back(IDCANCEL);
    CDialog::OnCancel();
}

void CRecordingDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    m_sysCommands.push_back(nID);
    // The low four bits are not part of a window-menu command, so 0xF063 compares as 0xF060. The
    // record above keeps the number as it came.
    if ((nID & 0xFFF0) != IDM_ABOUTBOX)
        CDialog::OnSysCommand(nID, lParam);
}

void CRecordingDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const int nColumn = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    m_columnClicks.push_back(nColumn);
    if (m_fnColumnClick)
        m_fnColumnClick(*this, nColumn);
    *pResult = 0;
}

// ---- The fixture.

BEGIN_MESSAGE_MAP(CQtDialogTest::CTestApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CQtDialogTest::CTestApp::CTestApp() : CWinApp(KestrumResources()) {}

BOOL CQtDialogTest::CTestApp::InitInstance()
{
    if (m_fnRun)
        m_fnRun();
    return FALSE;
}

int CQtDialogTest::Run(CDialog& dlg, std::function<void(CQtDialog&)> fnScript)
{
    // Stays the result when DoModal is never reached.
    int nResult = -3;
    m_app.m_fnRun = [&] {
        // Queued before DoModal, which returns only when the dialog has ended.
        RunWhen(m_backend, [&dlg] { return ShownDialog(dlg) != nullptr; },
                [&dlg, fnScript] {
                    CQtDialog* pDialog = ShownDialog(dlg);
                    fnScript(*pDialog);
                    pDialog->EndModalLoop(); // a script that failed half-way leaves it open
                });
        nResult = dlg.DoModal();
    };
    AfxWinMain(m_backend);
    // The script's own waits may refer to locals of the test, so none may outlive this call.
    CancelPendingRuns();
    return nResult;
}
