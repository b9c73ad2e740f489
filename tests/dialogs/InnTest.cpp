// The desktop program against the real INN server of the CTest fixture "inn".
#include "ProgramTest.h"

namespace {

using CInnTest = CProgramTest;
using CRows = std::vector<std::vector<std::string>>;

struct CInnCase {
    const char* m_pszName;
    int m_nFast;
};

class CInnSearchTest : public CProgramTest, public ::testing::WithParamInterface<CInnCase> {};

// Both ways find the three comp.lang.c groups with their article counts, highest first;
// descriptions with periods ("Discussion about C.") give no rows of their own.
TEST_P(CInnSearchTest, FindsGroupsWithTheirCountsSorted)
{
    WriteProfile("127.0.0.1", KESTRUM_INN_PORT, 10000, GetParam().m_nFast);
    StartProgram();
    ASSERT_EQ(User().Text(IDC_ANSWER).rfind("200 ", 0), 0u) << User().Text(IDC_ANSWER);

    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp.lang.c"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST),
              (CRows{{"comp.lang.c", "11"}, {"comp.lang.c++", "7"}, {"comp.lang.c.learn", "3"}}));
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 3);

    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 0));
    EXPECT_EQ(User().Rows(IDC_LIST)[1][0], "comp.lang.c++");
    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_TRUE(User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothWays, CInnSearchTest,
                         ::testing::Values(CInnCase{"Fast", 1}, CInnCase{"Estimated", 0}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

} // namespace
