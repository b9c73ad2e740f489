// F1 on Linux: the platform has no viewer for the help file, so the manual beside the
// executable opens in the desktop's browser through the real xdg-open, at the dialog's
// section. The "browser" is a script that records what it was asked to open (xdg-open runs
// the one $BROWSER names); without one that starts, the kit's box names the manual instead.
#include "QtTestSupport.h"

#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "kit/ui/HelpManual.h"

namespace {

class CHelpTest : public CQtDialogTest {
protected:
    CHelpTest()
    {
        WriteWholeFile(m_binDir.File("browser"),
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + ArgsFile() + ".part'\n"
                       "mv '" + ArgsFile() + ".part' '" + ArgsFile() + "'\n");
        chmod(m_binDir.File("browser").c_str(), 0755);
    }

    std::string ArgsFile() const { return m_binDir.File("browser.args"); }

    // F1 in a dialog made from template nTemplate; true when the kit's box came up (closed).
    bool PressF1In(int nTemplate)
    {
        CRecordingDlg dlg(nTemplate);
        bool bBoxShown = false;
        Run(dlg, [&](CQtDialog& dialog) {
            // Help that fails shows its box inside the key press: note its text and close it.
            QTimer::singleShot(500, dialog.GetWindow(), [this, &bBoxShown] {
                if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    bBoxShown = true;
                    m_strBoxText = pBox->text().toStdString();
                    pBox->close();
                }
            });
            PressKey(dialog, Qt::Key_F1);
        });
        return bBoxShown;
    }

    static std::string Manual()
    {
        return (QApplication::applicationDirPath() + "/" + QApplication::applicationName() + ".html").toStdString();
    }

    CTempDir m_binDir;
    CTempDir m_dataHome;
    std::string m_strBoxText;
    // The generic desktop of xdg-open, which no session of the machine running the tests
    // can change: no display (no desktop's handlers), no desktop environment, $BROWSER only.
    CScopedEnv m_browser{"BROWSER", m_binDir.File("browser")};
    CScopedEnv m_display{"DISPLAY", ""};
    CScopedEnv m_wayland{"WAYLAND_DISPLAY", ""};
    CScopedEnv m_desktop{"XDG_CURRENT_DESKTOP", ""};
    CScopedEnv m_session{"DESKTOP_SESSION", ""};
    CScopedEnv m_dataDir{"XDG_DATA_HOME", m_dataHome.Path()};
};

TEST_F(CHelpTest, F1OpensTheManualAtTheDialogsSectionInTheBrowser)
{
    struct {
        int m_nTemplate;
        const char* m_pszSection;
    } const cases[] = {{IDD_KESTRUM_DIALOG, "context-20066"}, {IDD_SETUP, "context-20081"},
                       {IDD_PASSWORD, "context-20082"}, {IDD_ABOUTBOX, "context-20064"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszSection);
        std::remove(ArgsFile().c_str());
        EXPECT_FALSE(PressF1In(test.m_nTemplate)) << m_strBoxText;
        // The browser was given a page of the user's own, which leads on to the section.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ReadWholeFile(ArgsFile()).empty(); }, 5000));
        std::string strPage = ReadWholeFile(ArgsFile());
        ASSERT_EQ(strPage.back(), '\n');
        strPage.pop_back();
        EXPECT_EQ(strPage.rfind(std::getenv("XDG_RUNTIME_DIR"), 0), 0u) << strPage;
        const std::string strUrl = HelpManualUrl(Manual(), test.m_pszSection);
        EXPECT_NE(ReadWholeFile(strPage).find("<meta http-equiv=\"refresh\" content=\"0; url=" + strUrl + "\">"),
                  std::string::npos)
            << ReadWholeFile(strPage);
        // That URL names the manual: the file: URL Qt makes of its path, with the section.
        QUrl expected = QUrl::fromLocalFile(QString::fromStdString(Manual()));
        expected.setFragment(QString::fromLatin1(test.m_pszSection));
        EXPECT_EQ(QUrl(QString::fromStdString(strUrl)), expected);
    }
}

TEST_F(CHelpTest, WithoutABrowserTheBoxNamesTheManual)
{
    // xdg-open tries $BROWSER, then finds nothing, and says so by its exit status.
    CScopedEnv noBrowser("BROWSER", m_binDir.File("no-such-browser"));
    ASSERT_TRUE(PressF1In(IDD_SETUP));
    EXPECT_EQ(m_strBoxText, "Die Hilfe konnte nicht aufgerufen werden.\n\n"
                            "No web browser could be started. The manual is this file:\n" + Manual());
}

} // namespace
