// TLS failures of the socket layer that need no TLS server (the real handshakes are in the
// INN end-to-end tests): each ends the connection with its reason, within the time-out, and
// never leaves a plain-text socket to talk on.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "FakeServer.h"
#include "kit/sys/AsyncSocket.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void ExpectClosed(CAsyncSocket& socket, const char* pszName)
{
    EXPECT_FALSE(socket.IsTls()) << pszName;
    char c = 0;
    EXPECT_EQ(socket.Receive(&c, 1), SOCKET_ERROR) << pszName;
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK) << pszName;
}

} // namespace

TEST(TlsSocket, FailedHandshakeClosesTheSocketWithItsReason)
{
    ASSERT_TRUE(AfxSocketInit());
    struct {
        const char* pszName;
        std::function<void(CFakeServer&)> script;
        int nTimeout;
        ETlsFailure eFailure;
    } const cases[] = {
        {"silent server", [](CFakeServer&) {}, 300, ETlsFailure::TimedOut},
        {"server that closes", [](CFakeServer& server) { server.CloseConnection(); }, 20000, ETlsFailure::Handshake},
        // Not TLS: said at once, not waited on as the start of a long record.
        {"plain-text greeting", [](CFakeServer& server) { server.Send("200 news.example ready\r\n"); }, 20000,
         ETlsFailure::Handshake},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        c.script(server);
        server.Start();
        CAsyncSocket socket;
        ASSERT_TRUE(socket.Create());
        socket.Connect("127.0.0.1", server.Port());
        const auto start = Clock::now();
        const CTlsResult result = socket.StartTls("localhost", {}, c.nTimeout);
        EXPECT_EQ(static_cast<int>(result.m_eFailure), static_cast<int>(c.eFailure)) << c.pszName << ": " << result.m_strDetail;
        EXPECT_LT(MillisecondsSince(start), c.nTimeout / 2 + 5000) << c.pszName;
        ExpectClosed(socket, c.pszName);
    }
}

TEST(TlsSocket, NoConnectionAndAnUnreadableCaFileAreTheirOwnReasons)
{
    ASSERT_TRUE(AfxSocketInit());
    CAsyncSocket refused;
    ASSERT_TRUE(refused.Create());
    refused.Connect("127.0.0.1", UnusedPort());
    EXPECT_EQ(static_cast<int>(refused.StartTls("localhost", {}, 5000).m_eFailure),
              static_cast<int>(ETlsFailure::NotConnected));
    ExpectClosed(refused, "refused");

    CFakeServer server;
    server.Start();
    CAsyncSocket socket;
    ASSERT_TRUE(socket.Create());
    socket.Connect("127.0.0.1", server.Port());
    CTlsOptions options;
    options.m_strCaFile = "/nonexistent/ca.pem";
    const CTlsResult result = socket.StartTls("localhost", options, 5000);
    EXPECT_EQ(static_cast<int>(result.m_eFailure), static_cast<int>(ETlsFailure::CaFile)) << result.m_strDetail;
    ExpectClosed(socket, "CA file");
}
