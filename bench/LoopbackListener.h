// A listening TCP socket on 127.0.0.1, for the benchmarks' own servers and proxies.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>

// The port a listening socket is bound to (what port 0 became), or -1.
inline int BoundPort(int nListen)
{
    sockaddr_in addr{};
    socklen_t nSize = sizeof addr;
    if (getsockname(nListen, reinterpret_cast<sockaddr*>(&addr), &nSize) != 0)
        return -1;
    return ntohs(addr.sin_port);
}

// The listening socket on 127.0.0.1:nPort (0: a free port the system picks), or -1 (the
// reason printed under pszName). Says "ready PORT" on standard output, the line the bench
// scripts wait for to learn the port.
inline int ListenOnLoopback(int nPort, const char* pszName)
{
    const int nListen = socket(AF_INET, SOCK_STREAM, 0);
    const int nOne = 1;
    setsockopt(nListen, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof nOne);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(nListen, 8) != 0) {
        std::perror(pszName);
        return -1;
    }
    std::printf("ready %d\n", BoundPort(nListen));
    std::fflush(stdout);
    return nListen;
}
