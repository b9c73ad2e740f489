// The socket back end of the fuzz build (kit/sys/SocketBackEnd.h): the contract of
// kit/sys/AsyncSocket.h over a stand-in peer whose bytes the fuzzer gives (see StandIn.h).
// Nothing touches the network.
#include "kit/sys/AsyncSocket.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "kit/sys/SocketBackEnd.h"
#include "kit/sys/fuzz/StandIn.h"

namespace {

struct CStandInServer {
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nPos = 0;
    std::size_t m_nSent = 0;
    std::minstd_rand m_random;
    bool m_bByCommand = false;
    std::size_t m_nLines = 0;    // whole command lines received
    std::size_t m_nConnects = 0; // connections made
    std::size_t m_nReplies = 0;  // reply separators passed (the orderly server)
    std::string m_strLine;      // the command line being received
    bool m_bCr = false;         // the last byte received was a CR
} g_server;

// The command words of RFC 3977, 4642, 4643 and 8054 and the common older ones: every line
// the program sends starts with one of them.
bool IsCommandWord(std::string_view word)
{
    static constexpr std::string_view WORDS[] = {
        "ARTICLE", "AUTHINFO", "BODY", "CAPABILITIES", "COMPRESS", "DATE", "GROUP", "HDR", "HEAD",
        "HELP", "IHAVE", "LAST", "LIST", "LISTGROUP", "MODE", "NEWGROUPS", "NEWNEWS", "NEXT",
        "OVER", "POST", "QUIT", "STARTTLS", "STAT", "XGTITLE", "XHDR", "XOVER",
    };
    return std::any_of(std::begin(WORDS), std::end(WORDS), [&](std::string_view known) {
        return known.size() == word.size() &&
               std::equal(known.begin(), known.end(), word.begin(),
                          [](char k, char c) { return k == std::toupper(static_cast<unsigned char>(c)); });
    });
}

// One byte the program sent, checked as part of its command lines (see StandIn.h).
void TakeSentByte(char c)
{
    if (c == '\0' || (g_server.m_bCr && c != '\n') || (!g_server.m_bCr && c == '\n'))
        std::abort();
    g_server.m_bCr = c == '\r';
    if (c == '\r')
        return;
    if (c != '\n') {
        g_server.m_strLine += c;
        return;
    }
    const std::string_view line = g_server.m_strLine;
    if (!IsCommandWord(line.substr(0, line.find(' '))))
        std::abort();
    g_server.m_strLine.clear();
    ++g_server.m_nLines;
}

// The orderly server's replies due so far: one per command line, and each greeting after the
// first (a new connection's greeting comes unasked).
std::size_t DueReplies()
{
    return g_server.m_nLines + (g_server.m_nConnects > 0 ? g_server.m_nConnects - 1 : 0);
}

// Where the bytes the server may send now end: the end of its data, or for the orderly one
// the start of the next reply not yet due. Separators before replies now due are passed over.
std::size_t ReleasedEnd()
{
    if (!g_server.m_bByCommand)
        return g_server.m_nSize;
    for (;;) {
        const std::uint8_t* pStart = g_server.m_pData + g_server.m_nPos;
        const auto* pNext = static_cast<const std::uint8_t*>(
            std::memchr(pStart, STANDIN_NEXT_REPLY, g_server.m_nSize - g_server.m_nPos));
        if (pNext == nullptr)
            return g_server.m_nSize;
        if (pNext != pStart)
            return static_cast<std::size_t>(pNext - g_server.m_pData);
        if (g_server.m_nReplies == DueReplies())
            return g_server.m_nPos; // the next reply waits for its command
        ++g_server.m_nReplies;
        ++g_server.m_nPos;
    }
}

// A new connection to the orderly server: what the old one was sent and not yet read is gone
// with it (the rest of the reply being read, and every reply already due); the next reply is
// the new connection's greeting.
void StartConnection()
{
    if (g_server.m_bByCommand && g_server.m_nConnects > 0) {
        while (ReleasedEnd() > g_server.m_nPos)
            g_server.m_nPos = ReleasedEnd();
    }
    ++g_server.m_nConnects;
    g_server.m_strLine.clear(); // a command line cut short went to the old connection
    g_server.m_bCr = false;
}

} // namespace

void StandInSetServerBytes(const std::uint8_t* pData, std::size_t nSize, std::uint32_t nSeed, bool bByCommand)
{
    g_server.m_pData = pData;
    g_server.m_nSize = nSize;
    g_server.m_nPos = 0;
    g_server.m_nSent = 0;
    g_server.m_random.seed(nSeed);
    g_server.m_bByCommand = bByCommand;
    g_server.m_nLines = 0;
    g_server.m_nConnects = 0;
    g_server.m_nReplies = 0;
    g_server.m_strLine.clear();
    g_server.m_bCr = false;
}

std::size_t StandInSentBytes()
{
    return g_server.m_nSent;
}

bool StartSocketLayer()
{
    return true;
}

namespace {

// The back end over the stand-in: a created socket is open at once, every connect reaches
// the stand-in server, and nobody is made to wait.
class CStandInSocket final : public CSocketBackEnd {
public:
    void Reset() override {}

    int Resolve(const std::string&, const std::string&) override { return 0; }

    int ConnectFirst(int&) override
    {
        StartConnection();
        return 0; // completes in the background, as a real one does
    }

    bool IsOpen() const override { return m_bCreated; }

    int Unusable() const override { return m_bCreated ? 0 : WSAENOTSOCK; }

    int Receive(void* pBuffer, int nLength, int& nLastError) override
    {
        const std::size_t nEnd = ReleasedEnd();
        if (g_server.m_nPos >= g_server.m_nSize) {
            nLastError = 0;
            return 0; // the server has closed
        }
        // Now and then nothing has arrived yet; from the orderly server, only a reply not yet due.
        if (nEnd == g_server.m_nPos || (!g_server.m_bByCommand && g_server.m_random() % 8 == 0)) {
            nLastError = WSAEWOULDBLOCK;
            return SOCKET_ERROR;
        }
        std::size_t nPiece = 1 + g_server.m_random() % 700;
        if (g_server.m_random() % 16 == 0)
            nPiece = static_cast<std::size_t>(nLength); // a full buffer
        nPiece = std::min({nPiece, nEnd - g_server.m_nPos, static_cast<std::size_t>(nLength)});
        std::memcpy(pBuffer, g_server.m_pData + g_server.m_nPos, nPiece);
        g_server.m_nPos += nPiece;
        nLastError = 0;
        return static_cast<int>(nPiece);
    }

    int Send(const void* pData, int nLength, int& nLastError) override
    {
        if (nLength < 0) {
            nLastError = WSAENOTSOCK;
            return SOCKET_ERROR;
        }
        // The unruly server's socket is now and then full, or takes only part of what is sent.
        std::size_t nTaken = static_cast<std::size_t>(nLength);
        if (!g_server.m_bByCommand && nTaken > 0) {
            const auto nChance = g_server.m_random() % 32;
            if (nChance == 0) {
                nLastError = WSAEWOULDBLOCK;
                return SOCKET_ERROR;
            }
            if (nChance < 4)
                nTaken = 1 + g_server.m_random() % nTaken;
        }
        const auto* p = static_cast<const char*>(pData);
        for (std::size_t i = 0; i < nTaken; ++i)
            TakeSentByte(p[i]);
        g_server.m_nSent += nTaken;
        nLastError = 0;
        return static_cast<int>(nTaken);
    }

    bool WaitReadable(int, bool) override
    {
        return true; // the stand-in never makes anyone wait
    }

    bool WaitWritable(int) override
    {
        return true; // a full stand-in socket has room again at once
    }

    CTlsResult WaitConnected(TlsClock::time_point) override
    {
        // The stand-in speaks no TLS: a fuzzed connection stays plain, as a profile without
        // TLS is. Failing here ends StartTls before any session is made.
        return {ETlsFailure::Unavailable, "the fuzz build has no TLS"};
    }

    std::uintptr_t Handle() const override { return 0; }
};

} // namespace

std::unique_ptr<CSocketBackEnd> NewSocketBackEnd()
{
    return std::make_unique<CStandInSocket>();
}
