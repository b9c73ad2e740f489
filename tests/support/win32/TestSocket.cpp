/*
 * Implements the test sockets over Windows Sockets, with the SOCKET handle carried in a TestSocket
 * and turned back by AsSocket for each call. Connections and bound sockets start the library on
 * first use; the other calls work on a socket that already exists and so rely on that. Errors are
 * kept by Windows Sockets per thread, not in errno, so LastSocketError has to be asked on the
 * thread that failed, before its next socket call.
 */
#include "TestSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Windows Sockets must be started in each process that uses them; the test process never
// stops them (the end of the process does).
void StartSockets()
{
    // A local static is initialised once even when several threads arrive together, so WSAStartup
    // runs a single time however often this is called.
    static const bool bStarted = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)bStarted;
}

SOCKET AsSocket(TestSocket s)
{
    return static_cast<SOCKET>(s);
}

// A socket bound to the loopback address at a port the system picks (written to nPort).
// NOTE: no SO_REUSEADDR: on Windows it lets a second socket steal the port.
TestSocket BindOnLoopbackAs(int& nPort, bool bIpv6)
{
    StartSockets();
    const SOCKET s = socket(bIpv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return NO_SOCKET;
    // The port stays 0 in the zeroed address, which lets the system choose a free one.
    sockaddr_storage address{};
    int nLength = 0;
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
    // getsockname replaces the 0 in address with the port really bound; nLength goes in as the
    // room available and comes back as the size used.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), nLength) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
        closesocket(s);
        return NO_SOCKET;
    }
    nPort = ntohs(bIpv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                        : reinterpret_cast<sockaddr_in&>(address).sin_port);
    return static_cast<TestSocket>(s);
}

} // namespace

TestSocket BindOnLoopback(int& nPort)
{
    return BindOnLoopbackAs(nPort, false);
}

TestSocket ListenOnLoopback(int& nPort, bool bIpv6)
{
    const TestSocket s = BindOnLoopbackAs(nPort, bIpv6);
    // By now nPort has been written even if listen fails, so only the returned socket tells
    // success.
    if (s != NO_SOCKET && listen(AsSocket(s), 8) != 0) {
        closesocket(AsSocket(s));
        return NO_SOCKET;
    }
    return s;
}

TestSocket ConnectToLoopback(int nPort, int nTimeoutSeconds)
{
    StartSockets();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return NO_SOCKET;
    // Windows takes this time-out as a DWORD of milliseconds, not as a timeval: 5 seconds become
    // 5000. A 0 would switch it off.
    const DWORD nTimeout = static_cast<DWORD>(nTimeoutSeconds) * 1000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&nTimeout), sizeof nTimeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // closesocket may replace the last error, so the one from connect is kept and put back for
        // LastSocketError.
        const int nError = WSAGetLastError();
        closesocket(s);
        WSASetLastError(nError);
        return NO_SOCKET;
    }
    return static_cast<TestSocket>(s);
}

bool WaitReadable(TestSocket s, int nMilliseconds)
{
    // select overwrites the set it is given, so it is built afresh on each call.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(AsSocket(s), &readable);
    // 1500 ms become 1 second and 500 * 1000 = 500000 microseconds.
    timeval wait{nMilliseconds / 1000, (nMilliseconds % 1000) * 1000};
    // The first argument is ignored on Windows. A closed connection counts as readable as well; a
    // time-out (0) and an error (-1) give false.
    return select(0, &readable, nullptr, nullptr, &wait) > 0;
}

TestSocket AcceptConnection(TestSocket listening)
{
    const SOCKET s = accept(AsSocket(listening), nullptr, nullptr);
    // INVALID_SOCKET is an unsigned value, so it is mapped to NO_SOCKET by name.
    return s == INVALID_SOCKET ? NO_SOCKET : static_cast<TestSocket>(s);
}

int ReceiveSome(TestSocket s, char* pBuffer, int nLength)
{
    return recv(AsSocket(s), pBuffer, nLength, 0);
}

bool SendAll(TestSocket s, const std::string& strBytes)
{
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        // send may take fewer bytes than offered, so the next round starts at nDone. Windows has
        // no SIGPIPE, and no flag is needed to hold it back.
        const int n = send(AsSocket(s), strBytes.data() + nDone, static_cast<int>(strBytes.size() - nDone), 0);
        if (n <= 0)
            return false;
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

void CloseSocket(TestSocket s)
{
    if (s != NO_SOCKET)
        closesocket(AsSocket(s));
}

std::string LastSocketError()
{
    return "Windows Sockets error " + std::to_string(WSAGetLastError());
}
