// The user behaviours every back end runs (tests/behaviours), on the Qt back end's real
// widgets. CShellBehaviours is left out: Qt has no viewer for the help file (F1 opens the
// manual in the browser, see HelpTest.cpp) and sends no window commands but its window menu's.
#include "QtUserProgramTest.h"
#include "UserBehaviours.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, CUserBehaviours, ::testing::Types<CQtUserProgramTest>);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CShellBehaviours);
