// A TCP proxy on loopback that holds every byte DELAY_MS before passing it on, in each
// direction: a round trip through it takes 2 x DELAY_MS more, like a home connection.
// Serves one connection after another until killed.
//
// Usage: delay_proxy LISTEN_PORT TARGET_PORT DELAY_MS
//   LISTEN_PORT 0 takes a free port; prints "ready PORT" once it listens.

#include "LoopbackListener.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct CChunk {
    Clock::time_point m_due;
    std::string m_strData;
};

// One direction: bytes read from m_nFrom wait in the queue until due, then go to m_nTo.
struct CDirection {
    int m_nFrom;
    int m_nTo;
    std::deque<CChunk> m_queue;
    bool m_bOpen = true;
};

int ConnectTo(int nPort)
{
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(nSocket);
        return -1;
    }
    return nSocket;
}

void Relay(int nClient, int nServer, std::chrono::milliseconds delay)
{
    CDirection directions[2] = {{nClient, nServer, {}}, {nServer, nClient, {}}};
    char buf[1 << 16];
    for (;;) {
        const auto now = Clock::now();
        // Pass on what is due; writes are blocking, so a slow reader slows the proxy too.
        int nWait = -1;
        for (CDirection& d : directions) {
            while (!d.m_queue.empty() && d.m_queue.front().m_due <= now) {
                const std::string& str = d.m_queue.front().m_strData;
                for (std::size_t nSent = 0; nSent < str.size();) {
                    const ssize_t n = send(d.m_nTo, str.data() + nSent, str.size() - nSent, MSG_NOSIGNAL);
                    if (n <= 0)
                        return;
                    nSent += static_cast<std::size_t>(n);
                }
                d.m_queue.pop_front();
            }
            if (!d.m_bOpen && d.m_queue.empty())
                return; // one side has closed and everything it sent is through
            if (!d.m_queue.empty()) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d.m_queue.front().m_due - now);
                const int nMs = static_cast<int>(ms.count()) + 1;
                nWait = nWait < 0 ? nMs : std::min(nWait, nMs);
            }
        }
        pollfd fds[2] = {{nClient, POLLIN, 0}, {nServer, POLLIN, 0}};
        if (poll(fds, 2, nWait) < 0)
            return;
        const auto arrived = Clock::now();
        for (int i = 0; i < 2; ++i) {
            CDirection& d = directions[i];
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || !d.m_bOpen)
                continue;
            const ssize_t n = recv(d.m_nFrom, buf, sizeof buf, 0);
            if (n <= 0)
                d.m_bOpen = false;
            else
                d.m_queue.push_back({arrived + delay, std::string(buf, static_cast<std::size_t>(n))});
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: delay_proxy LISTEN_PORT TARGET_PORT DELAY_MS\n");
        return 2;
    }
    const int nTarget = std::atoi(argv[2]);
    const std::chrono::milliseconds delay(std::atoi(argv[3]));
    const int nListen = ListenOnLoopback(std::atoi(argv[1]), "delay_proxy");
    if (nListen < 0)
        return 1;
    const int nOne = 1;
    for (;;) {
        const int nClient = accept(nListen, nullptr, nullptr);
        if (nClient < 0)
            continue;
        const int nServer = ConnectTo(nTarget);
        if (nServer >= 0) {
            setsockopt(nClient, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
            setsockopt(nServer, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
            Relay(nClient, nServer, delay);
            close(nServer);
        }
        close(nClient);
    }
}
