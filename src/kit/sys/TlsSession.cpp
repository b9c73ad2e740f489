/*
 * Runs connection wait and handshake under one deadline, and turns session results into the socket
 * layer's count-or-SOCKET_ERROR form.
 */
#include "kit/sys/TlsSession.h"

#include <algorithm>

#include "kit/sys/AsyncSocket.h"

CTlsResult StartTlsSession(CTlsTransport& transport, const std::string& strHost, const CTlsOptions& options,
                           int nTimeout, std::unique_ptr<CTlsSession>& pSession, int& nLastError)
{
    // Fixed once, so both steps share it: with 5000 ms, a connect taking 3000 leaves the handshake
    // 2000. Negative counts as 0.
    const auto deadline = TlsClock::now() + std::chrono::milliseconds(nTimeout < 0 ? 0 : nTimeout);
    CTlsResult result = transport.WaitConnected(deadline);
    if (!result.Ok())
        return result;
    auto pNew = NewTlsSession();
    result = pNew->Handshake(transport.Handle(), strHost, options, deadline);
    if (!result.Ok()) {
        nLastError = WSAECONNABORTED;
        return result;
    }
    // Handed over only after success; on failure pNew is destroyed and pSession keeps what it
    // held.
    pSession = std::move(pNew);
    nLastError = 0;
    return result;
}

int ReceiveThroughTls(CTlsSession& session, void* pBuffer, int nLength, int& nLastError)
{
    int nError = 0;
    const int nDecrypted = session.Receive(pBuffer, nLength, nError);
    nLastError = nDecrypted < 0 ? nError : 0;
    return nDecrypted < 0 ? SOCKET_ERROR : nDecrypted;
}

int SendThroughTls(CTlsSession& session, const void* pData, int nLength, int& nLastError)
{
    int nError = 0;
    const int nAccepted = session.Send(pData, nLength, nError);
    nLastError = nAccepted < 0 ? nError : 0;
    return nAccepted < 0 ? SOCKET_ERROR : nAccepted;
}

int MillisecondsLeft(TlsClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TlsClock::now()).count();
    // The cap keeps the cast within int; under one millisecond left truncates to 0.
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}
