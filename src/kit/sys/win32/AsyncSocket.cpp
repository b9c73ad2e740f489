// The socket back end (kit/sys/SocketBackEnd.h) over Windows Sockets 2 (ws2_32: getaddrinfo,
// IPv6 and IPv4). Windows reports its own error numbers, which are the ones the kit's callers
// show.
#include "kit/sys/AsyncSocket.h" // first: its error numbers equal the macros of <winsock2.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/sys/SocketBackEnd.h"
#include "kit/sys/win32/SocketWait.h"

bool StartSocketLayer()
{
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    if (LOBYTE(data.wVersion) < 2) {
        WSACleanup();
        return false;
    }
    // NOTE: no WSACleanup at exit: the end of the process releases the layer.
    return true;
}

namespace {

// A failed connect after which the next address of the name is worth trying.
bool IsWorthTheNextAddress(int nError)
{
    switch (nError) {
    case WSAECONNREFUSED:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAETIMEDOUT:
    case WSAEADDRNOTAVAIL:
    case WSAEAFNOSUPPORT:
    case WSAENETDOWN:
        return true;
    default:
        return false;
    }
}

// Whether the connect under way has finished: 0 still connecting, 1 connected, -1 failed
// (the reason in nError).
int PollConnect(SOCKET s, int nMilliseconds, int& nError)
{
    int nSocketError = 0;
    int nLength = sizeof nSocketError;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nSocketError), &nLength) == 0 &&
        nSocketError != 0) {
        nError = nSocketError;
        return -1;
    }
    bool bFailed = false;
    if (WaitOnSocket(s, false, true, nMilliseconds, &bFailed) <= 0)
        return 0;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nSocketError), &nLength);
    if (bFailed || nSocketError != 0) {
        nError = nSocketError != 0 ? nSocketError : WSAECONNREFUSED;
        return -1;
    }
    return 1;
}

class CWin32Socket final : public CSocketBackEnd {
public:
    void Reset() override
    {
        CloseSocket();
        m_nConnectError = 0;
        m_addresses.clear();
        m_lengths.clear();
        m_nNext = 0;
    }

    int Resolve(const std::string& strHost, const std::string& strPort) override
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* pResult = nullptr;
        const int nResolve = getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pResult);
        if (nResolve != 0 || pResult == nullptr) {
            // "host not found" with the resolver's own number (11001, 11002, ...).
            const int nError = nResolve != 0 ? WSAGetLastError() : 0;
            return nError >= WSAHOST_NOT_FOUND && nError <= WSANO_DATA ? nError : WSAHOST_NOT_FOUND;
        }
        for (const addrinfo* p = pResult; p != nullptr; p = p->ai_next) {
            if (p->ai_addrlen > sizeof(sockaddr_storage) || (p->ai_family != AF_INET && p->ai_family != AF_INET6))
                continue;
            sockaddr_storage address{};
            std::memcpy(&address, p->ai_addr, p->ai_addrlen);
            m_addresses.push_back(address);
            m_lengths.push_back(static_cast<int>(p->ai_addrlen));
        }
        freeaddrinfo(pResult);
        return 0;
    }

    int ConnectFirst(int& nError) override { return ConnectNext(nError); }

    bool IsOpen() const override { return m_socket != INVALID_SOCKET; }

    int Unusable() const override
    {
        if (m_nConnectError != 0) // the socket may be gone with the last address
            return m_nConnectError;
        return m_socket == INVALID_SOCKET ? WSAENOTSOCK : 0;
    }

    int Receive(void* pBuffer, int nLength, int& nLastError) override
    {
        if (m_bConnecting) {
            int nError = 0;
            const int nState = PollConnect(m_socket, 0, nError);
            if (nState == 0) {
                nLastError = WSAEWOULDBLOCK;
                return SOCKET_ERROR;
            }
            m_bConnecting = false;
            if (nState < 0) {
                if (RetryAfter(nError)) {
                    nLastError = WSAEWOULDBLOCK; // the next address of the name is being tried
                    return SOCKET_ERROR;
                }
                m_nConnectError = nError;
                nLastError = nError;
                return SOCKET_ERROR;
            }
        }
        const int nReceived = recv(m_socket, static_cast<char*>(pBuffer), nLength, 0);
        nLastError = nReceived == SOCKET_ERROR ? WSAGetLastError() : 0;
        return nReceived;
    }

    int Send(const void* pData, int nLength, int& nLastError) override
    {
        const int nSent = send(m_socket, static_cast<const char*>(pData), nLength, 0);
        nLastError = nSent == SOCKET_ERROR ? WSAGetLastError() : 0;
        return nSent;
    }

    bool WaitReadable(int nMilliseconds, bool bOrWritable) override
    {
        // While connecting, the end of the connect (either way) also wakes the caller, whose
        // next receive reads its outcome: some socket layers show a refusal only as writable.
        return WaitOnSocket(m_socket, true, bOrWritable || m_bConnecting, nMilliseconds) != 0;
    }

    bool WaitWritable(int nMilliseconds) override { return WaitOnSocket(m_socket, false, true, nMilliseconds) != 0; }

    CTlsResult WaitConnected(TlsClock::time_point deadline) override
    {
        if (m_nConnectError == 0 && m_socket == INVALID_SOCKET)
            return {ETlsFailure::NotConnected, {}};
        if (m_nConnectError != 0) {
            LastSocketError() = m_nConnectError;
            return {ETlsFailure::NotConnected, "error " + std::to_string(LastSocketError())};
        }
        while (m_bConnecting) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TlsClock::now()).count();
            int nError = 0;
            const int nState = PollConnect(m_socket, left < 0 ? 0 : static_cast<int>(left), nError);
            if (IsWaitStopped()) {
                LastSocketError() = WSAEINTR;
                return {ETlsFailure::NotConnected, "stopped"};
            }
            if (nState > 0) {
                m_bConnecting = false;
            } else if (nState < 0) {
                if (RetryAfter(nError))
                    continue; // the next address of the name
                LastSocketError() = nError;
                return {ETlsFailure::NotConnected, "error " + std::to_string(nError)};
            } else if (TlsClock::now() >= deadline) {
                LastSocketError() = WSAETIMEDOUT;
                return {ETlsFailure::NotConnected, "no connection in time"};
            }
        }
        return {};
    }

    std::uintptr_t Handle() const override { return static_cast<std::uintptr_t>(m_socket); }

private:
    SOCKET m_socket = INVALID_SOCKET;
    // A non-blocking connect is under way: its result is read from the socket's error, not
    // from a receive (under Wine a refused connect reads as a close: recv 0, no error).
    bool m_bConnecting = false;
    int m_nConnectError = 0; // the failed connect's reason, reported by every later receive
    std::vector<sockaddr_storage> m_addresses; // every address of the name, in the resolver's order
    std::vector<int> m_lengths;
    std::size_t m_nNext = 0; // the next address to try

    void CloseSocket()
    {
        m_pTls.reset();
        if (m_socket != INVALID_SOCKET) {
            closesocket(m_socket);
            m_socket = INVALID_SOCKET;
        }
        m_bConnecting = false;
    }

    // Starts connecting to the next address: 1 connected at once, 0 under way, -1 no address
    // left (the last reason in nError).
    int ConnectNext(int& nError)
    {
        nError = WSAECONNREFUSED;
        while (m_nNext < m_addresses.size()) {
            const std::size_t n = m_nNext++;
            CloseSocket();
            m_socket = socket(m_addresses[n].ss_family, SOCK_STREAM, IPPROTO_TCP);
            u_long nNonBlocking = 1;
            if (m_socket == INVALID_SOCKET || ioctlsocket(m_socket, FIONBIO, &nNonBlocking) != 0) {
                nError = WSAGetLastError();
                CloseSocket();
                continue;
            }
            if (connect(m_socket, reinterpret_cast<const sockaddr*>(&m_addresses[n]), m_lengths[n]) == 0)
                return 1;
            nError = WSAGetLastError();
            if (nError == WSAEWOULDBLOCK) {
                m_bConnecting = true;
                return 0;
            }
            if (!IsWorthTheNextAddress(nError))
                break;
        }
        CloseSocket();
        return -1;
    }

    // A connect that failed in the background: the next address, if there is one. True when
    // a new attempt is under way (or connected); false leaves nError as the reason.
    bool RetryAfter(int& nError)
    {
        if (m_nNext >= m_addresses.size() || !IsWorthTheNextAddress(nError))
            return false;
        int nNextError = 0;
        if (ConnectNext(nNextError) >= 0)
            return true;
        nError = nNextError;
        return false;
    }
};

} // namespace

std::unique_ptr<CSocketBackEnd> NewSocketBackEnd()
{
    return std::make_unique<CWin32Socket>();
}
