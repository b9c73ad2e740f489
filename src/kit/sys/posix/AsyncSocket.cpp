// The socket back end (kit/sys/SocketBackEnd.h) over POSIX non-blocking sockets, reporting
// Windows Sockets error numbers.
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

#include "kit/sys/SocketBackEnd.h"
#include "kit/sys/WaitHook.h"
#include "kit/sys/posix/SocketError.h"

bool StartSocketLayer()
{
    // A peer that goes away mid-send must give an error, not end the process.
    signal(SIGPIPE, SIG_IGN);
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

// Waits up to nMilliseconds for the events on nSocket; true when one (or an error) is there.
// A thread with a wait hook waits in slices (kit/sys/WaitHook.h).
bool PollFor(int nSocket, short nEvents, int nMilliseconds)
{
    pollfd entry{nSocket, nEvents, 0};
    return WaitInSlices(nMilliseconds, [&entry](int nSlice) {
        for (;;) {
            const int nReady = poll(&entry, 1, nSlice);
            if (nReady < 0 && errno == EINTR)
                continue; // NOTE: a signal shortens the wait; the caller's clock still counts it
            return nReady;
        }
    }) != 0;
}

class CPosixSocket final : public CSocketBackEnd {
public:
    void Reset() override
    {
        CloseSocket();
        m_addresses.clear();
        m_lengths.clear();
        m_nNext = 0;
        m_bConnected = false;
    }

    int Resolve(const std::string& strHost, const std::string& strPort) override
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* pResult = nullptr;
        int nError = getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pResult);
        if (nError == EAI_NONAME || nError == EAI_ADDRFAMILY) {
            // AI_ADDRCONFIG hides ::1 and 127.0.0.1 on a machine with loopback only: ask plainly.
            hints.ai_flags = 0;
            nError = getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pResult);
        }
        if (nError != 0 || pResult == nullptr)
            return MapResolverError(nError);
        for (const addrinfo* p = pResult; p != nullptr; p = p->ai_next) {
            if (p->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            sockaddr_storage address{};
            std::memcpy(&address, p->ai_addr, p->ai_addrlen);
            m_addresses.push_back(address);
            m_lengths.push_back(p->ai_addrlen);
        }
        freeaddrinfo(pResult);
        return 0;
    }

    int ConnectFirst(int& nError) override
    {
        if (!ConnectNext()) {
            nError = MapErrno(errno);
            return -1;
        }
        return m_bConnected ? 1 : 0;
    }

    bool IsOpen() const override { return m_nSocket >= 0; }

    int Unusable() const override { return m_nSocket < 0 ? WSAENOTSOCK : 0; }

    int Receive(void* pBuffer, int nLength, int& nLastError) override
    {
        const ssize_t nReceived = recv(m_nSocket, pBuffer, static_cast<std::size_t>(nLength), 0);
        if (nReceived < 0) {
            // A socket still connecting reports would-block; a failed connect, its reason, unless
            // another address of the name is left to try.
            const int nErrno = errno;
            nLastError = nErrno != EAGAIN && nErrno != EWOULDBLOCK && RetryAfter(nErrno) ? WSAEWOULDBLOCK
                                                                                          : MapErrno(nErrno);
            return SOCKET_ERROR;
        }
        if (nReceived > 0)
            m_bConnected = true;
        nLastError = 0;
        return static_cast<int>(nReceived);
    }

    int Send(const void* pData, int nLength, int& nLastError) override
    {
        const ssize_t nSent = send(m_nSocket, pData, static_cast<std::size_t>(nLength), MSG_NOSIGNAL);
        nLastError = nSent < 0 ? MapErrno(errno) : 0;
        return nSent < 0 ? SOCKET_ERROR : static_cast<int>(nSent);
    }

    bool WaitReadable(int nMilliseconds, bool bOrWritable) override
    {
#ifdef TCP_QUICKACK
        // Servers send a reply's status line and its listing in separate packets, holding the
        // second until the first is acknowledged; a delayed acknowledgement would stall every
        // listing by ~40 ms. Only a reader about to wait can be stalled so, and Linux drops the
        // option by itself, so it is set here, before each wait, rather than after every receive.
        const int nOne = 1;
        setsockopt(m_nSocket, IPPROTO_TCP, TCP_QUICKACK, &nOne, sizeof nOne);
#endif
        return PollFor(m_nSocket, static_cast<short>(POLLIN | (bOrWritable ? POLLOUT : 0)), nMilliseconds);
    }

    bool WaitWritable(int nMilliseconds) override { return PollFor(m_nSocket, POLLOUT, nMilliseconds); }

    CTlsResult WaitConnected(TlsClock::time_point deadline) override
    {
        while (!m_bConnected) {
            if (m_nSocket < 0)
                return {ETlsFailure::NotConnected, {}};
            pollfd entry{m_nSocket, POLLOUT, 0};
            const int nReady = WaitInSlices(MillisecondsLeft(deadline), [&entry](int nSlice) {
                const int n = poll(&entry, 1, nSlice);
                return n < 0 && errno == EINTR ? 0 : n;
            });
            if (IsWaitStopped()) {
                LastSocketError() = WSAEINTR;
                return {ETlsFailure::NotConnected, "stopped"};
            }
            if (nReady <= 0) {
                LastSocketError() = WSAETIMEDOUT;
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
                LastSocketError() = MapErrno(nSocketError);
                return {ETlsFailure::NotConnected, std::strerror(nSocketError)};
            }
        }
        return {};
    }

    std::uintptr_t Handle() const override { return static_cast<std::uintptr_t>(m_nSocket); }

private:
    int m_nSocket = -1;
    bool m_bConnected = false;                 // a connection was made on m_nSocket
    std::vector<sockaddr_storage> m_addresses; // the addresses still to try, in order
    std::vector<socklen_t> m_lengths;
    std::size_t m_nNext = 0;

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
};

} // namespace

std::unique_ptr<CSocketBackEnd> NewSocketBackEnd()
{
    return std::make_unique<CPosixSocket>();
}
