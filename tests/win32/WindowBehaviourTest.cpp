// The program's user-level behaviours on real Win32 windows: the same scripts the memory back
// end runs (tests/behaviours), here through the platform's dialog manager and list view.
#include "UserBehaviours.h"
#include "Win32ProgramTest.h"

namespace {

using CWindowBehaviourTest = CUserBehaviours<CWin32ProgramTest>;
KESTRUM_USER_BEHAVIOUR_TESTS(CWindowBehaviourTest)

} // namespace
