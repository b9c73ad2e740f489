// The socket layer over Windows Sockets 2 (ws2_32: getaddrinfo, IPv6 and IPv4), with TLS
// through the platform's TLS sibling (kit/sys/TlsSession.h). Windows reports its own error numbers, which are
// the ones the kit's callers show.
#include "kit/sys/AsyncSocket.h" // first: its error numbers equal the macros of <winsock2.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/sys/TlsSession.h"

namespace {

// The kit's own record of the last error: a receive that brings data reads 0 afterwards,
// which the platform's own WSAGetLastError does not promise.
thread_local int g_nLastError = 0;
bool g_bFailInit = false;

void SetLastErrorFromSockets()
{
    g_nLastError = WSAGetLastError();
}

} // namespace

bool AfxSocketInit()
{
    if (g_bFailInit)
        return false;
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

void AfxSocketInitFailForTesting(bool bFail)
{
    g_bFailInit = bFail;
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
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{nMilliseconds / 1000, (nMilliseconds % 1000) * 1000};
    if (select(0, nullptr, &writable, &failed, &wait) <= 0)
        return 0;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nSocketError), &nLength);
    if (FD_ISSET(s, &failed) || nSocketError != 0) {
        nError = nSocketError != 0 ? nSocketError : WSAECONNREFUSED;
        return -1;
    }
    return 1;
}

} // namespace

struct CAsyncSocket::Impl final : CTlsTransport {
    SOCKET m_socket = INVALID_SOCKET;
    bool m_bCreated = false;
    // A non-blocking connect is under way: its result is read from the socket's error, not
    // from a receive (under Wine a refused connect reads as a close: recv 0, no error).
    bool m_bConnecting = false;
    int m_nConnectError = 0; // the failed connect's reason, reported by every later receive
    std::vector<sockaddr_storage> m_addresses; // every address of the name, in the resolver's order
    std::vector<int> m_lengths;
    std::size_t m_nNext = 0; // the next address to try
    std::unique_ptr<CTlsSession> m_pTls;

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

    CTlsResult WaitConnected(TlsClock::time_point deadline) override
    {
        if (m_nConnectError == 0 && m_socket == INVALID_SOCKET)
            return {ETlsFailure::NotConnected, {}};
        if (m_nConnectError != 0) {
            g_nLastError = m_nConnectError;
            return {ETlsFailure::NotConnected, "error " + std::to_string(g_nLastError)};
        }
        while (m_bConnecting) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TlsClock::now()).count();
            int nError = 0;
            const int nState = PollConnect(m_socket, left < 0 ? 0 : static_cast<int>(left), nError);
            if (nState > 0) {
                m_bConnecting = false;
            } else if (nState < 0) {
                if (RetryAfter(nError))
                    continue; // the next address of the name
                g_nLastError = nError;
                return {ETlsFailure::NotConnected, "error " + std::to_string(nError)};
            } else if (TlsClock::now() >= deadline) {
                g_nLastError = WSAETIMEDOUT;
                return {ETlsFailure::NotConnected, "no connection in time"};
            }
        }
        return {};
    }

    std::uintptr_t Handle() const override { return static_cast<std::uintptr_t>(m_socket); }
};

CAsyncSocket::CAsyncSocket() : m_pImpl(std::make_unique<Impl>()) {}

CAsyncSocket::~CAsyncSocket()
{
    Close();
}

bool CAsyncSocket::Create()
{
    // The socket itself is made by Connect, once the address family is known.
    Close();
    m_pImpl->m_bCreated = true;
    g_nLastError = 0;
    return true;
}

bool CAsyncSocket::Connect(const std::string& strHost, int nPort)
{
    Impl& impl = *m_pImpl;
    if (!impl.m_bCreated) {
        g_nLastError = WSAENOTSOCK;
        return false;
    }
    impl.CloseSocket();
    impl.m_nConnectError = 0;
    impl.m_addresses.clear();
    impl.m_lengths.clear();
    impl.m_nNext = 0;
    // As on POSIX, an empty name is not handed to the resolver (Windows would give this
    // machine's own address).
    if (strHost.empty() || strHost.find('\0') != std::string::npos) {
        g_nLastError = WSAHOST_NOT_FOUND;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* pResult = nullptr;
    const std::string strPort = std::to_string(nPort & 0xFFFF);
    const int nResolve = getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pResult);
    if (nResolve != 0 || pResult == nullptr) {
        // "host not found" with the resolver's own number (11001, 11002, ...).
        const int nError = nResolve != 0 ? WSAGetLastError() : 0;
        g_nLastError = nError >= WSAHOST_NOT_FOUND && nError <= WSANO_DATA ? nError : WSAHOST_NOT_FOUND;
        return false;
    }
    for (const addrinfo* p = pResult; p != nullptr; p = p->ai_next) {
        if (p->ai_addrlen > sizeof(sockaddr_storage) || (p->ai_family != AF_INET && p->ai_family != AF_INET6))
            continue;
        sockaddr_storage address{};
        std::memcpy(&address, p->ai_addr, p->ai_addrlen);
        impl.m_addresses.push_back(address);
        impl.m_lengths.push_back(static_cast<int>(p->ai_addrlen));
    }
    freeaddrinfo(pResult);
    int nError = 0;
    switch (impl.ConnectNext(nError)) {
    case 1:
        g_nLastError = 0;
        return true;
    case 0:
        g_nLastError = WSAEWOULDBLOCK;
        return false;
    default:
        g_nLastError = nError;
        return false;
    }
}

CTlsResult CAsyncSocket::StartTls(const std::string& strHost, const CTlsOptions& options, int nTimeout)
{
    const CTlsResult result = StartTlsSession(*m_pImpl, strHost, options, nTimeout, m_pImpl->m_pTls, g_nLastError);
    if (!result.Ok())
        Close(); // the last error stays the reason
    return result;
}

bool CAsyncSocket::IsTls() const
{
    return m_pImpl->m_pTls != nullptr;
}

int CAsyncSocket::Receive(void* pBuffer, int nLength)
{
    if (m_pImpl->m_nConnectError != 0) { // the socket may be gone with the last address
        g_nLastError = m_pImpl->m_nConnectError;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_socket == INVALID_SOCKET) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_pTls)
        return ReceiveThroughTls(*m_pImpl->m_pTls, pBuffer, nLength, g_nLastError);
    if (m_pImpl->m_nConnectError != 0) {
        g_nLastError = m_pImpl->m_nConnectError;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_bConnecting) {
        int nError = 0;
        const int nState = PollConnect(m_pImpl->m_socket, 0, nError);
        if (nState == 0) {
            g_nLastError = WSAEWOULDBLOCK;
            return SOCKET_ERROR;
        }
        m_pImpl->m_bConnecting = false;
        if (nState < 0) {
            if (m_pImpl->RetryAfter(nError)) {
                g_nLastError = WSAEWOULDBLOCK; // the next address of the name is being tried
                return SOCKET_ERROR;
            }
            m_pImpl->m_nConnectError = nError;
            g_nLastError = nError;
            return SOCKET_ERROR;
        }
    }
    const int nReceived = recv(m_pImpl->m_socket, static_cast<char*>(pBuffer), nLength, 0);
    if (nReceived == SOCKET_ERROR) {
        SetLastErrorFromSockets();
        return SOCKET_ERROR;
    }
    g_nLastError = 0;
    return nReceived;
}

int CAsyncSocket::Send(const void* pData, int nLength)
{
    if (m_pImpl->m_socket == INVALID_SOCKET) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_pTls)
        return SendThroughTls(*m_pImpl->m_pTls, pData, nLength, g_nLastError);
    const int nSent = send(m_pImpl->m_socket, static_cast<const char*>(pData), nLength, 0);
    if (nSent == SOCKET_ERROR) {
        SetLastErrorFromSockets();
        return SOCKET_ERROR;
    }
    g_nLastError = 0;
    return nSent;
}

bool CAsyncSocket::WaitReadable(int nMilliseconds, bool bOrWritable)
{
    const SOCKET s = m_pImpl->m_socket;
    if (s == INVALID_SOCKET || m_pImpl->m_nConnectError != 0)
        return true; // nothing to wait for: the next receive reports the error at once
    if (m_pImpl->m_pTls && m_pImpl->m_pTls->HasPending())
        return true; // decrypted bytes, or a whole record, wait here, not on the socket
    const int nWait = nMilliseconds < 0 ? 0 : nMilliseconds;
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &readable);
    FD_SET(s, &failed); // a failed connect shows here, not as readable
    // While connecting, the end of the connect (either way) also wakes the caller, whose
    // next receive reads its outcome: some socket layers show a refusal only as writable.
    const bool bWritable = bOrWritable || m_pImpl->m_bConnecting;
    if (bWritable)
        FD_SET(s, &writable);
    timeval wait{nWait / 1000, (nWait % 1000) * 1000};
    return select(0, &readable, bWritable ? &writable : nullptr, &failed, &wait) != 0;
}

bool CAsyncSocket::WaitWritable(int nMilliseconds)
{
    const SOCKET s = m_pImpl->m_socket;
    if (s == INVALID_SOCKET || m_pImpl->m_nConnectError != 0)
        return true; // the next send reports the error at once
    const int nWait = nMilliseconds < 0 ? 0 : nMilliseconds;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait{nWait / 1000, (nWait % 1000) * 1000};
    return select(0, nullptr, &writable, &failed, &wait) != 0;
}

void CAsyncSocket::Close()
{
    m_pImpl->CloseSocket();
    m_pImpl->m_nConnectError = 0;
    m_pImpl->m_addresses.clear();
    m_pImpl->m_lengths.clear();
    m_pImpl->m_nNext = 0;
}

int CAsyncSocket::GetLastError()
{
    return g_nLastError;
}
