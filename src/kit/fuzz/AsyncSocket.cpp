// The socket layer of the fuzz build: the contract of kit/AsyncSocket.h over a stand-in peer
// whose bytes the fuzzer gives (see StandIn.h). Nothing touches the network.
#include "kit/AsyncSocket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "kit/fuzz/StandIn.h"

namespace {

thread_local int g_nLastError = 0;
bool g_bFailInit = false;

struct CStandInServer {
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nPos = 0;
    std::size_t m_nSent = 0;
    std::minstd_rand m_random;
} g_server;

} // namespace

void StandInSetServerBytes(const std::uint8_t* pData, std::size_t nSize, std::uint32_t nSeed)
{
    g_server.m_pData = pData;
    g_server.m_nSize = nSize;
    g_server.m_nPos = 0;
    g_server.m_nSent = 0;
    g_server.m_random.seed(nSeed);
}

std::size_t StandInSentBytes()
{
    return g_server.m_nSent;
}

bool AfxSocketInit()
{
    return !g_bFailInit;
}

void AfxSocketInitFailForTesting(bool bFail)
{
    g_bFailInit = bFail;
}

struct CAsyncSocket::Impl {
    bool m_bOpen = false;
};

CAsyncSocket::CAsyncSocket() : m_pImpl(std::make_unique<Impl>()) {}

CAsyncSocket::~CAsyncSocket()
{
    Close();
}

bool CAsyncSocket::Create()
{
    m_pImpl->m_bOpen = true;
    g_nLastError = 0;
    return true;
}

bool CAsyncSocket::Connect(const std::string&, int)
{
    if (!m_pImpl->m_bOpen) {
        g_nLastError = WSAENOTSOCK;
        return false;
    }
    g_nLastError = WSAEWOULDBLOCK; // completes in the background, as a real one does
    return false;
}

int CAsyncSocket::Receive(void* pBuffer, int nLength)
{
    if (!m_pImpl->m_bOpen) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (g_server.m_nPos >= g_server.m_nSize) {
        g_nLastError = 0;
        return 0; // the server has closed
    }
    // Now and then nothing has arrived yet.
    if (g_server.m_random() % 8 == 0) {
        g_nLastError = WSAEWOULDBLOCK;
        return SOCKET_ERROR;
    }
    const std::size_t nLeft = g_server.m_nSize - g_server.m_nPos;
    std::size_t nPiece = 1 + g_server.m_random() % 700;
    if (g_server.m_random() % 16 == 0)
        nPiece = static_cast<std::size_t>(nLength); // a full buffer
    nPiece = std::min({nPiece, nLeft, static_cast<std::size_t>(nLength)});
    std::memcpy(pBuffer, g_server.m_pData + g_server.m_nPos, nPiece);
    g_server.m_nPos += nPiece;
    g_nLastError = 0;
    return static_cast<int>(nPiece);
}

int CAsyncSocket::Send(const void* pData, int nLength)
{
    if (!m_pImpl->m_bOpen || nLength < 0) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // Whatever the server sent, the program's commands are whole lines (several at once when
    // pipelined): each ends in CR LF, and no CR, LF or zero byte stands anywhere else. Anything
    // else would be a command injected by server text.
    const auto* p = static_cast<const char*>(pData);
    const std::size_t n = static_cast<std::size_t>(nLength);
    if (n < 2 || p[n - 2] != '\r' || p[n - 1] != '\n' || std::memchr(p, '\0', n) != nullptr)
        std::abort();
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n' && (i == 0 || p[i - 1] != '\r'))
            std::abort();
        if (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n'))
            std::abort();
    }
    g_server.m_nSent += n;
    g_nLastError = 0;
    return nLength;
}

bool CAsyncSocket::WaitReadable(int, bool)
{
    return true; // the stand-in never makes anyone wait
}

bool CAsyncSocket::WaitWritable(int)
{
    return true; // the stand-in takes every byte at once
}

CTlsResult CAsyncSocket::StartTls(const std::string&, const CTlsOptions&, int)
{
    // The stand-in speaks no TLS: a fuzzed connection stays plain, as a profile without TLS is.
    Close();
    return {ETlsFailure::Unavailable, "the fuzz build has no TLS"};
}

bool CAsyncSocket::IsTls() const
{
    return false;
}

void CAsyncSocket::Close()
{
    m_pImpl->m_bOpen = false;
}

int CAsyncSocket::GetLastError()
{
    return g_nLastError;
}
