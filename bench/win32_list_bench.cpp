// The result list of the Win32 back end (the platform's list view) with many rows, as the
// program drives it (CResultList): the steps of ListBenchSteps.h, each timed and painted.
//
//   cmake --build BUILD --target win32_list_bench && wine BUILD/bench/win32_list_bench.exe [ROWS]
// (the x86_64 build, under Wine with a display)
#include <cstdlib>

#include "ListBenchSteps.h"
#include "Win32MessagePump.h"
#include "kit/ui/win32/Win32Backend.h"

int main(int argc, char* argv[])
{
    CWin32Backend backend;
    return bench::RunListSteps(backend, argc > 1 ? std::atoi(argv[1]) : 100000, DispatchPendingMessages);
}
