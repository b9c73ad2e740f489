// The user behaviours every back end runs (tests/behaviours), on the memory back end.
#include "ProgramTest.h"
#include "UserBehaviours.h"

namespace {

using CMemoryBehaviourTest = CUserBehaviours<CProgramTest>;
KESTRUM_USER_BEHAVIOUR_TESTS(CMemoryBehaviourTest)

} // namespace
