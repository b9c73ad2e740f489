// The desktop program against the news server of Cyrus IMAP (CTest fixture "cyrus"), which
// wants a login before it counts a group and offers no LIST COUNTS: the password asked in
// the password dialog, the search the estimated way, and every row and count the same as
// kestrum-find's, whose rows the end-to-end tests check against the server's own word.
#include "ProgramTest.h"

#include <algorithm>

#include "NetrcHome.h"
#include "Process.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

std::string ReaderPassword()
{
    const std::string strCredentials = ReadWholeFile(KESTRUM_CYRUS_DIR "/credentials");
    const std::size_t nAt = strCredentials.find("password ");
    if (nAt == std::string::npos)
        return {};
    const std::string strRest = strCredentials.substr(nAt + 9);
    return strRest.substr(0, strRest.find_first_of("\r\n"));
}

CRows FindRows(const std::string& strPassword, const std::string& strText)
{
    const CNetrcHome home("machine 127.0.0.1 login reader password " + strPassword + "\n");
    CProcessOptions options;
    options.m_environment = {{"HOME", home.Path()}};
    options.m_bNoTerminal = true;
    const CProcessResult result = RunProcess(
        KESTRUM_FIND_PATH, {"--server", "127.0.0.1", "--port", std::to_string(KESTRUM_CYRUS_PORT), "--profile",
                            "/nonexistent/kestrum.INI", "--user", "reader", "--plain-login", "--format", "tsv",
                            "--descriptions", strText},
        options);
    EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
    CRows rows;
    std::size_t nPos = 0;
    while (nPos < result.m_strOut.size()) {
        const std::size_t nEnd = result.m_strOut.find('\n', nPos);
        const std::string strLine = result.m_strOut.substr(nPos, nEnd - nPos);
        // NAME, COUNT and DESCRIPTION, as the main dialog's three columns.
        const std::size_t nTab = strLine.find('\t');
        const std::size_t nSecondTab = strLine.find('\t', nTab + 1);
        rows.push_back({strLine.substr(0, nTab), strLine.substr(nTab + 1, nSecondTab - nTab - 1),
                        nSecondTab == std::string::npos ? std::string() : strLine.substr(nSecondTab + 1)});
        nPos = nEnd + 1;
    }
    return rows;
}

class CCyrusTest : public CProgramTest {};

TEST_F(CCyrusTest, LoginAndEstimatedSearchGiveTheServersRows)
{
    const std::string strPassword = ReaderPassword();
    ASSERT_FALSE(strPassword.empty());
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(KESTRUM_CYRUS_PORT) +
                                      "\nTimeout=10000\nFast=1\nUser=reader\nPlainLogin=1\n");
    StartProgram();
    ASSERT_EQ(User().ActiveDialog(), IDD_PASSWORD);
    ASSERT_TRUE(User().TypeKeys(strPassword));
    ASSERT_TRUE(User().Press(EKey::Enter));
    ASSERT_EQ(User().Text(IDC_ANSWER).rfind("200 ", 0), 0u) << User().Text(IDC_ANSWER);

    ASSERT_TRUE(User().Type(IDC_GROUPS, "linux"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    CRows rows = User().Rows(IDC_LIST);
    // Cyrus lists no COUNTS in its capabilities, whatever the Fast box says.
    EXPECT_EQ(User().Text(IDC_ANSWER), std::to_string(rows.size()) + " groups, estimated (LIST ACTIVE, GROUP)");
    CRows expected = FindRows(strPassword, "linux");
    ASSERT_GE(expected.size(), 3u);
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_TRUE(User().IsFinished());
}

} // namespace
