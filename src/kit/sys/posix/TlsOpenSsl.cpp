// TLS over OpenSSL for the POSIX socket layer. The only file that calls OpenSSL.
#include "kit/sys/posix/TlsOpenSsl.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}

// Waits until the socket can go on with what the library asked for; false when time ran out.
bool WaitFor(int nSocket, int nSslError, Clock::time_point deadline)
{
    pollfd entry{nSocket, static_cast<short>(nSslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int nReady = poll(&entry, 1, MillisecondsLeft(deadline));
        if (nReady < 0 && errno == EINTR)
            continue;
        return nReady > 0;
    }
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

} // namespace

struct COpenSslSession::Impl {
    SSL_CTX* m_pContext = nullptr;
    SSL* m_pSsl = nullptr;
    int m_nSocket = -1;

    ~Impl()
    {
        // NOTE: no close_notify is sent: deleting a socket sends nothing, as without TLS.
        if (m_pSsl != nullptr)
            SSL_free(m_pSsl);
        if (m_pContext != nullptr)
            SSL_CTX_free(m_pContext);
    }
};

COpenSslSession::COpenSslSession() : m_pImpl(std::make_unique<Impl>()) {}

COpenSslSession::~COpenSslSession() = default;

CTlsResult COpenSslSession::Handshake(int nSocket, const std::string& strHost, const CTlsOptions& options,
                                      Clock::time_point deadline)
{
    CTlsResult result;
    ERR_clear_error();
    Impl& impl = *m_pImpl;
    impl.m_nSocket = nSocket;
    impl.m_pContext = SSL_CTX_new(TLS_client_method());
    if (impl.m_pContext == nullptr) {
        result = {ETlsFailure::Unavailable, LibraryErrors()};
        return result;
    }
    SSL_CTX_set_min_proto_version(impl.m_pContext, TLS1_2_VERSION);
    SSL_CTX_set_options(impl.m_pContext, SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_verify(impl.m_pContext, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(impl.m_pContext) != 1) {
        result = {ETlsFailure::Unavailable, LibraryErrors()};
        return result;
    }
    if (!options.m_strCaFile.empty() &&
        SSL_CTX_load_verify_locations(impl.m_pContext, options.m_strCaFile.c_str(), nullptr) != 1) {
        result = {ETlsFailure::CaFile, options.m_strCaFile + ": " + LibraryErrors()};
        return result;
    }
    impl.m_pSsl = SSL_new(impl.m_pContext);
    if (impl.m_pSsl == nullptr || SSL_set_fd(impl.m_pSsl, nSocket) != 1) {
        result = {ETlsFailure::Unavailable, LibraryErrors()};
        return result;
    }
    // The certificate must name what the user typed: an address as an address, else a name
    // (which also goes out as the server name indication).
    in6_addr address6{};
    in_addr address4{};
    X509_VERIFY_PARAM* pParam = SSL_get0_param(impl.m_pSsl);
    if (inet_pton(AF_INET, strHost.c_str(), &address4) == 1 || inet_pton(AF_INET6, strHost.c_str(), &address6) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(pParam, strHost.c_str());
    } else {
        X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(impl.m_pSsl, strHost.c_str()) != 1 ||
            SSL_set_tlsext_host_name(impl.m_pSsl, strHost.c_str()) != 1) {
            result = {ETlsFailure::BadCertificate, "cannot check the host name " + strHost};
            return result;
        }
    }

    for (;;) {
        const int nResult = SSL_connect(impl.m_pSsl);
        if (nResult == 1)
            return result;
        const int nError = SSL_get_error(impl.m_pSsl, nResult);
        if (nError == SSL_ERROR_WANT_READ || nError == SSL_ERROR_WANT_WRITE) {
            if (!WaitFor(nSocket, nError, deadline)) {
                result = {ETlsFailure::TimedOut, {}};
                return result;
            }
            continue;
        }
        const long nVerify = SSL_get_verify_result(impl.m_pSsl);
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

int COpenSslSession::Receive(void* pBuffer, int nLength, int& nErrno)
{
    ERR_clear_error();
    const int nResult = SSL_read(m_pImpl->m_pSsl, pBuffer, nLength);
    if (nResult > 0)
        return nResult;
    switch (SSL_get_error(m_pImpl->m_pSsl, nResult)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        nErrno = EWOULDBLOCK;
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0; // close_notify: the server closed the connection
    case SSL_ERROR_SYSCALL:
        if (errno == 0)
            return 0; // the connection ended without close_notify: closed all the same
        nErrno = errno;
        return -1;
    default:
        // NOTE: OpenSSL 3 reports an end without close_notify as a protocol error; to the
        // reader that is a closed connection, as on a plain socket.
        if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            return 0;
        nErrno = ECONNRESET;
        return -1;
    }
}

int COpenSslSession::Send(const void* pData, int nLength, int& nErrno)
{
    // Commands are short: a full send buffer or a key update is waited out briefly here, so a
    // command never goes half-written (OpenSSL wants the same bytes again after WANT_WRITE).
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        ERR_clear_error();
        const int nResult = SSL_write(m_pImpl->m_pSsl, pData, nLength);
        if (nResult > 0)
            return nResult;
        const int nError = SSL_get_error(m_pImpl->m_pSsl, nResult);
        if ((nError == SSL_ERROR_WANT_READ || nError == SSL_ERROR_WANT_WRITE) &&
            WaitFor(m_pImpl->m_nSocket, nError, deadline))
            continue;
        nErrno = nError == SSL_ERROR_SYSCALL && errno != 0 ? errno : (nError == SSL_ERROR_WANT_WRITE ? EWOULDBLOCK : EPIPE);
        return -1;
    }
}

bool COpenSslSession::HasPending() const
{
    return m_pImpl->m_pSsl != nullptr && SSL_pending(m_pImpl->m_pSsl) > 0;
}
