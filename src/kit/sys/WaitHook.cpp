#include "kit/sys/WaitHook.h"

namespace {

// Each thread has its own: the program's user-interface thread sets one; tests run programs
// on threads of their own.
thread_local CWaitHook* t_pHook = nullptr;
thread_local bool t_bInHook = false;
thread_local std::chrono::steady_clock::time_point t_lastRun{};

} // namespace

CWaitHook* SetWaitHook(CWaitHook* pHook)
{
    CWaitHook* pOld = t_pHook;
    t_pHook = pHook;
    t_lastRun = std::chrono::steady_clock::now();
    return pOld;
}

CWaitHook* GetWaitHook()
{
    return t_pHook;
}

bool IsWaitStopped()
{
    return t_pHook != nullptr && t_pHook->IsStopped();
}

void WaitHookTick()
{
    if (t_pHook == nullptr || t_bInHook)
        return;
    if (std::chrono::steady_clock::now() - t_lastRun < std::chrono::milliseconds(WAIT_SLICE_MS))
        return;
    t_bInHook = true;
    t_pHook->WhileWaiting();
    t_bInHook = false;
    t_lastRun = std::chrono::steady_clock::now();
}
