// TLS over Schannel for the Windows socket layer. The only file that calls Schannel and the
// CryptoAPI's certificate chain functions.
#include "kit/sys/win32/TlsSchannel.h"

#include <winsock.h>

#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD REQUEST_FLAGS = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}

// Waits until the socket can be read (or written); false when the time ran out.
bool WaitFor(SOCKET s, bool bWrite, Clock::time_point deadline)
{
    const int nWait = MillisecondsLeft(deadline);
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval wait{nWait / 1000, (nWait % 1000) * 1000};
    return select(0, bWrite ? nullptr : &ready, bWrite ? &ready : nullptr, &failed, &wait) > 0;
}

// Sends all of the bytes, waiting for room until deadline; 0 or the Windows Sockets error.
int SendAll(SOCKET s, const char* pData, std::size_t nLength, Clock::time_point deadline)
{
    while (nLength > 0) {
        const int nSent = send(s, pData, static_cast<int>(std::min<std::size_t>(nLength, 1 << 20)), 0);
        if (nSent == SOCKET_ERROR) {
            const int nError = WSAGetLastError();
            if (nError != WSAEWOULDBLOCK)
                return nError;
            if (!WaitFor(s, true, deadline))
                return WSAETIMEDOUT;
            continue;
        }
        pData += nSent;
        nLength -= static_cast<std::size_t>(nSent);
    }
    return 0;
}

std::string Hex(unsigned long nCode)
{
    char szText[16];
    std::snprintf(szText, sizeof szText, "0x%08lX", nCode);
    return szText;
}

// The platform's names of the codes a user may meet, for the detail of a failure.
std::string StatusText(unsigned long nCode)
{
    struct {
        unsigned long nCode;
        const char* pszName;
    } static const names[] = {
        {static_cast<unsigned long>(CERT_E_EXPIRED), "CERT_E_EXPIRED"},
        {static_cast<unsigned long>(CERT_E_VALIDITYPERIODNESTING), "CERT_E_VALIDITYPERIODNESTING"},
        {static_cast<unsigned long>(CERT_E_CN_NO_MATCH), "CERT_E_CN_NO_MATCH"},
        {static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT), "CERT_E_UNTRUSTEDROOT"},
        {static_cast<unsigned long>(CERT_E_UNTRUSTEDCA), "CERT_E_UNTRUSTEDCA"},
        {static_cast<unsigned long>(CERT_E_CHAINING), "CERT_E_CHAINING"},
        {static_cast<unsigned long>(CERT_E_WRONG_USAGE), "CERT_E_WRONG_USAGE"},
        {static_cast<unsigned long>(CERT_E_REVOKED), "CERT_E_REVOKED"},
        {static_cast<unsigned long>(CERT_E_ROLE), "CERT_E_ROLE"},
        {static_cast<unsigned long>(TRUST_E_CERT_SIGNATURE), "TRUST_E_CERT_SIGNATURE"},
        {static_cast<unsigned long>(TRUST_E_BASIC_CONSTRAINTS), "TRUST_E_BASIC_CONSTRAINTS"},
        {static_cast<unsigned long>(SEC_E_ALGORITHM_MISMATCH), "SEC_E_ALGORITHM_MISMATCH"},
        {static_cast<unsigned long>(SEC_E_ILLEGAL_MESSAGE), "SEC_E_ILLEGAL_MESSAGE"},
        {static_cast<unsigned long>(SEC_E_INTERNAL_ERROR), "SEC_E_INTERNAL_ERROR"},
        {static_cast<unsigned long>(SEC_E_UNSUPPORTED_FUNCTION), "SEC_E_UNSUPPORTED_FUNCTION"},
        {static_cast<unsigned long>(SEC_E_SECPKG_NOT_FOUND), "SEC_E_SECPKG_NOT_FOUND"},
        {static_cast<unsigned long>(SEC_E_NO_CREDENTIALS), "SEC_E_NO_CREDENTIALS"},
        {static_cast<unsigned long>(SEC_E_DECRYPT_FAILURE), "SEC_E_DECRYPT_FAILURE"},
        {static_cast<unsigned long>(SEC_E_MESSAGE_ALTERED), "SEC_E_MESSAGE_ALTERED"},
        {static_cast<unsigned long>(SEC_E_UNTRUSTED_ROOT), "SEC_E_UNTRUSTED_ROOT"},
        {static_cast<unsigned long>(SEC_E_CERT_EXPIRED), "SEC_E_CERT_EXPIRED"},
        {static_cast<unsigned long>(SEC_E_WRONG_PRINCIPAL), "SEC_E_WRONG_PRINCIPAL"},
    };
    for (const auto& name : names)
        if (name.nCode == nCode)
            return name.pszName;
    return Hex(nCode);
}

ETlsFailure FailureOfPolicyError(unsigned long nError)
{
    switch (static_cast<HRESULT>(nError)) {
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
        return ETlsFailure::Expired;
    case CERT_E_CN_NO_MATCH:
        return ETlsFailure::WrongHost;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_UNTRUSTEDCA:
    case CERT_E_CHAINING:
        return ETlsFailure::UnknownIssuer;
    default:
        return ETlsFailure::BadCertificate;
    }
}

// A handshake status that already speaks of the certificate (in case the platform checked
// it itself), else a handshake failure.
ETlsFailure FailureOfHandshakeStatus(SECURITY_STATUS nStatus)
{
    switch (nStatus) {
    case SEC_E_CERT_EXPIRED: return ETlsFailure::Expired;
    case SEC_E_WRONG_PRINCIPAL: return ETlsFailure::WrongHost;
    case SEC_E_UNTRUSTED_ROOT: return ETlsFailure::UnknownIssuer;
    case SEC_E_CERT_UNKNOWN: return ETlsFailure::BadCertificate;
    default: return ETlsFailure::Handshake;
    }
}

std::wstring Widen(const std::string& strText)
{
    if (strText.empty())
        return {};
    const int nLength = MultiByteToWideChar(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()), nullptr, 0);
    std::wstring strWide(static_cast<std::size_t>(nLength > 0 ? nLength : 0), L'\0');
    if (nLength > 0)
        MultiByteToWideChar(CP_UTF8, 0, strText.data(), static_cast<int>(strText.size()), strWide.data(), nLength);
    return strWide;
}

// The certificates of a PEM file (one or more "BEGIN CERTIFICATE" blocks); empty with
// strError set when the file cannot be read or holds none.
std::vector<PCCERT_CONTEXT> LoadCaFile(const std::string& strPath, std::string& strError)
{
    std::vector<PCCERT_CONTEXT> certificates;
    std::ifstream file(strPath, std::ios::binary);
    if (!file) {
        strError = strPath + ": cannot be read";
        return certificates;
    }
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    static const std::string strBegin = "-----BEGIN CERTIFICATE-----";
    static const std::string strEnd = "-----END CERTIFICATE-----";
    std::size_t nPos = 0;
    while ((nPos = strText.find(strBegin, nPos)) != std::string::npos) {
        const std::size_t nEnd = strText.find(strEnd, nPos);
        if (nEnd == std::string::npos)
            break;
        const std::string strBlock = strText.substr(nPos, nEnd + strEnd.size() - nPos);
        nPos = nEnd + strEnd.size();
        DWORD nBytes = 0;
        if (!CryptStringToBinaryA(strBlock.data(), static_cast<DWORD>(strBlock.size()), CRYPT_STRING_BASE64HEADER,
                                  nullptr, &nBytes, nullptr, nullptr)) {
            strError = strPath + ": a certificate that is not Base64";
            break;
        }
        std::vector<BYTE> der(nBytes);
        CryptStringToBinaryA(strBlock.data(), static_cast<DWORD>(strBlock.size()), CRYPT_STRING_BASE64HEADER,
                             der.data(), &nBytes, nullptr, nullptr);
        const PCCERT_CONTEXT pCertificate =
            CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(), nBytes);
        if (pCertificate == nullptr) {
            strError = strPath + ": not a certificate (" + Hex(GetLastError()) + ")";
            break;
        }
        certificates.push_back(pCertificate);
    }
    if (strError.empty() && certificates.empty())
        strError = strPath + ": no PEM certificate in it";
    if (!strError.empty()) {
        for (const PCCERT_CONTEXT pCertificate : certificates)
            CertFreeCertificateContext(pCertificate);
        certificates.clear();
    }
    return certificates;
}

bool SameCertificate(PCCERT_CONTEXT pFirst, PCCERT_CONTEXT pSecond)
{
    return pFirst->cbCertEncoded == pSecond->cbCertEncoded &&
           std::memcmp(pFirst->pbCertEncoded, pSecond->pbCertEncoded, pFirst->cbCertEncoded) == 0;
}

// Owners of the CryptoAPI handles a check uses, freed on every way out.
struct CCertificateOwner {
    PCCERT_CONTEXT m_p = nullptr;
    ~CCertificateOwner()
    {
        if (m_p != nullptr)
            CertFreeCertificateContext(m_p);
    }
};

struct CStoreOwner {
    HCERTSTORE m_h = nullptr;
    ~CStoreOwner()
    {
        if (m_h != nullptr)
            CertCloseStore(m_h, 0);
    }
};

struct CChainOwner {
    PCCERT_CHAIN_CONTEXT m_p = nullptr;
    ~CChainOwner()
    {
        if (m_p != nullptr)
            CertFreeCertificateChain(m_p);
    }
};

// The SSL policy's verdict on the chain for the server name: 0 or the policy's error.
unsigned long VerifySslPolicy(PCCERT_CHAIN_CONTEXT pChain, std::wstring& strServer, DWORD nPolicyFlags)
{
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
    extra.cbSize = sizeof extra;
    extra.dwAuthType = AUTHTYPE_SERVER;
    extra.pwszServerName = strServer.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = nPolicyFlags;
    policy.pvExtraPolicyPara = &extra;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, pChain, &policy, &status))
        return static_cast<unsigned long>(GetLastError() != 0 ? GetLastError() : static_cast<DWORD>(CERT_E_CHAINING));
    return status.dwError;
}

} // namespace

struct CSchannelSession::Impl {
    SOCKET m_socket = INVALID_SOCKET;
    CredHandle m_credentials{};
    CtxtHandle m_context{};
    bool m_bCredentials = false;
    bool m_bContext = false;
    SecPkgContext_StreamSizes m_sizes{};
    std::vector<char> m_encrypted; // received, not yet decrypted
    std::vector<char> m_plain;     // decrypted, not yet handed out
    std::size_t m_nPlainStart = 0;
    bool m_bClosed = false;        // the peer ended TLS (close_notify)
    std::wstring m_strHost;

    ~Impl()
    {
        // NOTE: no close_notify is sent: deleting a socket sends nothing, as without TLS.
        if (m_bContext)
            DeleteSecurityContext(&m_context);
        if (m_bCredentials)
            FreeCredentialsHandle(&m_credentials);
    }

    CTlsResult AcquireCredentials();
    CTlsResult RunHandshake(Clock::time_point deadline);
    CTlsResult CheckCertificate(const CTlsOptions& options);
    // Feeds one call of the handshake with what m_encrypted holds; sends its output.
    SECURITY_STATUS Step(bool bFirst, int& nSendError, Clock::time_point deadline);
    int ReceiveMore(int& nError);
};

CTlsResult CSchannelSession::Impl::AcquireCredentials()
{
    // The certificate is checked below against the trust store, the extra CA and the name,
    // not by Schannel, so the same rules hold on every Windows version. Schannel has no TLS
    // compression to turn off.
    SCHANNEL_CRED credentials{};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    credentials.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
    TimeStamp expiry{};
    SECURITY_STATUS nStatus = AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W),
                                                        SECPKG_CRED_OUTBOUND, nullptr, &credentials, nullptr,
                                                        nullptr, &m_credentials, &expiry);
    if (nStatus != SEC_E_OK) {
        // Windows before 11 knows no TLS 1.3 through these credentials: TLS 1.2 alone.
        credentials.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
        nStatus = AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                            nullptr, &credentials, nullptr, nullptr, &m_credentials, &expiry);
    }
    if (nStatus != SEC_E_OK)
        return {ETlsFailure::Unavailable, "Schannel: " + StatusText(static_cast<unsigned long>(nStatus))};
    m_bCredentials = true;
    return {};
}

SECURITY_STATUS CSchannelSession::Impl::Step(bool bFirst, int& nSendError, Clock::time_point deadline)
{
    SecBuffer input[2] = {{static_cast<unsigned long>(m_encrypted.size()), SECBUFFER_TOKEN, m_encrypted.data()},
                          {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inputDesc{SECBUFFER_VERSION, 2, input};
    SecBuffer output[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc outputDesc{SECBUFFER_VERSION, 1, output};
    unsigned long nAttributes = 0;
    TimeStamp expiry{};
    const SECURITY_STATUS nStatus =
        InitializeSecurityContextW(&m_credentials, bFirst ? nullptr : &m_context,
                                   m_strHost.empty() ? nullptr : m_strHost.data(), REQUEST_FLAGS, 0, 0,
                                   bFirst ? nullptr : &inputDesc, 0, bFirst ? &m_context : nullptr, &outputDesc,
                                   &nAttributes, &expiry);
    if (bFirst && (nStatus == SEC_E_OK || nStatus == SEC_I_CONTINUE_NEEDED))
        m_bContext = true;
    if (output[0].pvBuffer != nullptr) {
        if (output[0].cbBuffer > 0 && (nStatus == SEC_E_OK || nStatus == SEC_I_CONTINUE_NEEDED || FAILED(nStatus)))
            nSendError = SendAll(m_socket, static_cast<const char*>(output[0].pvBuffer), output[0].cbBuffer, deadline);
        FreeContextBuffer(output[0].pvBuffer);
    }
    if (nStatus == SEC_E_INCOMPLETE_MESSAGE)
        return nStatus; // m_encrypted is kept whole and grows
    if (!bFirst) {
        // What the call did not read (the next message, or the first application data) stays.
        if (input[1].BufferType == SECBUFFER_EXTRA && input[1].cbBuffer > 0 && input[1].cbBuffer <= m_encrypted.size())
            m_encrypted.erase(m_encrypted.begin(), m_encrypted.end() - input[1].cbBuffer);
        else
            m_encrypted.clear();
    }
    return nStatus;
}

int CSchannelSession::Impl::ReceiveMore(int& nError)
{
    char buffer[16384];
    const int nReceived = recv(m_socket, buffer, sizeof buffer, 0);
    if (nReceived == SOCKET_ERROR) {
        nError = WSAGetLastError();
        return -1;
    }
    m_encrypted.insert(m_encrypted.end(), buffer, buffer + nReceived);
    return nReceived;
}

CTlsResult CSchannelSession::Impl::RunHandshake(Clock::time_point deadline)
{
    int nSendError = 0;
    SECURITY_STATUS nStatus = Step(true, nSendError, deadline);
    for (;;) {
        if (nSendError != 0) {
            if (nSendError == WSAETIMEDOUT)
                return {ETlsFailure::TimedOut, {}};
            return {ETlsFailure::Handshake, "the connection failed during the handshake (" + std::to_string(nSendError) + ")"};
        }
        if (nStatus == SEC_E_OK)
            return {};
        if (nStatus == SEC_I_INCOMPLETE_CREDENTIALS) {
            // The server asks for a client certificate: go on without one.
            nStatus = Step(false, nSendError, deadline);
            continue;
        }
        if (nStatus != SEC_I_CONTINUE_NEEDED && nStatus != SEC_E_INCOMPLETE_MESSAGE)
            return {FailureOfHandshakeStatus(nStatus), "Schannel: " + StatusText(static_cast<unsigned long>(nStatus))};
        if (nStatus == SEC_E_INCOMPLETE_MESSAGE || m_encrypted.empty()) {
            int nError = 0;
            const int nReceived = ReceiveMore(nError);
            if (nReceived == 0)
                return {ETlsFailure::Handshake, "the server closed the connection during the handshake"};
            if (nReceived < 0) {
                if (nError != WSAEWOULDBLOCK)
                    return {ETlsFailure::Handshake,
                            "the connection failed during the handshake (" + std::to_string(nError) + ")"};
                if (!WaitFor(m_socket, false, deadline))
                    return {ETlsFailure::TimedOut, {}};
                continue;
            }
            // A TLS record begins with its type (20 to 24). A server that answers in plain
            // text (a greeting) is refused at once: some Schannels would read its words as
            // the length of a record and wait for the rest until the time-out.
            const unsigned char nType = static_cast<unsigned char>(m_encrypted[0]);
            if (nType < 20 || nType > 24)
                return {ETlsFailure::Handshake, "the server does not speak TLS here"};
        }
        nStatus = Step(false, nSendError, deadline);
    }
}

CTlsResult CSchannelSession::Impl::CheckCertificate(const CTlsOptions& options)
{
    CCertificateOwner server;
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server.m_p) != SEC_E_OK ||
        server.m_p == nullptr)
        return {ETlsFailure::BadCertificate, "the server sent no certificate"};

    // The chain is built from the system's stores plus what the server sent and the extra CA.
    CStoreOwner extra, additional;
    std::vector<PCCERT_CONTEXT> authorities;
    struct CAuthoritiesOwner {
        std::vector<PCCERT_CONTEXT>& m_list;
        ~CAuthoritiesOwner()
        {
            for (const PCCERT_CONTEXT p : m_list)
                CertFreeCertificateContext(p);
        }
    } authoritiesOwner{authorities};
    additional.m_h = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (additional.m_h == nullptr)
        return {ETlsFailure::Unavailable, "no certificate store (" + Hex(GetLastError()) + ")"};
    if (server.m_p->hCertStore != nullptr)
        CertAddStoreToCollection(additional.m_h, server.m_p->hCertStore, 0, 0);
    if (!options.m_strCaFile.empty()) {
        std::string strError;
        authorities = LoadCaFile(options.m_strCaFile, strError);
        if (!strError.empty())
            return {ETlsFailure::CaFile, strError};
        extra.m_h = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
        if (extra.m_h == nullptr)
            return {ETlsFailure::Unavailable, "no certificate store (" + Hex(GetLastError()) + ")"};
        for (const PCCERT_CONTEXT pAuthority : authorities)
            CertAddCertificateContextToStore(extra.m_h, pAuthority, CERT_STORE_ADD_ALWAYS, nullptr);
        CertAddStoreToCollection(additional.m_h, extra.m_h, 0, 0);
    }

    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    CChainOwner chain;
    if (!CertGetCertificateChain(nullptr, server.m_p, nullptr, additional.m_h, &para, 0, nullptr, &chain.m_p))
        return {ETlsFailure::BadCertificate, "no certificate chain (" + Hex(GetLastError()) + ")"};

    unsigned long nError = VerifySslPolicy(chain.m_p, m_strHost, 0);
    if (nError == static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT) && !authorities.empty() && chain.m_p->cChain > 0) {
        // The system does not trust the root: accepted only when the root is the extra CA
        // itself; everything else (dates, name, usage, signatures) is still checked.
        const PCERT_SIMPLE_CHAIN pSimple = chain.m_p->rgpChain[0];
        const PCCERT_CONTEXT pRoot =
            pSimple->cElement > 0 ? pSimple->rgpElement[pSimple->cElement - 1]->pCertContext : nullptr;
        const bool bOurs = pRoot != nullptr && std::any_of(authorities.begin(), authorities.end(), [&](PCCERT_CONTEXT p) {
                               return SameCertificate(p, pRoot);
                           });
        if (bOurs)
            nError = VerifySslPolicy(chain.m_p, m_strHost, CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG);
    }
    if (nError != 0)
        return {FailureOfPolicyError(nError), StatusText(nError)};
    return {};
}

CSchannelSession::CSchannelSession() : m_pImpl(std::make_unique<Impl>()) {}

CSchannelSession::~CSchannelSession() = default;

CTlsResult CSchannelSession::Handshake(std::uintptr_t nSocket, const std::string& strHost,
                                       const CTlsOptions& options, Clock::time_point deadline)
{
    Impl& impl = *m_pImpl;
    impl.m_socket = static_cast<SOCKET>(nSocket);
    impl.m_strHost = Widen(strHost);
    if (!options.m_strCaFile.empty()) {
        // A CA file that cannot be used is reported before anything is sent.
        std::string strError;
        for (const PCCERT_CONTEXT p : LoadCaFile(options.m_strCaFile, strError))
            CertFreeCertificateContext(p);
        if (!strError.empty())
            return {ETlsFailure::CaFile, strError};
    }
    CTlsResult result = impl.AcquireCredentials();
    if (!result.Ok())
        return result;
    result = impl.RunHandshake(deadline);
    if (!result.Ok())
        return result;

    SecPkgContext_ConnectionInfo info{};
    if (QueryContextAttributesW(&impl.m_context, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK)
        return {ETlsFailure::Handshake, "Schannel does not say which protocol it chose"};
    if ((info.dwProtocol & (SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT)) == 0)
        return {ETlsFailure::Handshake, "the server spoke a protocol older than TLS 1.2 (" + Hex(info.dwProtocol) + ")"};
    result = impl.CheckCertificate(options);
    if (!result.Ok())
        return result;
    if (QueryContextAttributesW(&impl.m_context, SECPKG_ATTR_STREAM_SIZES, &impl.m_sizes) != SEC_E_OK)
        return {ETlsFailure::Handshake, "Schannel does not give its record sizes"};
    return result;
}

int CSchannelSession::Receive(void* pBuffer, int nLength, int& nError)
{
    Impl& impl = *m_pImpl;
    for (;;) {
        if (impl.m_nPlainStart < impl.m_plain.size()) {
            const std::size_t nCopy =
                std::min<std::size_t>(static_cast<std::size_t>(nLength), impl.m_plain.size() - impl.m_nPlainStart);
            std::memcpy(pBuffer, impl.m_plain.data() + impl.m_nPlainStart, nCopy);
            impl.m_nPlainStart += nCopy;
            if (impl.m_nPlainStart == impl.m_plain.size()) {
                impl.m_plain.clear();
                impl.m_nPlainStart = 0;
            }
            return static_cast<int>(nCopy);
        }
        if (impl.m_bClosed)
            return 0;
        SECURITY_STATUS nStatus = SEC_E_INCOMPLETE_MESSAGE;
        if (!impl.m_encrypted.empty()) {
            SecBuffer buffers[4] = {
                {static_cast<unsigned long>(impl.m_encrypted.size()), SECBUFFER_DATA, impl.m_encrypted.data()},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
            nStatus = DecryptMessage(&impl.m_context, &desc, 0, nullptr);
            if (nStatus == SEC_E_OK || nStatus == SEC_I_RENEGOTIATE || nStatus == SEC_I_CONTEXT_EXPIRED) {
                // The buffers point into m_encrypted: take the data out before it moves.
                std::vector<char> extra;
                for (const SecBuffer& buffer : buffers) {
                    if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0)
                        impl.m_plain.insert(impl.m_plain.end(), static_cast<char*>(buffer.pvBuffer),
                                            static_cast<char*>(buffer.pvBuffer) + buffer.cbBuffer);
                    else if (buffer.BufferType == SECBUFFER_EXTRA && buffer.cbBuffer > 0)
                        extra.assign(static_cast<char*>(buffer.pvBuffer),
                                     static_cast<char*>(buffer.pvBuffer) + buffer.cbBuffer);
                }
                impl.m_encrypted = std::move(extra);
            }
            if (nStatus == SEC_I_CONTEXT_EXPIRED) {
                impl.m_bClosed = true; // close_notify: the server closed the connection
                continue;
            }
            if (nStatus == SEC_I_RENEGOTIATE) {
                // TLS 1.3 sends handshake messages after the handshake (tickets, key updates):
                // the handshake call takes them and may answer.
                int nSendError = 0;
                const SECURITY_STATUS nHandshake =
                    impl.Step(false, nSendError, Clock::now() + std::chrono::seconds(10));
                if (nSendError != 0 || (nHandshake != SEC_E_OK && nHandshake != SEC_I_CONTINUE_NEEDED &&
                                        nHandshake != SEC_E_INCOMPLETE_MESSAGE)) {
                    nError = nSendError != 0 ? nSendError : WSAECONNRESET;
                    return -1;
                }
                continue;
            }
            if (nStatus == SEC_E_OK)
                continue;
            if (nStatus != SEC_E_INCOMPLETE_MESSAGE) {
                nError = WSAECONNRESET; // a record that does not decrypt: the stream is broken
                return -1;
            }
        }
        const int nReceived = impl.ReceiveMore(nError);
        if (nReceived == 0)
            return 0; // the connection ended without close_notify: closed all the same
        if (nReceived < 0)
            return -1;
    }
}

int CSchannelSession::Send(const void* pData, int nLength, int& nError)
{
    // Commands are short: a full send buffer is waited out briefly here, so a record never
    // goes half-written.
    Impl& impl = *m_pImpl;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const char* pNext = static_cast<const char*>(pData);
    int nLeft = nLength;
    std::vector<char> record;
    while (nLeft > 0) {
        const unsigned long nChunk = std::min<unsigned long>(static_cast<unsigned long>(nLeft), impl.m_sizes.cbMaximumMessage);
        record.assign(impl.m_sizes.cbHeader + nChunk + impl.m_sizes.cbTrailer, 0);
        std::memcpy(record.data() + impl.m_sizes.cbHeader, pNext, nChunk);
        SecBuffer buffers[4] = {{impl.m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                                {nChunk, SECBUFFER_DATA, record.data() + impl.m_sizes.cbHeader},
                                {impl.m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + impl.m_sizes.cbHeader + nChunk},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&impl.m_context, 0, &desc, 0) != SEC_E_OK) {
            // Encrypted in place as a rule; here the plain bytes (a login's line) are still there.
            SecureZeroMemory(record.data(), record.size());
            nError = WSAECONNABORTED;
            return -1;
        }
        const std::size_t nRecord = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
        const int nSendError = SendAll(impl.m_socket, record.data(), nRecord, deadline);
        if (nSendError != 0) {
            nError = nSendError;
            return -1;
        }
        pNext += nChunk;
        nLeft -= static_cast<int>(nChunk);
    }
    return nLength;
}

bool CSchannelSession::HasPending() const
{
    const Impl& impl = *m_pImpl;
    if (impl.m_nPlainStart < impl.m_plain.size() || impl.m_bClosed)
        return true;
    // A whole record (5-byte header with its length) waiting to be decrypted.
    if (impl.m_encrypted.size() < 5)
        return false;
    const std::size_t nRecord =
        5 + (static_cast<unsigned char>(impl.m_encrypted[3]) << 8 | static_cast<unsigned char>(impl.m_encrypted[4]));
    return impl.m_encrypted.size() >= nRecord;
}
