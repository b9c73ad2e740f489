// What edit boxes and check boxes take from the user: digits only where the template says
// so, nothing in read-only boxes, one line in a single-line box, the program's code page.
#include "QtTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class CEditTest : public CQtDialogTest {};

struct CTypeCase {
    const char* m_pszName;
    int m_nTemplate;
    int m_nID;
    const char* m_pszBefore;
    QString m_strTyped;
    const char* m_pszAfter; // Windows-1252, as the program reads it
};

const CTypeCase TYPE_CASES[] = {
    {"PortTakesDigitsOnly", IDD_SETUP, IDC_PORT, "", QStringLiteral("1a2-3 4"), "1234"},
    {"TimeoutTakesDigitsOnly", IDD_SETUP, IDC_TIMEOUT, "", QStringLiteral("x5000."), "5000"},
    {"ServerTakesAnything", IDD_SETUP, IDC_SERVER, "", QStringLiteral("news-1.example"), "news-1.example"},
    {"ReadOnlyTakesNothing", IDD_KESTRUM_DIALOG, IDC_STATUS, "0", QStringLiteral("123"), "0"},
    {"TypedTextIsCodePage", IDD_SETUP, IDC_SERVER, "", QStringLiteral("\u20AC\u00FC"), "\x80\xFC"},
    {"CodePageLacksItIsQuestionMark", IDD_SETUP, IDC_SERVER, "", QStringLiteral("a\u03A9"), "a?"},
};

TEST_F(CEditTest, TypingFollowsTheBoxStyle)
{
    for (const CTypeCase& test : TYPE_CASES) {
        SCOPED_TRACE(test.m_pszName);
        CRecordingDlg dlg(test.m_nTemplate);
        Run(dlg, [&](CQtDialog& dialog) {
            dialog.SetControlText(test.m_nID, test.m_pszBefore);
            dialog.SetFocus(test.m_nID);
            PressKey(dialog, Qt::Key_End);
            TypeText(dialog, test.m_strTyped);
            EXPECT_EQ(dialog.GetControlText(test.m_nID), test.m_pszAfter);
        });
    }
}

struct CPasteCase {
    const char* m_pszName;
    const char* m_pszBefore;
    int m_nCursor;
    QString m_strClipboard;
    const char* m_pszAfter;
};

const CPasteCase PASTE_CASES[] = {
    {"KeepsFirstLine", "x", 1, QStringLiteral("news.example\r\nQUIT\r\n"), "xnews.example"},
    {"KeepsTextAfterCursor", "ab", 1, QStringLiteral("1\n2"), "a1b"},
    {"OneLineWhole", "", 0, QStringLiteral("comp.lang"), "comp.lang"},
};

TEST_F(CEditTest, PasteKeepsTheFirstLine)
{
    for (const CPasteCase& test : PASTE_CASES) {
        SCOPED_TRACE(test.m_pszName);
        CRecordingDlg dlg(IDD_SETUP);
        Run(dlg, [&](CQtDialog& dialog) {
            dialog.SetControlText(IDC_SERVER, test.m_pszBefore);
            dialog.SetFocus(IDC_SERVER);
            static_cast<QLineEdit*>(dialog.GetControl(IDC_SERVER))->setCursorPosition(test.m_nCursor);
            QGuiApplication::clipboard()->setText(test.m_strClipboard);
            PressKey(dialog, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(dialog.GetControlText(IDC_SERVER), test.m_pszAfter);
        });
    }
}

TEST_F(CEditTest, ProgramTextKeepsFirstLineAndCodePage)
{
    CRecordingDlg dlg(IDD_SETUP);
    Run(dlg, [&](CQtDialog& dialog) {
        dlg.SetDlgItemText(IDC_SERVER, "m\xFC" "de\r\nQUIT");
        EXPECT_EQ(static_cast<QLineEdit*>(dialog.GetControl(IDC_SERVER))->text(), QStringLiteral("m\u00FCde"));
        std::string strText;
        dlg.GetDlgItemText(IDC_SERVER, strText);
        EXPECT_EQ(strText, "m\xFC" "de");
    });
}

TEST_F(CEditTest, CheckBoxClickTogglesAndReportsOnce)
{
    CRecordingDlg dlg(IDD_SETUP);
    Run(dlg, [&](CQtDialog& dialog) {
        dlg.CheckDlgButton(IDC_FAST, 1);
        QTest::mouseClick(dialog.GetControl(IDC_FAST), Qt::LeftButton);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FAST), 0u);
        EXPECT_EQ(dlg.m_commands, std::vector<int>{IDC_FAST});
        PressKey(dialog, Qt::Key_Space); // the check box has the focus now
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FAST), 1u);
        EXPECT_EQ(dlg.m_commands, (std::vector<int>{IDC_FAST, IDC_FAST}));
    });
}

// The password box shows dots, never the text, and gives the program the very text typed.
TEST_F(CEditTest, PasswordBoxShowsDots)
{
    CRecordingDlg dlg(IDD_PASSWORD);
    Run(dlg, [&](CQtDialog& dialog) {
        EXPECT_EQ(FocusedID(dialog), IDC_PASSWORD); // the first tab stop
        TypeText(dialog, QStringLiteral("geheim\u00FC"));
        const auto* pEdit = static_cast<QLineEdit*>(dialog.GetControl(IDC_PASSWORD));
        EXPECT_EQ(pEdit->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(pEdit->displayText().contains(QStringLiteral("geheim")));
        EXPECT_EQ(pEdit->displayText().size(), 7);
        EXPECT_EQ(dialog.GetControlText(IDC_PASSWORD), "geheim\xFC");
        CSecret password("an earlier text");
        dialog.GetControlSecret(IDC_PASSWORD, password);
        EXPECT_EQ(password.View(), "geheim\xFC"); // the same bytes, read as a password
        // The server and the user are shown as given, '&' and all.
        dlg.SetDlgItemText(IDC_PASSWORD_USER, "b&b");
        EXPECT_EQ(static_cast<QLabel*>(dialog.GetControl(IDC_PASSWORD_USER))->text(), QStringLiteral("b&b"));
    });
}

// A radio button: a click checks it and unchecks the rest of its group, a click on the
// checked one keeps it; the arrow keys move through the group and check; Tab enters the
// group at its checked button. Each reports one BN_CLICKED.
TEST_F(CEditTest, RadioButtonsCheckOneOfTheirGroup)
{
    CRecordingDlg dlg(IDD_SETUP);
    Run(dlg, [&](CQtDialog& dialog) {
        const auto checks = [&] {
            return std::vector<UINT>{dlg.IsDlgButtonChecked(IDC_SECURITY_NONE), dlg.IsDlgButtonChecked(IDC_SECURITY_TLS),
                                     dlg.IsDlgButtonChecked(IDC_SECURITY_STARTTLS)};
        };
        dlg.CheckRadioButton(IDC_SECURITY_NONE, IDC_SECURITY_STARTTLS, IDC_SECURITY_NONE);
        EXPECT_EQ(checks(), (std::vector<UINT>{1, 0, 0}));
        QTest::mouseClick(dialog.GetControl(IDC_SECURITY_TLS), Qt::LeftButton);
        EXPECT_EQ(checks(), (std::vector<UINT>{0, 1, 0}));
        QTest::mouseClick(dialog.GetControl(IDC_SECURITY_TLS), Qt::LeftButton);
        EXPECT_EQ(checks(), (std::vector<UINT>{0, 1, 0}));
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_SECURITY_NONE, IDC_SECURITY_STARTTLS), IDC_SECURITY_TLS);
        EXPECT_EQ(dlg.m_commands, (std::vector<int>{IDC_SECURITY_TLS, IDC_SECURITY_TLS}));
        dlg.m_commands.clear();

        dialog.SetFocus(IDC_FAST);
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(FocusedID(dialog), IDC_SECURITY_TLS);
        PressKey(dialog, Qt::Key_Down);
        EXPECT_EQ(FocusedID(dialog), IDC_SECURITY_STARTTLS);
        EXPECT_EQ(checks(), (std::vector<UINT>{0, 0, 1}));
        PressKey(dialog, Qt::Key_Right); // round to the first
        EXPECT_EQ(FocusedID(dialog), IDC_SECURITY_NONE);
        EXPECT_EQ(checks(), (std::vector<UINT>{1, 0, 0}));
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(FocusedID(dialog), IDC_USER);
        EXPECT_EQ(dlg.m_commands, (std::vector<int>{IDC_SECURITY_STARTTLS, IDC_SECURITY_NONE}));
        // The check box after the group is not part of it.
        QTest::mouseClick(dialog.GetControl(IDC_PLAIN_LOGIN), Qt::LeftButton);
        EXPECT_EQ(checks(), (std::vector<UINT>{1, 0, 0}));
    });
}

} // namespace
