// F1 where the platform's help cannot show the help file: the manual opens in the browser at
// the section of the dialog in front, found beside the executable or in the installed data
// directory; where neither the manual nor a browser is there, the kit's box says so.
#include "ProgramTest.h"

#include <filesystem>

#include "kit/ui/HelpManual.h"

namespace {

class CHelpTest : public CProgramTest {
protected:
    // An install tree: the program in bin/, its manual where strManual says (empty: none).
    void InstallProgram(const std::string& strManual)
    {
        std::filesystem::create_directories(m_tree.File("bin"));
        if (!strManual.empty()) {
            std::filesystem::create_directories(std::filesystem::path(m_tree.File(strManual)).parent_path());
            WriteWholeFile(m_tree.File(strManual), "<!DOCTYPE html><title>manual</title>\n");
        }
        Backend().SetModulePath(m_tree.File("bin/kestrum"));
        WriteProfile("127.0.0.1", UnusedPort(), 0);
    }

    CTempDir m_tree;
};

TEST_F(CHelpTest, F1OpensTheInstalledManualAtTheSectionOfTheDialogInFront)
{
    InstallProgram("share/kestrum/kestrum.html");
    StartProgram();

    struct {
        int m_nButton; // opens the dialog; 0: the main dialog itself
        const char* m_pszSection;
    } const cases[] = {{0, "context-20066"}, {IDC_SETUP, "context-20081"}, {IDC_ABOUT, "context-20064"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszSection);
        if (test.m_nButton != 0) {
            ASSERT_TRUE(User().Click(test.m_nButton));
        }
        ASSERT_TRUE(User().Press(EKey::F1));
        ASSERT_FALSE(User().BrowserRequests().empty());
        EXPECT_EQ(User().BrowserRequests().back().m_strPath, m_tree.File("share/kestrum/kestrum.html"));
        EXPECT_EQ(User().BrowserRequests().back().m_strSection, test.m_pszSection);
        if (test.m_nButton != 0) {
            ASSERT_TRUE(User().Press(EKey::Escape));
        }
    }
    // The platform's help was asked first, each time, with the help file and its context.
    ASSERT_EQ(User().HelpRequests().size(), 3u);
    EXPECT_EQ(User().HelpRequests()[1].m_strHelpPath, m_tree.File("bin/kestrum.HLP"));
    EXPECT_EQ(User().HelpRequests()[1].m_nContext, 0x20081u);
    EXPECT_TRUE(User().MessageBoxes().empty());
}

TEST_F(CHelpTest, TheManualBesideTheProgramComesFirst)
{
    // As in the build tree and the Windows folder.
    InstallProgram("bin/kestrum.html");
    WriteWholeFile(m_tree.File("kestrum.html"), "not this one");
    StartProgram();
    ASSERT_TRUE(User().Press(EKey::F1));
    ASSERT_EQ(User().BrowserRequests().size(), 1u);
    EXPECT_EQ(User().BrowserRequests()[0].m_strPath, m_tree.File("bin/kestrum.html"));
}

TEST_F(CHelpTest, PlatformHelpThatWorksOpensNoBrowser)
{
    InstallProgram("share/kestrum/kestrum.html");
    Backend().SetHelpAvailable(true);
    StartProgram();
    ASSERT_TRUE(User().Press(EKey::F1));
    EXPECT_EQ(User().HelpRequests().size(), 1u);
    EXPECT_TRUE(User().BrowserRequests().empty());
    EXPECT_TRUE(User().MessageBoxes().empty());
}

// Where the manual is missing or no browser starts, the box tells the user, once; without a
// browser it names the manual's file, which the user can still open another way.
struct CNoHelpCase {
    const char* m_pszWhat;
    const char* m_pszManual;
    bool m_bBrowser;
    std::size_t m_nBrowserRequests;
};

void PrintTo(const CNoHelpCase& test, std::ostream* pOut)
{
    *pOut << test.m_pszWhat;
}

class CNoHelpTest : public CHelpTest, public ::testing::WithParamInterface<CNoHelpCase> {};

TEST_P(CNoHelpTest, SaysHelpCannotBeShown)
{
    InstallProgram(GetParam().m_pszManual);
    Backend().SetBrowserAvailable(GetParam().m_bBrowser);
    StartProgram();
    ASSERT_TRUE(User().Press(EKey::F1));
    EXPECT_EQ(User().BrowserRequests().size(), GetParam().m_nBrowserRequests);
    ASSERT_TRUE(User().IsMessageBoxOpen());
    std::string strExpected = "Die Hilfe konnte nicht aufgerufen werden.";
    if (GetParam().m_nBrowserRequests > 0)
        strExpected += "\n\nNo web browser could be started. The manual is this file:\n" +
                       m_tree.File(GetParam().m_pszManual);
    EXPECT_EQ(User().MessageBoxes().back().m_strText, strExpected);
    EXPECT_TRUE(User().AnswerMessageBox(IDOK));
    EXPECT_EQ(User().MessageBoxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CNoHelpTest,
                         ::testing::Values(CNoHelpCase{"NoManual", "", true, 0},
                                           CNoHelpCase{"ManualUnderAnotherName", "share/kestrum/manual.html", true, 0},
                                           CNoHelpCase{"NoBrowser", "share/kestrum/kestrum.html", false, 1}),
                         [](const auto& info) { return std::string(info.param.m_pszWhat); });

} // namespace

namespace {

TEST(HelpManualUrlTest, EscapesEveryByteThatIsNotPlain)
{
    struct {
        const char* m_pszPath;
        const char* m_pszSection;
        const char* m_pszUrl;
    } const cases[] = {
        {"/usr/share/kestrum/kestrum.html", "context-20081", "file:///usr/share/kestrum/kestrum.html#context-20081"},
        {"/home/a b/#1%/k\xC3\xBC.html", "", "file:///home/a%20b/%231%25/k%C3%BC.html"},
        {"/tmp/\"><script>.html", "", "file:///tmp/%22%3E%3Cscript%3E.html"},
        {"C:\\Program Files\\Kestrum\\Kestrum.html", "context-20066",
         "file:///C:/Program%20Files/Kestrum/Kestrum.html#context-20066"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(HelpManualUrl(test.m_pszPath, test.m_pszSection), test.m_pszUrl) << test.m_pszPath;
}

TEST(HelpRedirectPageTest, LeadsOnToTheSectionAndFailsWhereItCannotBeWritten)
{
    CTempDir dir;
    std::string strPage;
    ASSERT_TRUE(WriteHelpRedirectPage(dir.Path(), "/opt/k/kestrum.html", "context-20064", strPage));
    EXPECT_EQ(strPage, dir.File("kestrum-help.html"));
    const std::string strText = ReadWholeFile(strPage);
    EXPECT_NE(strText.find("content=\"0; url=file:///opt/k/kestrum.html#context-20064\""), std::string::npos) << strText;
    EXPECT_FALSE(std::filesystem::exists(strPage + ".part"));

    std::string strNone = "unchanged";
    EXPECT_FALSE(WriteHelpRedirectPage(dir.File("no/such/dir"), "/opt/k/kestrum.html", "", strNone));
    EXPECT_FALSE(WriteHelpRedirectPage("", "/opt/k/kestrum.html", "", strNone));
    EXPECT_EQ(strNone, "unchanged");
}

} // namespace
