// The whole desktop program on real widgets against the real INN server of the CTest fixture
// "inn": start-up with its connection, a search, a sort by name, Setup's OK writing the
// profile, and the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QTest>
#include <QTableView>

#include "QtTestSupport.h"
#include "TempDir.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/KestrumDlg.h"

namespace {

class CQtProgramTest : public ::testing::Test {
protected:
    CQtProgramTest()
    {
        setenv("XDG_CONFIG_HOME", m_configDir.Path().c_str(), 1);
        setenv("HOME", m_configDir.Path().c_str(), 1);
    }

    // The kit names the profile after the executable.
    std::string ProfilePath() const { return m_configDir.File("qt_program_tests.INI"); }

    CQtDialog* DialogInFront(int nTemplate) const
    {
        const auto& dialogs = m_backend.GetDialogs();
        if (dialogs.empty() || dialogs.back()->GetTemplateID() != nTemplate ||
            !IsReadyForInput(*dialogs.back()->GetWindow()))
            return nullptr;
        return dialogs.back();
    }

    CTempDir m_configDir;
    CQtBackend m_backend;
};

TEST_F(CQtProgramTest, SearchSortSetupAndClose)
{
    const std::string strPort = std::to_string(KESTRUM_INN_PORT);
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\nPort=" + strPort +
                                      "\nTimeout=10000\nFast=1\n");
    CKestrumApp app;

    std::string strAnswer, strProfileAfterSetup;
    int nFocusAtStart = 0;
    std::vector<std::string> found, sortedByName;
    RunWhen(m_backend, [this] { return DialogInFront(IDD_KESTRUM_DIALOG) != nullptr; }, [&] {
        CQtDialog& main = *DialogInFront(IDD_KESTRUM_DIALOG);
        auto& list = static_cast<QTableView&>(*main.GetControl(IDC_LIST));
        strAnswer = main.GetControlText(IDC_ANSWER);
        nFocusAtStart = FocusedID(main);

        TypeText(main, QStringLiteral("comp.lang.c"));
        QTest::mouseClick(main.GetControl(IDC_FIND), Qt::LeftButton); // returns after the search
        found = ShownRows(list);
        ClickHeader(list, 0);
        sortedByName = ShownRows(list);

        RunWhen(m_backend, [this] { return DialogInFront(IDD_SETUP) != nullptr; }, [&] {
            CQtDialog& setup = *DialogInFront(IDD_SETUP);
            EXPECT_EQ(FocusedID(setup), IDC_SERVER); // where Setup opens
            PressKey(setup, Qt::Key_Tab);            // to the time-out
            TypeText(setup, QStringLiteral("5000")); // over the selected old value
            PressKey(setup, Qt::Key_Return);
        });
        QTest::mouseClick(main.GetControl(IDC_SETUP), Qt::LeftButton);
        strProfileAfterSetup = ReadWholeFile(ProfilePath());

        QTest::mouseClick(main.GetControl(IDCANCEL), Qt::LeftButton);
    });
    AfxWinMain(m_backend);
    CancelPendingRuns();

    EXPECT_EQ(strAnswer.rfind("200 ", 0), 0u) << strAnswer;
    EXPECT_EQ(nFocusAtStart, IDC_GROUPS);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found.front(), "comp.lang.c 11 Discussion about C."); // highest count first
    // Each row with the description of the server's newsgroups file, UTF-8 shown as UTF-8.
    EXPECT_EQ(sortedByName,
              (std::vector<std::string>{"comp.lang.c 11 Discussion about C.",
                                        "comp.lang.c++ 7 The object-oriented C++ language.",
                                        "comp.lang.c.learn 3 Beginners: arrays vs. pointers, e.g. char* and int[].",
                                        "de.comp.lang.c 3 Die Sprache C. Fragen & Antworten für Anfänger.",
                                        "fr.comp.lang.c 0 Langage C : questions fréquentes, débutants."}));
    EXPECT_EQ(strProfileAfterSetup,
              "[Setup]\nServer=127.0.0.1\nPort=" + strPort + "\nTimeout=5000\nFast=1\n");
    EXPECT_TRUE(m_backend.GetDialogs().empty());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

// Text that is not ASCII goes to the server as typed, in UTF-8: a German and a Cyrillic
// group are found by their own letters (the code page would send '?' wildcards or Latin-1).
TEST_F(CQtProgramTest, NonAsciiTextFindsUtf8Groups)
{
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(KESTRUM_INN_PORT) +
                                      "\nTimeout=10000\nFast=0\n");
    CKestrumApp app;
    std::vector<std::string> german, cyrillic;
    RunWhen(m_backend, [this] { return DialogInFront(IDD_KESTRUM_DIALOG) != nullptr; }, [&] {
        CQtDialog& main = *DialogInFront(IDD_KESTRUM_DIALOG);
        auto& list = static_cast<QTableView&>(*main.GetControl(IDC_LIST));
        TypeText(main, QString::fromUtf8("bücher"));
        QTest::mouseClick(main.GetControl(IDC_FIND), Qt::LeftButton);
        german = ShownRows(list);
        main.SetControlText(IDC_GROUPS, "");
        QTest::mouseClick(main.GetControl(IDC_GROUPS), Qt::LeftButton); // the focus back from Find
        TypeText(main, QString::fromUtf8("компьют"));
        QTest::mouseClick(main.GetControl(IDC_FIND), Qt::LeftButton);
        cyrillic = ShownRows(list);
        QTest::mouseClick(main.GetControl(IDCANCEL), Qt::LeftButton);
    });
    AfxWinMain(m_backend);
    CancelPendingRuns();
    EXPECT_EQ(german, std::vector<std::string>{"de.rec.b\xC3\xBC" "cher 3 B\xC3\xBC" "cher, Lesen und Schreiben."});
    EXPECT_EQ(cyrillic, std::vector<std::string>{"ru.\xD0\xBA\xD0\xBE\xD0\xBC\xD0\xBF\xD1\x8C\xD1\x8E"
                                                 "\xD1\x82\xD0\xB5\xD1\x80\xD1\x8B 2 "
                                                 "Компьютеры и программы."});
}

} // namespace
