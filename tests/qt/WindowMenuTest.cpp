// The dialog's own window menu: opened with Alt+Space or a right click on the background,
// holding Move, Close and what the program appends; a chosen entry reaches OnSysCommand.
#include "QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

namespace {

void AppendAboutEntry(CRecordingDlg& dlg)
{
    CMenu* pMenu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(pMenu, nullptr);
    pMenu->AppendMenu(MF_SEPARATOR);
    pMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, AfxLoadString(IDS_ABOUTBOX));
}

enum class EOpen { AltSpace, RightClick };

struct CMenuCase {
    const char* m_pszName;
    EOpen m_eOpen;
    Qt::Key m_eChoice; // the entry's mnemonic
    std::vector<unsigned> m_sysCommands;
    std::vector<int> m_commands;
};

const CMenuCase MENU_CASES[] = {
    {"AltSpaceAbout", EOpen::AltSpace, Qt::Key_O, {IDM_ABOUTBOX}, {}},
    {"RightClickAbout", EOpen::RightClick, Qt::Key_O, {IDM_ABOUTBOX}, {}},
    // Close goes the platform's way: SC_CLOSE, then the cancel command.
    {"AltSpaceClose", EOpen::AltSpace, Qt::Key_C, {SC_CLOSE}, {IDCANCEL}},
};

class CWindowMenuTest : public CQtDialogTest {};

TEST_F(CWindowMenuTest, ChosenEntryReachesOnSysCommand)
{
    for (const CMenuCase& test : MENU_CASES) {
        SCOPED_TRACE(test.m_pszName);
        CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
        dlg.m_fnInit = AppendAboutEntry;
        QStringList entries;
        Run(dlg, [&](CQtDialog& dialog) {
            RunWhen(m_backend, [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                    [&] {
                        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        for (const QAction* pAction : pMenu->actions())
                            entries.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
                        QTest::keyClick(pMenu, test.m_eChoice);
                    });
            if (test.m_eOpen == EOpen::AltSpace)
                PressKey(dialog, Qt::Key_Space, Qt::AltModifier);
            else // the background left of the group box, through the window as the platform sends it
                QTest::mouseClick(dialog.GetWindow()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                  QPoint(8, 120));
        });
        EXPECT_EQ(entries, (QStringList{QStringLiteral("&Move"), QStringLiteral("&Close\tAlt+F4"),
                                        QStringLiteral("-"), QStringLiteral("Inf&o \u00FCber Kestrum...")}));
        EXPECT_EQ(dlg.m_sysCommands, test.m_sysCommands);
        EXPECT_EQ(dlg.m_commands, test.m_commands);
    }
}

TEST_F(CWindowMenuTest, RightClickOnButtonOpensNoMenu)
{
    CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
    Run(dlg, [&](CQtDialog& dialog) {
        QTest::mouseClick(dialog.GetWindow()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          dialog.GetControl(IDC_ABOUT)->geometry().center());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
    EXPECT_TRUE(dlg.m_sysCommands.empty());
    EXPECT_TRUE(dlg.m_commands.empty());
}

} // namespace
