#pragma once
#include <algorithm>
#include <chrono>

// A program with windows waits for the network on its one thread, so its windows must go on
// living while it waits: every socket wait of a thread that has a hook (connect, TLS
// handshake, reads, sends) is cut into slices of at most WAIT_SLICE_MS, and the hook runs
// between them. The hook may also stop the waits: from then on each wait of the thread ends
// at once, as if its time had run out, and the connection gives itself up (CConnection:
// EReadError::Stopped). A thread without a hook (kestrum-find) waits in one piece.
class CWaitHook {
public:
    virtual ~CWaitHook() = default;

    // Handles what has come in for the program's windows, without waiting. It runs inside a
    // network operation: it must not start another one on the same connection.
    virtual void WhileWaiting() = 0;

    // True once the user has stopped the network operation under way.
    virtual bool IsStopped() const = 0;
};

constexpr int WAIT_SLICE_MS = 50;

// Sets the calling thread's hook (null: none) and returns the one it had.
CWaitHook* SetWaitHook(CWaitHook* pHook);
CWaitHook* GetWaitHook();

// True when the calling thread's hook has stopped its waits.
bool IsWaitStopped();

// Runs the hook when WAIT_SLICE_MS have passed since it last ran: between the slices of a
// wait, and for a reader whose data keeps coming and so never waits. Never runs it from
// inside itself.
void WaitHookTick();

// Waits up to nMilliseconds (0 or more) through fnWait(slice), which waits up to slice ms
// and returns above 0 when what it waits for is there, below 0 on a failure, 0 when the time
// ran out. With a hook the wait goes in slices of WAIT_SLICE_MS with the hook between them,
// and ends with 0 as soon as the hook has stopped the waits.
template <class FWait>
int WaitInSlices(int nMilliseconds, FWait&& fnWait)
{
    CWaitHook* pHook = GetWaitHook();
    if (pHook == nullptr)
        return fnWait(nMilliseconds);
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(nMilliseconds);
    for (;;) {
        if (pHook->IsStopped())
            return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        const int nSlice = static_cast<int>(std::clamp<long long>(left, 0, WAIT_SLICE_MS));
        const int nReady = fnWait(nSlice);
        if (nReady != 0)
            return nReady;
        WaitHookTick(); // after a whole slice it is due; short waits at a wait's end may skip it
        if (nSlice == 0 || Clock::now() >= end)
            return pHook->IsStopped() ? 0 : fnWait(0);
    }
}
