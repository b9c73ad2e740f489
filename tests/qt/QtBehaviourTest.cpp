// The user behaviours every back end runs (tests/behaviours), on the Qt back end's real
// widgets. CShellBehaviours is left out: Qt has no viewer for the help file (F1 opens the
// manual in the browser, see HelpTest.cpp), sends no window commands but its window menu's,
// and gives the focus to the list view whose header is clicked.
#include "QtUserProgramTest.h"
#include "ListBehaviours.h"
#include "UserBehaviours.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, CUserBehaviours, ::testing::Types<CQtUserProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, CWindowBehaviours, ::testing::Types<CQtUserProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, CListBehaviours, ::testing::Types<CQtUserProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, CListWindowBehaviours, ::testing::Types<CQtUserProgramTest>);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CShellBehaviours);
