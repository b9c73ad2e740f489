// The filter box's keystrokes on the Win32 back end's list view with many rows
// (FilterBenchSteps.h).
//
//   cmake --build BUILD --target win32_filter_bench && wine BUILD/bench/win32_filter_bench.exe [ROWS] [REPEATS]
// (the x86_64 build, under Wine with a display)
#include <cstdlib>

#include "FilterBenchSteps.h"
#include "Win32MessagePump.h"
#include "kit/ui/win32/Win32Backend.h"

int main(int argc, char* argv[])
{
    CWin32Backend backend;
    return bench::RunFilterSteps(backend, argc > 1 ? std::atoi(argv[1]) : 100000, argc > 2 ? std::atoi(argv[2]) : 11,
                                 DispatchPendingMessages);
}
