// The result list's commands on real widgets: Ctrl+A and Ctrl+C (and Shift+Down) put the
// rows on the real clipboard, a double click reaches the desktop's newsreader through
// xdg-open (a test handler registered for news: links records what it was given), a desktop
// without one gets the message box with the link, and the context menu opens by mouse and
// keyboard; and Setup's Browse button reaches the file dialog in its open mode.
#include "QtTestSupport.h"

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "FakeServer.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "kestrum/KestrumApp.h"

namespace {

// comp.lang.c first (highest count), then the Latin-1 name, then comp.lang.c++.
const std::string LISTING = "215 list\r\ncomp.lang.c++ 9 3 7 y\r\ncomp.m\xFCsik 8 1 8 y\r\ncomp.lang.c 13 1 11 y\r\n.\r\n";

class CQtRowCommandsTest : public ::testing::Test {
protected:
    CQtRowCommandsTest()
    {
        // No handler of the machine's own counts: only what the test registers.
        m_dataHome.File("applications"); // the path only
        mkdir(m_dataHome.File("applications").c_str(), 0755);
    }

    // The program against a server that finds the three rows, the search made, then
    // fnScript with the main dialog and its list; the program ends after it.
    void RunAfterSearch(std::function<void(CQtDialog&, QTableView&)> fnScript)
    {
        m_server.Send("200 fake NNTP ready\r\n")
            .AnswerCapabilities()
            .WaitForLine("MODE READER")
            .Send("200 reader\r\n")
            .WaitForLine("list counts *comp*")
            .Send(LISTING)
            .AnswerNewsgroups("*comp*", "");
        m_server.Start();
        WriteWholeFile(m_configDir.File("qt_backend_tests.INI"),
                       "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(m_server.Port()) + "\nTimeout=5000\nFast=1\n");
        CKestrumApp app;
        RunWhen(m_backend, [this] { return MainDialog() != nullptr; }, [&] {
            CQtDialog& main = *MainDialog();
            auto& list = static_cast<QTableView&>(*main.GetControl(IDC_LIST));
            TypeText(main, QStringLiteral("comp"));
            QTest::mouseClick(main.GetControl(IDC_FIND), Qt::LeftButton); // returns after the search
            EXPECT_EQ(list.model()->rowCount(), 3);
            fnScript(main, list);
            QTest::mouseClick(main.GetControl(IDCANCEL), Qt::LeftButton);
        });
        AfxWinMain(m_backend);
        CancelPendingRuns();
    }

    CQtDialog* MainDialog() const
    {
        const auto& dialogs = m_backend.GetDialogs();
        if (dialogs.empty() || dialogs.back()->GetTemplateID() != IDD_KESTRUM_DIALOG ||
            !IsReadyForInput(*dialogs.back()->GetWindow()))
            return nullptr;
        return dialogs.back();
    }

    // Mouse input at row nRow's label, sent to the window as the window system sends it (so
    // that a right click asks for the context menu and two clicks make a double click).
    static void MouseAtRow(QTableView& list, int nRow, void (*pfnMouse)(QWindow*, Qt::MouseButton,
                                                                          Qt::KeyboardModifiers, QPoint, int),
                           Qt::MouseButton eButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* pWindow = list.window();
        const QPoint at = list.viewport()->mapTo(pWindow, list.visualRect(list.model()->index(nRow, 0)).center());
        pfnMouse(pWindow->windowHandle(), eButton, modifiers, at, -1);
    }
    static void Click(QTableView& list, int nRow, Qt::MouseButton eButton = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MouseAtRow(list, nRow, &QTest::mouseClick, eButton, modifiers);
    }
    static void DoubleClick(QTableView& list, int nRow) { MouseAtRow(list, nRow, &QTest::mouseDClick, Qt::LeftButton); }

    // Registers a desktop handler for news: and snews: links that writes its argument to
    // HandledFile.
    void RegisterNewsreader()
    {
        const std::string strScript = m_dataHome.File("newsreader.sh");
        WriteWholeFile(strScript, "#!/bin/sh\nprintf '%s' \"$1\" > '" + HandledFile() + ".part' && mv '" +
                                      HandledFile() + ".part' '" + HandledFile() + "'\n");
        chmod(strScript.c_str(), 0755);
        WriteWholeFile(m_dataHome.File("applications/kestrum-test-news.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Test newsreader\nExec=" + strScript +
                           " %u\nMimeType=x-scheme-handler/news;x-scheme-handler/snews;\n");
    }
    std::string HandledFile() const { return m_dataHome.File("handled"); }

    CTempDir m_configDir;
    CScopedEnv m_config{"XDG_CONFIG_HOME", m_configDir.Path()};
    CTempDir m_dataHome;
    CScopedEnv m_data{"XDG_DATA_HOME", m_dataHome.Path()};
    CScopedEnv m_dataDirs{"XDG_DATA_DIRS", m_dataHome.File("none")};
    CScopedEnv m_configDirs{"XDG_CONFIG_DIRS", m_configDir.File("none")};
    CScopedEnv m_desktop{"XDG_CURRENT_DESKTOP", ""};
    // xdg-open hands links to a desktop's handler only where there is a display to show it.
    CScopedEnv m_display{"DISPLAY", ":kestrum-test"};
    CFakeServer m_server;
    CQtBackend m_backend;
};

} // namespace

TEST_F(CQtRowCommandsTest, CtrlACtrlCAndShiftDownPutTheRowsOnTheClipboard)
{
    QString strAll, strTwo;
    RunAfterSearch([&](CQtDialog& main, QTableView& list) {
        QGuiApplication::clipboard()->clear();
        Click(list, 0);
        PressKey(main, Qt::Key_A, Qt::ControlModifier);
        PressKey(main, Qt::Key_C, Qt::ControlModifier);
        strAll = QGuiApplication::clipboard()->text();
        Click(list, 1);
        PressKey(main, Qt::Key_Down, Qt::ShiftModifier);
        PressKey(main, Qt::Key_C, Qt::ControlModifier);
        strTwo = QGuiApplication::clipboard()->text();
    });
    EXPECT_EQ(strAll.toStdString(), "comp.lang.c\t11\ncomp.m\xC3\xBCsik\t8\ncomp.lang.c++\t7\n");
    EXPECT_EQ(strTwo.toStdString(), "comp.m\xC3\xBCsik\t8\ncomp.lang.c++\t7\n");
}

TEST_F(CQtRowCommandsTest, DoubleClickOpensTheRowInTheDesktopsNewsreader)
{
    RegisterNewsreader();
    RunAfterSearch([&](CQtDialog&, QTableView& list) { DoubleClick(list, 1); });
    // xdg-open runs on its own: wait for what the handler was given.
    std::string strHandled;
    for (int i = 0; i < 500 && strHandled.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        strHandled = ReadWholeFile(HandledFile());
    }
    EXPECT_EQ(strHandled, "news://127.0.0.1:" + std::to_string(m_server.Port()) + "/comp.m%FCsik");
}

TEST_F(CQtRowCommandsTest, WithoutANewsreaderAMessageBoxGivesTheLink)
{
    QString strText;
    RunAfterSearch([&](CQtDialog&, QTableView& list) {
        RunWhen(m_backend, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                [&] {
                    auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    strText = pBox->text();
                    pBox->accept();
                });
        DoubleClick(list, 0);
    });
    const std::string strLink = "news://127.0.0.1:" + std::to_string(m_server.Port()) + "/comp.lang.c";
    EXPECT_NE(strText.toStdString().find(strLink), std::string::npos) << strText.toStdString();
    EXPECT_TRUE(ReadWholeFile(HandledFile()).empty());
}

TEST_F(CQtRowCommandsTest, ContextMenuOpensByMouseAndKeyboard)
{
    std::vector<std::vector<std::pair<std::string, bool>>> menus;
    const auto recordMenu = [&](CQtDialog& main) {
        RunWhen(m_backend, [&main] { return main.GetPopupMenu() != nullptr && main.GetPopupMenu()->isVisible(); },
                [&main, &menus] {
                    std::vector<std::pair<std::string, bool>> entries;
                    for (const QAction* pAction : main.GetPopupMenu()->actions())
                        entries.emplace_back(pAction->text().toStdString(), pAction->isEnabled());
                    menus.push_back(entries);
                    main.GetPopupMenu()->close();
                });
    };
    RunAfterSearch([&](CQtDialog& main, QTableView& list) {
        recordMenu(main);
        Click(list, 2, Qt::RightButton);
        // Ctrl+click takes the row out of the selection; Shift+F10 then, and the Menu key.
        Click(list, 2, Qt::LeftButton, Qt::ControlModifier);
        recordMenu(main);
        PressKey(main, Qt::Key_F10, Qt::ShiftModifier);
        recordMenu(main);
        PressKey(main, Qt::Key_Menu);
    });
    const std::vector<std::pair<std::string, bool>> selected = {
        {"&Open in newsreader", true}, {"&Copy", true}, {"Copy &link", true}, {"Select &all", true},
        {"&Save as\xE2\x80\xA6", true}};
    const std::vector<std::pair<std::string, bool>> none = {
        {"&Open in newsreader", false}, {"&Copy", false}, {"Copy &link", false}, {"Select &all", true},
        {"&Save as\xE2\x80\xA6", true}};
    EXPECT_EQ(menus, (std::vector{selected, none, none}));
}

// "Save as" from the menu opens Qt's file dialog, titled and filtered for CSV; the file chosen
// there gets the rows as kestrum-find --format csv writes them.
TEST_F(CQtRowCommandsTest, SaveAsWritesTheRowsToTheFileChosenInTheFileDialog)
{
    CTempDir dir;
    const std::string strPath = dir.File("chosen.csv");
    QString strTitle;
    QStringList filters;
    RunAfterSearch([&](CQtDialog& main, QTableView& list) {
        Click(list, 0);
        RunWhen(m_backend, [&main] { return main.GetPopupMenu() != nullptr && main.GetPopupMenu()->isVisible(); },
                [&] {
                    QMenu& menu = *main.GetPopupMenu();
                    AnswerFileDialog(m_backend, strPath, [&](const QFileDialog& dialog) {
                        strTitle = dialog.windowTitle();
                        filters = dialog.nameFilters();
                    });
                    for (QAction* pAction : menu.actions())
                        if (pAction->data().toUInt() == ID_ROWS_SAVE_AS)
                            QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier,
                                              menu.actionGeometry(pAction).center());
                });
        PressKey(main, Qt::Key_F10, Qt::ShiftModifier);
    });
    EXPECT_EQ(strTitle.toStdString(), "Save the groups as CSV");
    EXPECT_EQ(filters, (QStringList{QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*.*)")}));
    EXPECT_EQ(ReadWholeFile(strPath), "group,count\r\ncomp.lang.c,11\r\ncomp.m\xFCsik,8\r\ncomp.lang.c++,7\r\n");
}

namespace {

// Setup's "B&rowse..." opens Qt's file dialog for a file to read, at the CA file named, and
// the file chosen there goes into the CA file box.
TEST_F(CQtRowCommandsTest, SetupsBrowsePicksTheCaFileInTheFileDialog)
{
    CTempDir dir;
    const std::string strCa = dir.File("news-ca.pem");
    WriteWholeFile(strCa, "-----BEGIN CERTIFICATE-----\n");
    QFileDialog::AcceptMode eMode = QFileDialog::AcceptSave;
    std::string strBox;
    RunAfterSearch([&](CQtDialog& main, QTableView&) {
        RunWhen(m_backend,
                [this] {
                    const auto& dialogs = m_backend.GetDialogs();
                    return dialogs.back()->GetTemplateID() == IDD_SETUP && IsReadyForInput(*dialogs.back()->GetWindow());
                },
                [&] {
                    CQtDialog& setup = *m_backend.GetDialogs().back();
                    AnswerFileDialog(m_backend, strCa,
                                     [&](const QFileDialog& dialog) { eMode = dialog.acceptMode(); });
                    QTest::mouseClick(setup.GetControl(IDC_CAFILE_BROWSE), Qt::LeftButton);
                    strBox = setup.GetControlText(IDC_CAFILE);
                    QTest::mouseClick(setup.GetControl(IDCANCEL), Qt::LeftButton);
                });
        QTest::mouseClick(main.GetControl(IDC_SETUP), Qt::LeftButton);
    });
    EXPECT_EQ(eMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(strBox, strCa);
}

} // namespace
