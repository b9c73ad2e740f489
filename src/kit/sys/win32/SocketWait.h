#pragma once
// The one wait on a Windows socket, shared by the socket back end and the Schannel sibling.
#include <winsock2.h>

#include "kit/sys/WaitHook.h"

// Waits up to nMilliseconds (0 or more) until s can be read (bRead) or written (bWrite), or
// has failed (a failed connect shows there, not as readable): select's count, above 0 when
// something is there, 0 when the time ran out. pFailed, when given, learns whether s failed.
inline int WaitOnSocket(SOCKET s, bool bRead, bool bWrite, int nMilliseconds, bool* pFailed = nullptr)
{
    // A thread with a wait hook waits in slices (kit/sys/WaitHook.h).
    bool bFailed = false;
    const int nReady = WaitInSlices(nMilliseconds, [&](int nSlice) {
        fd_set readable, writable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &readable);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval wait{nSlice / 1000, (nSlice % 1000) * 1000};
        const int n = select(0, bRead ? &readable : nullptr, bWrite ? &writable : nullptr, &failed, &wait);
        bFailed = n > 0 && FD_ISSET(s, &failed);
        return n;
    });
    if (pFailed != nullptr)
        *pFailed = bFailed;
    return nReady;
}
