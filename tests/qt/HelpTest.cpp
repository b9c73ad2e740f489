// F1 on Linux: the platform has no viewer for the help file, so the manual beside the
// executable opens in the desktop's browser through xdg-open, at the dialog's section. A
// stand-in xdg-open on PATH records what it was asked to open.
#include "QtTestSupport.h"

#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include "ScopedEnv.h"
#include "TempDir.h"

namespace {

class CHelpTest : public CQtDialogTest {
protected:
    CHelpTest()
    {
        WriteWholeFile(m_binDir.File("xdg-open"),
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + ArgsFile() + ".part'\n"
                       "mv '" + ArgsFile() + ".part' '" + ArgsFile() + "'\n");
        chmod(m_binDir.File("xdg-open").c_str(), 0755);
    }

    std::string ArgsFile() const { return m_binDir.File("xdg-open.args"); }

    CTempDir m_binDir;
    CScopedEnv m_path{"PATH", m_binDir.Path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
};

TEST_F(CHelpTest, F1OpensTheManualAtTheDialogsSectionInTheBrowser)
{
    struct {
        int m_nTemplate;
        const char* m_pszSection;
    } const cases[] = {{IDD_KESTRUM_DIALOG, "context-20066"}, {IDD_SETUP, "context-20081"},
                       {IDD_ABOUTBOX, "context-20064"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszSection);
        std::remove(ArgsFile().c_str());
        CRecordingDlg dlg(test.m_nTemplate);
        bool bBoxShown = false;
        Run(dlg, [&](CQtDialog& dialog) {
            // Help that fails shows its box inside the key press: close it, and fail.
            QTimer::singleShot(500, dialog.GetWindow(), [&bBoxShown] {
                if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    bBoxShown = true;
                    pBox->close();
                }
            });
            PressKey(dialog, Qt::Key_F1);
        });
        EXPECT_FALSE(bBoxShown);
        // xdg-open runs on its own: wait for what it was given.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !ReadWholeFile(ArgsFile()).empty(); }, 5000));
        QUrl expected = QUrl::fromLocalFile(QApplication::applicationDirPath() + "/" +
                                            QApplication::applicationName() + ".html");
        expected.setFragment(QString::fromLatin1(test.m_pszSection));
        EXPECT_EQ(ReadWholeFile(ArgsFile()), expected.toString(QUrl::FullyEncoded).toStdString() + "\n");
    }
}

} // namespace
