// The socket layer over POSIX non-blocking sockets, reporting Windows Sockets error numbers.
#include "kit/AsyncSocket.h"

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
#include <cstring>

namespace {

thread_local int g_nLastError = 0;
bool g_bFailInit = false;

int MapErrno(int nErrno)
{
    switch (nErrno) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    // A non-blocking connect under way is reported as would-block, as Windows Sockets does.
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE:
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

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

struct CAsyncSocket::Impl {
    int m_nSocket = -1;
};

CAsyncSocket::CAsyncSocket() : m_pImpl(std::make_unique<Impl>()) {}

CAsyncSocket::~CAsyncSocket()
{
    Close();
}

bool CAsyncSocket::Create()
{
    Close();
    const int nSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nSocket < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(nSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        SetLastErrorFromErrno();
        close(nSocket);
        return false;
    }
    m_pImpl->m_nSocket = nSocket;
    g_nLastError = 0;
    return true;
}

bool CAsyncSocket::Connect(const std::string& strHost, int nPort)
{
    if (m_pImpl->m_nSocket < 0) {
        g_nLastError = WSAENOTSOCK;
        return false;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(nPort & 0xFFFF));
    if (inet_pton(AF_INET, strHost.c_str(), &remote.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* pResult = nullptr;
        if (strHost.empty() || strHost.find('\0') != std::string::npos ||
            getaddrinfo(strHost.c_str(), nullptr, &hints, &pResult) != 0 || pResult == nullptr) {
            g_nLastError = WSAEINVAL;
            return false;
        }
        remote.sin_addr = reinterpret_cast<sockaddr_in*>(pResult->ai_addr)->sin_addr;
        freeaddrinfo(pResult);
    }
    if (connect(m_pImpl->m_nSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
        g_nLastError = 0;
        return true;
    }
    SetLastErrorFromErrno();
    return false;
}

int CAsyncSocket::Receive(void* pBuffer, int nLength)
{
    if (m_pImpl->m_nSocket < 0) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    const ssize_t nReceived = recv(m_pImpl->m_nSocket, pBuffer, static_cast<std::size_t>(nLength), 0);
    if (nReceived < 0) {
        // A socket still connecting reports would-block; a failed connect, its reason.
        SetLastErrorFromErrno();
        return SOCKET_ERROR;
    }
    g_nLastError = 0;
    return static_cast<int>(nReceived);
}

int CAsyncSocket::Send(const void* pData, int nLength)
{
    if (m_pImpl->m_nSocket < 0) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    const ssize_t nSent = send(m_pImpl->m_nSocket, pData, static_cast<std::size_t>(nLength), MSG_NOSIGNAL);
    if (nSent < 0) {
        SetLastErrorFromErrno();
        return SOCKET_ERROR;
    }
    g_nLastError = 0;
    return static_cast<int>(nSent);
}

bool CAsyncSocket::WaitReadable(int nMilliseconds)
{
    if (m_pImpl->m_nSocket < 0)
        return true; // nothing to wait for: the next receive reports the error at once
#ifdef TCP_QUICKACK
    // Servers send a reply's status line and its listing in separate packets, holding the
    // second until the first is acknowledged; a delayed acknowledgement would stall every
    // listing by ~40 ms. Only a reader about to wait can be stalled so, and Linux drops the
    // option by itself, so it is set here, before each wait, rather than after every receive.
    const int nOne = 1;
    setsockopt(m_pImpl->m_nSocket, IPPROTO_TCP, TCP_QUICKACK, &nOne, sizeof nOne);
#endif
    pollfd entry{m_pImpl->m_nSocket, POLLIN, 0};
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
    if (m_pImpl->m_nSocket >= 0) {
        close(m_pImpl->m_nSocket);
        m_pImpl->m_nSocket = -1;
    }
}

int CAsyncSocket::GetLastError()
{
    return g_nLastError;
}
