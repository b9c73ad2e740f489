// The socket layer over POSIX non-blocking sockets, reporting Windows Sockets error numbers.
#include "kit/sys/AsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "kit/sys/TlsSession.h"
#include "kit/sys/posix/SocketError.h"

namespace {

thread_local int g_nLastError = 0;
bool g_bFailInit = false;

void SetLastErrorFromErrno()
{
    g_nLastError = MapErrno(errno);
}

} // namespace

bool AfxSocketInit()
{
    if (g_bFailInit)
        return false;
    // A peer that goes away mid-send must give an error, not end the process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

void AfxSocketInitFailForTesting(bool bFail)
{
    g_bFailInit = bFail;
}

struct CAsyncSocket::Impl final : CTlsTransport {
    int m_nSocket = -1;
    bool m_bCreated = false;
    bool m_bConnected = false;                 // a connection was made on m_nSocket
    std::vector<sockaddr_storage> m_addresses; // the addresses still to try, in order
    std::vector<socklen_t> m_lengths;
    std::size_t m_nNext = 0;
    std::unique_ptr<CTlsSession> m_pTls;

    void CloseSocket()
    {
        m_pTls.reset();
        if (m_nSocket >= 0) {
            close(m_nSocket);
            m_nSocket = -1;
        }
    }

    // Starts connecting to the next address. True when one connected at once or is under
    // way; false (errno kept) when no address is left.
    bool ConnectNext()
    {
        int nErrno = ECONNREFUSED;
        while (m_nNext < m_addresses.size()) {
            const std::size_t n = m_nNext++;
            CloseSocket();
            m_nSocket = socket(m_addresses[n].ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (m_nSocket < 0) {
                nErrno = errno;
                continue;
            }
            if (connect(m_nSocket, reinterpret_cast<const sockaddr*>(&m_addresses[n]), m_lengths[n]) == 0) {
                m_bConnected = true;
                return true;
            }
            nErrno = errno;
            if (nErrno == EINPROGRESS)
                return true;
        }
        errno = nErrno;
        return false;
    }

    // A connect that failed in the background: try the next address, if any. True when a new
    // attempt is under way.
    bool RetryAfter(int nErrno)
    {
        if (m_bConnected || m_nNext >= m_addresses.size())
            return false;
        switch (nErrno) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ETIMEDOUT:
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT:
        case ENETDOWN:
            return ConnectNext();
        default:
            return false;
        }
    }

    CTlsResult WaitConnected(TlsClock::time_point deadline) override
    {
        while (!m_bConnected) {
            if (m_nSocket < 0)
                return {ETlsFailure::NotConnected, {}};
            pollfd entry{m_nSocket, POLLOUT, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TlsClock::now()).count();
            const int nReady = poll(&entry, 1, left < 0 ? 0 : static_cast<int>(left));
            if (nReady < 0 && errno == EINTR)
                continue;
            if (nReady <= 0) {
                g_nLastError = WSAETIMEDOUT;
                return {ETlsFailure::NotConnected, "no connection in time"};
            }
            int nSocketError = 0;
            socklen_t nLength = sizeof nSocketError;
            getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &nSocketError, &nLength);
            if (nSocketError == 0) {
                m_bConnected = true;
                break;
            }
            if (!RetryAfter(nSocketError)) {
                g_nLastError = MapErrno(nSocketError);
                return {ETlsFailure::NotConnected, std::strerror(nSocketError)};
            }
        }
        return {};
    }

    std::uintptr_t Handle() const override { return static_cast<std::uintptr_t>(m_nSocket); }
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

namespace {

int MapResolverError(int nError)
{
    switch (nError) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_MEMORY: return WSAENOBUFS;
    case EAI_SYSTEM: return MapErrno(errno);
    default: return WSAHOST_NOT_FOUND;
    }
}

} // namespace

bool CAsyncSocket::Connect(const std::string& strHost, int nPort)
{
    Impl& impl = *m_pImpl;
    if (!impl.m_bCreated) {
        g_nLastError = WSAENOTSOCK;
        return false;
    }
    impl.CloseSocket();
    impl.m_addresses.clear();
    impl.m_lengths.clear();
    impl.m_nNext = 0;
    impl.m_bConnected = false;
    if (strHost.empty() || strHost.find('\0') != std::string::npos) {
        g_nLastError = WSAHOST_NOT_FOUND;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* pResult = nullptr;
    const std::string strPort = std::to_string(nPort & 0xFFFF);
    int nError = getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pResult);
    if (nError == EAI_NONAME || nError == EAI_ADDRFAMILY) {
        // AI_ADDRCONFIG hides ::1 and 127.0.0.1 on a machine with loopback only: ask plainly.
        hints.ai_flags = 0;
        nError = getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pResult);
    }
    if (nError != 0 || pResult == nullptr) {
        g_nLastError = MapResolverError(nError);
        return false;
    }
    for (const addrinfo* p = pResult; p != nullptr; p = p->ai_next) {
        if (p->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage address{};
        std::memcpy(&address, p->ai_addr, p->ai_addrlen);
        impl.m_addresses.push_back(address);
        impl.m_lengths.push_back(p->ai_addrlen);
    }
    freeaddrinfo(pResult);
    if (!impl.ConnectNext()) {
        SetLastErrorFromErrno();
        return false;
    }
    if (impl.m_bConnected) {
        g_nLastError = 0;
        return true;
    }
    g_nLastError = WSAEWOULDBLOCK;
    return false;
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
    if (m_pImpl->m_nSocket < 0) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    Impl& impl = *m_pImpl;
    if (impl.m_pTls)
        return ReceiveThroughTls(*impl.m_pTls, pBuffer, nLength, g_nLastError);
    const ssize_t nReceived = recv(impl.m_nSocket, pBuffer, static_cast<std::size_t>(nLength), 0);
    if (nReceived < 0) {
        // A socket still connecting reports would-block; a failed connect, its reason, unless
        // another address of the name is left to try.
        const int nErrno = errno;
        if (nErrno != EAGAIN && nErrno != EWOULDBLOCK && impl.RetryAfter(nErrno)) {
            g_nLastError = WSAEWOULDBLOCK;
            return SOCKET_ERROR;
        }
        errno = nErrno;
        SetLastErrorFromErrno();
        return SOCKET_ERROR;
    }
    if (nReceived > 0)
        impl.m_bConnected = true;
    g_nLastError = 0;
    return static_cast<int>(nReceived);
}

int CAsyncSocket::Send(const void* pData, int nLength)
{
    if (m_pImpl->m_nSocket < 0) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_pTls)
        return SendThroughTls(*m_pImpl->m_pTls, pData, nLength, g_nLastError);
    const ssize_t nSent = send(m_pImpl->m_nSocket, pData, static_cast<std::size_t>(nLength), MSG_NOSIGNAL);
    if (nSent < 0) {
        SetLastErrorFromErrno();
        return SOCKET_ERROR;
    }
    g_nLastError = 0;
    return static_cast<int>(nSent);
}

bool CAsyncSocket::WaitReadable(int nMilliseconds, bool bOrWritable)
{
    if (m_pImpl->m_nSocket < 0)
        return true; // nothing to wait for: the next receive reports the error at once
    if (m_pImpl->m_pTls && m_pImpl->m_pTls->HasPending())
        return true; // decrypted bytes wait in the library, not on the socket
#ifdef TCP_QUICKACK
    // Servers send a reply's status line and its listing in separate packets, holding the
    // second until the first is acknowledged; a delayed acknowledgement would stall every
    // listing by ~40 ms. Only a reader about to wait can be stalled so, and Linux drops the
    // option by itself, so it is set here, before each wait, rather than after every receive.
    const int nOne = 1;
    setsockopt(m_pImpl->m_nSocket, IPPROTO_TCP, TCP_QUICKACK, &nOne, sizeof nOne);
#endif
    pollfd entry{m_pImpl->m_nSocket, static_cast<short>(POLLIN | (bOrWritable ? POLLOUT : 0)), 0};
    for (;;) {
        const int nReady = poll(&entry, 1, nMilliseconds < 0 ? 0 : nMilliseconds);
        if (nReady < 0 && errno == EINTR)
            continue; // NOTE: a signal shortens the wait; the caller's clock still counts it
        return nReady != 0;
    }
}

bool CAsyncSocket::WaitWritable(int nMilliseconds)
{
    if (m_pImpl->m_nSocket < 0)
        return true; // the next send reports the error at once
    pollfd entry{m_pImpl->m_nSocket, POLLOUT, 0};
    for (;;) {
        const int nReady = poll(&entry, 1, nMilliseconds < 0 ? 0 : nMilliseconds);
        if (nReady < 0 && errno == EINTR)
            continue;
        return nReady != 0;
    }
}

void CAsyncSocket::Close()
{
    m_pImpl->CloseSocket();
    m_pImpl->m_addresses.clear();
    m_pImpl->m_lengths.clear();
    m_pImpl->m_nNext = 0;
    m_pImpl->m_bConnected = false;
    m_pImpl->m_bCreated = false;
}

int CAsyncSocket::GetLastError()
{
    return g_nLastError;
}
