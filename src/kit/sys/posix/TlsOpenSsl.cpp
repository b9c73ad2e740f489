// The POSIX sibling behind the kit's TLS session (kit/sys/TlsSession.h), over OpenSSL. The
// only file that calls OpenSSL; no OpenSSL type leaves it.
#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <cerrno>

#include "kit/sys/AsyncSocket.h"
#include "kit/sys/TlsSession.h"
#include "kit/sys/WaitHook.h"
#include "kit/sys/posix/SocketError.h"

namespace {

using Clock = TlsClock;

// Waits until the socket can go on with what the library asked for; false when time ran out.
bool WaitFor(int nSocket, int nSslError, Clock::time_point deadline)
{
    pollfd entry{nSocket, static_cast<short>(nSslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    return WaitInSlices(MillisecondsLeft(deadline), [&entry](int nSlice) {
        for (;;) {
            const int nReady = poll(&entry, 1, nSlice);
            if (nReady < 0 && errno == EINTR)
                continue;
            return nReady;
        }
    }) > 0;
}

std::string LibraryErrors()
{
    std::string strErrors;
    while (const unsigned long nError = ERR_get_error()) {
        char szText[256];
        ERR_error_string_n(nError, szText, sizeof szText);
        if (!strErrors.empty())
            strErrors += "; ";
        strErrors += szText;
    }
    return strErrors;
}

ETlsFailure FailureOfVerifyResult(long nResult)
{
    switch (nResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return ETlsFailure::Expired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return ETlsFailure::WrongHost;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return ETlsFailure::UnknownIssuer;
    default:
        return ETlsFailure::BadCertificate;
    }
}

class COpenSslSession final : public CTlsSession {
public:
    COpenSslSession() = default;
    COpenSslSession(const COpenSslSession&) = delete;
    COpenSslSession& operator=(const COpenSslSession&) = delete;
    ~COpenSslSession() override
    {
        // NOTE: no close_notify is sent: deleting a socket sends nothing, as without TLS.
        if (m_pSsl != nullptr)
            SSL_free(m_pSsl);
        if (m_pContext != nullptr)
            SSL_CTX_free(m_pContext);
    }

    CTlsResult Handshake(std::uintptr_t nSocket, const std::string& strHost, const CTlsOptions& options,
                         Clock::time_point deadline) override;
    int Receive(void* pBuffer, int nLength, int& nError) override;
    int Send(const void* pData, int nLength, int& nError) override;
    bool HasPending() const override;

private:
    SSL_CTX* m_pContext = nullptr;
    SSL* m_pSsl = nullptr;
    int m_nSocket = -1;
};

} // namespace

std::unique_ptr<CTlsSession> NewTlsSession()
{
    return std::make_unique<COpenSslSession>();
}

CTlsResult COpenSslSession::Handshake(std::uintptr_t nHandle, const std::string& strHost, const CTlsOptions& options,
                                      Clock::time_point deadline)
{
    CTlsResult result;
    ERR_clear_error();
    const int nSocket = static_cast<int>(nHandle);
    m_nSocket = nSocket;
    m_pContext = SSL_CTX_new(TLS_client_method());
    if (m_pContext == nullptr) {
        result = {ETlsFailure::Unavailable, LibraryErrors()};
        return result;
    }
    SSL_CTX_set_min_proto_version(m_pContext, TLS1_2_VERSION);
    SSL_CTX_set_options(m_pContext, SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_verify(m_pContext, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(m_pContext) != 1) {
        result = {ETlsFailure::Unavailable, LibraryErrors()};
        return result;
    }
    if (!options.m_strCaFile.empty() &&
        SSL_CTX_load_verify_locations(m_pContext, options.m_strCaFile.c_str(), nullptr) != 1) {
        result = {ETlsFailure::CaFile, options.m_strCaFile + ": " + LibraryErrors()};
        return result;
    }
    m_pSsl = SSL_new(m_pContext);
    if (m_pSsl == nullptr || SSL_set_fd(m_pSsl, nSocket) != 1) {
        result = {ETlsFailure::Unavailable, LibraryErrors()};
        return result;
    }
    // The certificate must name what the user typed: an address as an address, else a name
    // (which also goes out as the server name indication).
    in6_addr address6{};
    in_addr address4{};
    X509_VERIFY_PARAM* pParam = SSL_get0_param(m_pSsl);
    if (inet_pton(AF_INET, strHost.c_str(), &address4) == 1 || inet_pton(AF_INET6, strHost.c_str(), &address6) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(pParam, strHost.c_str());
    } else {
        X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(m_pSsl, strHost.c_str()) != 1 ||
            SSL_set_tlsext_host_name(m_pSsl, strHost.c_str()) != 1) {
            result = {ETlsFailure::BadCertificate, "cannot check the host name " + strHost};
            return result;
        }
    }

    for (;;) {
        const int nResult = SSL_connect(m_pSsl);
        if (nResult == 1)
            return result;
        const int nError = SSL_get_error(m_pSsl, nResult);
        if (nError == SSL_ERROR_WANT_READ || nError == SSL_ERROR_WANT_WRITE) {
            if (!WaitFor(nSocket, nError, deadline)) {
                result = {ETlsFailure::TimedOut, {}};
                return result;
            }
            continue;
        }
        const long nVerify = SSL_get_verify_result(m_pSsl);
        if (nVerify != X509_V_OK) {
            result = {FailureOfVerifyResult(nVerify), X509_verify_cert_error_string(nVerify)};
            return result;
        }
        std::string strDetail = LibraryErrors();
        if (strDetail.empty())
            strDetail = "the server closed the connection during the handshake";
        result = {ETlsFailure::Handshake, strDetail};
        return result;
    }
}

int COpenSslSession::Receive(void* pBuffer, int nLength, int& nError)
{
    ERR_clear_error();
    const int nResult = SSL_read(m_pSsl, pBuffer, nLength);
    if (nResult > 0)
        return nResult;
    switch (SSL_get_error(m_pSsl, nResult)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        nError = WSAEWOULDBLOCK;
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0; // close_notify: the server closed the connection
    case SSL_ERROR_SYSCALL:
        if (errno == 0)
            return 0; // the connection ended without close_notify: closed all the same
        nError = MapErrno(errno);
        return -1;
    default:
        // NOTE: OpenSSL 3 reports an end without close_notify as a protocol error; to the
        // reader that is a closed connection, as on a plain socket.
        if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            return 0;
        nError = WSAECONNRESET;
        return -1;
    }
}

int COpenSslSession::Send(const void* pData, int nLength, int& nError)
{
    // Commands are short: a full send buffer or a key update is waited out briefly here, so a
    // command never goes half-written (OpenSSL wants the same bytes again after WANT_WRITE).
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        ERR_clear_error();
        const int nResult = SSL_write(m_pSsl, pData, nLength);
        if (nResult > 0)
            return nResult;
        const int nSslError = SSL_get_error(m_pSsl, nResult);
        if ((nSslError == SSL_ERROR_WANT_READ || nSslError == SSL_ERROR_WANT_WRITE) &&
            WaitFor(m_nSocket, nSslError, deadline))
            continue;
        nError = MapErrno(nSslError == SSL_ERROR_SYSCALL && errno != 0
                              ? errno
                              : (nSslError == SSL_ERROR_WANT_WRITE ? EWOULDBLOCK : EPIPE));
        return -1;
    }
}

bool COpenSslSession::HasPending() const
{
    return m_pSsl != nullptr && SSL_pending(m_pSsl) > 0;
}
