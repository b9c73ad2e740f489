// The desktop program against the real INN server of the CTest fixture "inn".
#include "ProgramTest.h"

#include <ostream>

namespace {

using CRows = std::vector<std::vector<std::string>>;

struct CInnCase {
    const char* m_pszName;
    int m_nFast;
};

void PrintTo(const CInnCase& test, std::ostream* pOut)
{
    *pOut << test.m_pszName;
}

class CInnSearchTest : public CProgramTest, public ::testing::WithParamInterface<CInnCase> {};

// Both ways find every group holding comp.lang.c with its article count, highest first;
// descriptions with periods ("Discussion about C.") give no rows of their own, and each row
// shows its description as the server's newsgroups file holds it (UTF-8 bytes as they came).
TEST_P(CInnSearchTest, FindsGroupsWithTheirCountsSorted)
{
    WriteProfile("127.0.0.1", KESTRUM_INN_PORT, 10000, GetParam().m_nFast);
    StartProgram();
    ASSERT_EQ(User().Text(IDC_ANSWER).rfind("200 ", 0), 0u) << User().Text(IDC_ANSWER);

    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp.lang.c"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    const CRows rows = User().Rows(IDC_LIST);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) // counts, highest first
        EXPECT_GE(std::stoll(rows[i - 1][1]), std::stoll(rows[i][1])) << rows[i][0];
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 5);

    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 0)); // names, A to Z
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.lang.c", "11", "Discussion about C."},
                                          {"comp.lang.c++", "7", "The object-oriented C++ language."},
                                          {"comp.lang.c.learn", "3", "Beginners: arrays vs. pointers, e.g. char* and int[]."},
                                          {"de.comp.lang.c", "3", "Die Sprache C. Fragen & Antworten für Anfänger."},
                                          {"fr.comp.lang.c", "0", "Langage C : questions fréquentes, débutants."}}));
    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_TRUE(User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothWays, CInnSearchTest,
                         ::testing::Values(CInnCase{"Fast", 1}, CInnCase{"Estimated", 0}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

} // namespace
