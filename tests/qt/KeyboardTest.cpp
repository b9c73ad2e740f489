// The dialog manager's keys through real widgets: the back end hands each key to the kit
// before any widget sees it, and what the kit decides happens on the screen.
#include "QtTestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "kit/ui/WaitCursor.h"

namespace {

class CKeyboardTest : public CQtDialogTest {};

struct CTabCase {
    const char* m_pszName;
    int m_nTemplate;
    bool m_bBackward;
    std::vector<int> m_order; // from the first tab stop, where the dialog starts
};

const CTabCase TAB_CASES[] = {
    // The time-out box comes before the port box, although it sits below it. The security
    // buttons are one tab stop (none is checked here: the group's first button).
    {"SetupForward", IDD_SETUP, false, {IDCANCEL, IDC_SERVER, IDC_TIMEOUT, IDC_PORT, IDC_FAST, IDC_SECURITY_NONE,
                                        IDC_USER, IDC_PLAIN_LOGIN, IDC_CAFILE, IDC_CAFILE_BROWSE, IDOK}},
    {"SetupBackward", IDD_SETUP, true, {IDC_CAFILE_BROWSE, IDC_CAFILE, IDC_PLAIN_LOGIN, IDC_USER, IDC_SECURITY_NONE,
                                        IDC_FAST, IDC_PORT, IDC_TIMEOUT, IDC_SERVER, IDCANCEL, IDOK}},
    // "Cl&ose", "&Find" and the read-only boxes are no tab stops; the list of results after
    // the search box is, and so are the check box below the search box and, last, the filter
    // box under the list.
    {"MainForward", IDD_KESTRUM_DIALOG, false,
     {IDC_LIST, IDC_IN_DESCRIPTIONS, IDC_ABOUT, IDC_SETUP, IDC_CONNECT, IDC_FILTER, IDC_GROUPS}},
};

TEST_F(CKeyboardTest, TabWalksTheTabStopsInTemplateOrder)
{
    for (const CTabCase& test : TAB_CASES) {
        SCOPED_TRACE(test.m_pszName);
        CRecordingDlg dlg(test.m_nTemplate);
        Run(dlg, [&](CQtDialog& dialog) {
            std::vector<int> order;
            for (std::size_t i = 0; i < test.m_order.size(); ++i) {
                PressKey(dialog, Qt::Key_Tab, test.m_bBackward ? Qt::ShiftModifier : Qt::NoModifier);
                order.push_back(FocusedID(dialog));
                // The widget itself has the focus, not only the kit's idea of it.
                EXPECT_EQ(dialog.GetWindow()->focusWidget(), dialog.GetControl(order.back()));
            }
            EXPECT_EQ(order, test.m_order);
        });
    }
}

enum class EAction { Enter, Escape, CloseBox };

struct CEndCase {
    const char* m_pszName;
    int m_nTemplate;
    int m_nFocus;
    EAction m_eAction;
    std::vector<int> m_commands;
    int m_nResult; // DoModal's, -1 when the dialog stays open
};

const CEndCase END_CASES[] = {
    {"EnterInSetupBoxIsOK", IDD_SETUP, IDC_SERVER, EAction::Enter, {IDOK}, IDOK},
    {"EnterOnCheckBoxIsOK", IDD_SETUP, IDC_FAST, EAction::Enter, {IDOK}, IDOK},
    {"EnterOnCancelClicksIt", IDD_SETUP, IDCANCEL, EAction::Enter, {IDCANCEL}, IDCANCEL},
    {"EscapeIsCancel", IDD_SETUP, IDC_PORT, EAction::Escape, {IDCANCEL}, IDCANCEL},
    // No default button in the main dialog: Enter in the search box ends it, no search.
    {"EnterInSearchBoxIsOK", IDD_KESTRUM_DIALOG, IDC_GROUPS, EAction::Enter, {IDOK}, IDOK},
    {"EnterOnAboutClicksIt", IDD_KESTRUM_DIALOG, IDC_ABOUT, EAction::Enter, {IDC_ABOUT}, -1},
    {"CloseBoxIsCancel", IDD_KESTRUM_DIALOG, IDC_GROUPS, EAction::CloseBox, {IDCANCEL}, IDCANCEL},
    {"EnterInAboutIsOK", IDD_ABOUTBOX, IDOK, EAction::Enter, {IDOK}, IDOK},
};

TEST_F(CKeyboardTest, EnterEscapeAndTheCloseBox)
{
    for (const CEndCase& test : END_CASES) {
        SCOPED_TRACE(test.m_pszName);
        CRecordingDlg dlg(test.m_nTemplate);
        const int nResult = Run(dlg, [&](CQtDialog& dialog) {
            dialog.SetFocus(test.m_nFocus);
            switch (test.m_eAction) {
            case EAction::Enter: PressKey(dialog, Qt::Key_Return); break;
            case EAction::Escape: PressKey(dialog, Qt::Key_Escape); break;
            case EAction::CloseBox: dialog.GetWindow()->close(); break;
            }
            QTest::qWait(200); // a widget acting on the key as well would show by now
        });
        EXPECT_EQ(dlg.m_commands, test.m_commands);
        EXPECT_EQ(nResult, test.m_nResult);
    }
}

// A close request that arrives while a handler waits is taken up after the handler, as the
// platform's message loop would; not in the middle of it, while the wait cursor comes up.
TEST_F(CKeyboardTest, CloseBoxWaitsForTheRunningHandler)
{
    CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
    dlg.m_fnCommand = [](CRecordingDlg& self, int nID) {
        QCoreApplication::postEvent(ShownDialog(self)->GetWindow(), new QCloseEvent());
        CWaitCursor wait;
        self.m_commands.push_back(-nID); // the handler's end
    };
    const int nResult = Run(dlg, [&](CQtDialog& dialog) {
        QTest::mouseClick(dialog.GetControl(IDC_FIND), Qt::LeftButton);
        QTest::qWait(100);
    });
    EXPECT_EQ(dlg.m_commands, (std::vector<int>{IDC_FIND, -IDC_FIND, IDCANCEL}));
    EXPECT_EQ(nResult, IDCANCEL);
}

struct CMnemonicCase {
    const char* m_pszName;
    int m_nFocus;
    Qt::Key m_eKey;
    Qt::KeyboardModifiers m_modifiers;
    std::vector<int> m_commands;
    const char* m_pszSearchText; // what the search box holds afterwards
    int m_nFocusAfter;           // as on Windows: a clicked button has taken the focus
};

const CMnemonicCase MNEMONIC_CASES[] = {
    {"AltFClicksFind", IDC_GROUPS, Qt::Key_F, Qt::AltModifier, {IDC_FIND}, "", IDC_FIND},
    {"AltOClicksClose", IDC_GROUPS, Qt::Key_O, Qt::AltModifier, {IDCANCEL}, "", IDCANCEL},
    {"AltWithoutMnemonicDoesNothing", IDC_GROUPS, Qt::Key_Q, Qt::AltModifier, {}, "", IDC_GROUPS},
    {"LetterInEditBoxIsTyped", IDC_GROUPS, Qt::Key_F, Qt::NoModifier, {}, "f", IDC_GROUPS},
    {"LetterOnButtonIsMnemonic", IDC_ABOUT, Qt::Key_S, Qt::NoModifier, {IDC_SETUP}, "", IDC_SETUP},
};

TEST_F(CKeyboardTest, MnemonicsClickTheirButtonOnce)
{
    for (const CMnemonicCase& test : MNEMONIC_CASES) {
        SCOPED_TRACE(test.m_pszName);
        CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
        Run(dlg, [&](CQtDialog& dialog) {
            dialog.SetFocus(test.m_nFocus);
            PressKey(dialog, test.m_eKey, test.m_modifiers);
            // The dialog manager clicks at once; a button's own shortcut would click it about
            // 100 ms later, instead or a second time.
            EXPECT_EQ(dlg.m_commands, test.m_commands) << "at once";
            QTest::qWait(300);
            EXPECT_EQ(dialog.GetControlText(IDC_GROUPS), test.m_pszSearchText);
            EXPECT_EQ(dialog.GetFocus(), test.m_nFocusAfter);
        });
        EXPECT_EQ(dlg.m_commands, test.m_commands);
    }
}

TEST_F(CKeyboardTest, F1TellsThatHelpCannotBeShown)
{
    // The manual lies beside this test's executable, but no browser opener can be found.
    const CTempDir emptyDir;
    const CScopedEnv path("PATH", emptyDir.Path());
    CRecordingDlg dlg(IDD_SETUP);
    QString strText, strCaption;
    Run(dlg, [&](CQtDialog& dialog) {
        RunWhen(m_backend, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                [&] {
                    auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    strText = pBox->text();
                    strCaption = pBox->windowTitle();
                    pBox->button(QMessageBox::Ok)->click();
                });
        PressKey(dialog, Qt::Key_F1);
    });
    EXPECT_EQ(strText, QStringLiteral("Die Hilfe konnte nicht aufgerufen werden.\n\n"
                                      "No web browser could be started. The manual is this file:\n") +
                           QApplication::applicationDirPath() + QStringLiteral("/qt_backend_tests.html"));
    EXPECT_EQ(strCaption, QStringLiteral("qt_backend_tests"));
    EXPECT_TRUE(dlg.m_commands.empty());
}

} // namespace
