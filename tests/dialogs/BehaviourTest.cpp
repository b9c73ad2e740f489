// The user behaviours every back end runs (tests/behaviours), on the memory back end.
#include "ProgramTest.h"
#include "ListBehaviours.h"
#include "UserBehaviours.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, CUserBehaviours, ::testing::Types<CProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, CShellBehaviours, ::testing::Types<CProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, CListBehaviours, ::testing::Types<CProgramTest>);
// The memory back end has no pixels.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CWindowBehaviours);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CListWindowBehaviours); // no tips either
