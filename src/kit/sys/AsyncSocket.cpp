// The socket contract's steps that are the same on every platform, over the platform's back
// end (kit/sys/SocketBackEnd.h), which makes the OS calls.
#include "kit/sys/AsyncSocket.h"

#include "kit/sys/SocketBackEnd.h"

namespace {

// The kit's own record of the last error: a receive that brings data reads 0 afterwards,
// which the platforms' own error records do not promise.
thread_local int g_nLastError = 0;
bool g_bFailInit = false;

} // namespace

int& LastSocketError()
{
    return g_nLastError;
}

bool AfxSocketInit()
{
    return !g_bFailInit && StartSocketLayer();
}

void AfxSocketInitFailForTesting(bool bFail)
{
    g_bFailInit = bFail;
}

CAsyncSocket::CAsyncSocket() : m_pImpl(NewSocketBackEnd()) {}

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

bool CAsyncSocket::Connect(const std::string& strHost, int nPort)
{
    CSocketBackEnd& impl = *m_pImpl;
    if (!impl.m_bCreated) {
        g_nLastError = WSAENOTSOCK;
        return false;
    }
    impl.Reset();
    // An empty name is not handed to the resolver (Windows would give this machine's own
    // address).
    if (strHost.empty() || strHost.find('\0') != std::string::npos) {
        g_nLastError = WSAHOST_NOT_FOUND;
        return false;
    }
    int nError = impl.Resolve(strHost, std::to_string(nPort & 0xFFFF));
    if (nError != 0) {
        g_nLastError = nError;
        return false;
    }
    switch (impl.ConnectFirst(nError)) {
    case 1:
        g_nLastError = 0;
        return true;
    case 0:
        g_nLastError = WSAEWOULDBLOCK;
        return false;
    default:
        g_nLastError = nError;
        return false;
    }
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
    if (const int nError = m_pImpl->Unusable(); nError != 0) {
        g_nLastError = nError;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_pTls)
        return ReceiveThroughTls(*m_pImpl->m_pTls, pBuffer, nLength, g_nLastError);
    return m_pImpl->Receive(pBuffer, nLength, g_nLastError);
}

int CAsyncSocket::Send(const void* pData, int nLength)
{
    if (!m_pImpl->IsOpen()) {
        g_nLastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (m_pImpl->m_pTls)
        return SendThroughTls(*m_pImpl->m_pTls, pData, nLength, g_nLastError);
    return m_pImpl->Send(pData, nLength, g_nLastError);
}

bool CAsyncSocket::WaitReadable(int nMilliseconds, bool bOrWritable)
{
    if (m_pImpl->Unusable() != 0)
        return true; // nothing to wait for: the next receive reports the error at once
    if (m_pImpl->m_pTls && m_pImpl->m_pTls->HasPending())
        return true; // decrypted bytes, or a whole record, wait in the session, not on the socket
    return m_pImpl->WaitReadable(nMilliseconds < 0 ? 0 : nMilliseconds, bOrWritable);
}

bool CAsyncSocket::WaitWritable(int nMilliseconds)
{
    if (m_pImpl->Unusable() != 0)
        return true; // the next send reports the error at once
    return m_pImpl->WaitWritable(nMilliseconds < 0 ? 0 : nMilliseconds);
}

void CAsyncSocket::Close()
{
    m_pImpl->Reset();
    m_pImpl->m_bCreated = false;
}

int CAsyncSocket::GetLastError()
{
    return g_nLastError;
}
