/*
 * Implements the test sockets over POSIX calls, a TestSocket holding the file descriptor itself.
 * Listening and merely bound sockets both come from BindLoopback and differ in address reuse and
 * in the call to listen. LastSocketError reads errno, so it has to be asked on the same thread
 * before another call changes it.
 */
#include "TestSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A socket bound to the loopback address at a port the system picks (written to nPort), or -1.
int BindLoopback(int& nPort, bool bIpv6, bool bReuseAddress)
{
    // SOCK_CLOEXEC keeps the socket out of programs the tests execute; an inherited copy would
    // hold it open after the test closed its own.
    const int nSocket = socket(bIpv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0)
        return -1;
    if (bReuseAddress) {
        const int nOne = 1;
        setsockopt(nSocket, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof nOne);
    }
    // Zeroed storage leaves the port at 0, which asks the system to pick a free one, and is large
    // enough for either address family.
    sockaddr_storage address{};
    socklen_t nLength = 0;
    if (bIpv6) {
        auto& address6 = reinterpret_cast<sockaddr_in6&>(address);
        address6.sin6_family = AF_INET6;
        address6.sin6_addr = in6addr_loopback;
        nLength = sizeof address6;
    } else {
        auto& address4 = reinterpret_cast<sockaddr_in&>(address);
        address4.sin_family = AF_INET;
        address4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        nLength = sizeof address4;
    }
    // bind does not report the port it picked; getsockname writes it into address, in network byte
    // order.
    if (bind(nSocket, reinterpret_cast<sockaddr*>(&address), nLength) != 0 ||
        getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
        close(nSocket);
        return -1;
    }
    nPort = ntohs(bIpv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                        : reinterpret_cast<sockaddr_in&>(address).sin_port);
    return nSocket;
}

} // namespace

TestSocket ListenOnLoopback(int& nPort, bool bIpv6)
{
    const int nListen = BindLoopback(nPort, bIpv6, true);
    if (nListen < 0)
        return NO_SOCKET;
    if (listen(nListen, 8) != 0) {
        close(nListen);
        return NO_SOCKET;
    }
    return nListen;
}

TestSocket BindOnLoopback(int& nPort)
{
    // NOTE: no SO_REUSEADDR: with it, a second socket that has it too could bind the port.
    const int nSocket = BindLoopback(nPort, false, false);
    return nSocket < 0 ? NO_SOCKET : nSocket;
}

TestSocket ConnectToLoopback(int nPort, int nTimeoutSeconds)
{
    const int nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0)
        return NO_SOCKET;
    timeval tv{nTimeoutSeconds, 0};
    // Set before connecting, so it holds from the first receive. A value of 0 seconds would mean
    // waiting without limit.
    setsockopt(nSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, and the caller needs the reason connect failed.
        const int nError = errno;
        close(nSocket);
        errno = nError;
        return NO_SOCKET;
    }
    return nSocket;
}

bool WaitReadable(TestSocket s, int nMilliseconds)
{
    pollfd entry{static_cast<int>(s), POLLIN, 0};
    // A close or a socket error counts as readable too, so a receive after true may still return 0
    // or less. Time-out (0) and failure (-1) both give false.
    return poll(&entry, 1, nMilliseconds) > 0;
}

TestSocket AcceptConnection(TestSocket listening)
{
    const int nClient = accept4(static_cast<int>(listening), nullptr, nullptr, SOCK_CLOEXEC);
    return nClient < 0 ? NO_SOCKET : nClient;
}

int ReceiveSome(TestSocket s, char* pBuffer, int nLength)
{
    return static_cast<int>(recv(static_cast<int>(s), pBuffer, static_cast<std::size_t>(nLength), 0));
}

bool SendAll(TestSocket s, const std::string& strBytes)
{
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        // send may take only a part: of 10 bytes with 4 taken, the next call offers the other 6.
        // MSG_NOSIGNAL turns the SIGPIPE of a closed connection into a plain -1.
        const ssize_t n = send(static_cast<int>(s), strBytes.data() + nDone, strBytes.size() - nDone,
                               MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

void CloseSocket(TestSocket s)
{
    // NO_SOCKET is accepted, so an owner can close without asking whether it ever had a socket.
    if (s != NO_SOCKET)
        close(static_cast<int>(s));
}

std::string LastSocketError()
{
    return std::strerror(errno);
}
