// The Windows sibling behind the kit's TLS session (kit/sys/TlsSession.h), over Schannel, the
// platform's own TLS. The only file that calls Schannel (its certificate checks are in
// win32/SchannelCertificate.cpp); no Schannel type leaves it.
#include "kit/sys/win32/SocketWait.h" // first: <winsock2.h> before <windows.h>

#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/sys/TlsSession.h"
#include "kit/sys/win32/SchannelCertificate.h"

namespace {

using Clock = TlsClock;

constexpr DWORD REQUEST_FLAGS = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

// Waits until the socket can be read (or written); false when the time ran out.
bool WaitFor(SOCKET s, bool bWrite, Clock::time_point deadline)
{
    return WaitOnSocket(s, !bWrite, bWrite, MillisecondsLeft(deadline)) > 0;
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

class CSchannelSession final : public CTlsSession {
public:
    CSchannelSession() = default;
    CSchannelSession(const CSchannelSession&) = delete;
    CSchannelSession& operator=(const CSchannelSession&) = delete;
    ~CSchannelSession() override
    {
        // NOTE: no close_notify is sent: deleting a socket sends nothing, as without TLS.
        if (m_bContext)
            DeleteSecurityContext(&m_context);
        if (m_bCredentials)
            FreeCredentialsHandle(&m_credentials);
    }

    CTlsResult Handshake(std::uintptr_t nSocket, const std::string& strHost, const CTlsOptions& options,
                         Clock::time_point deadline) override;
    int Receive(void* pBuffer, int nLength, int& nError) override;
    int Send(const void* pData, int nLength, int& nError) override;
    bool HasPending() const override;

private:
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

    CTlsResult AcquireCredentials();
    CTlsResult RunHandshake(Clock::time_point deadline);
    CTlsResult CheckCertificate(const CTlsOptions& options);
    // Feeds one call of the handshake with what m_encrypted holds; sends its output.
    SECURITY_STATUS Step(bool bFirst, int& nSendError, Clock::time_point deadline);
    int ReceiveMore(int& nError);
};

} // namespace

std::unique_ptr<CTlsSession> NewTlsSession()
{
    return std::make_unique<CSchannelSession>();
}

CTlsResult CSchannelSession::AcquireCredentials()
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

SECURITY_STATUS CSchannelSession::Step(bool bFirst, int& nSendError, Clock::time_point deadline)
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

int CSchannelSession::ReceiveMore(int& nError)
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

CTlsResult CSchannelSession::RunHandshake(Clock::time_point deadline)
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

CTlsResult CSchannelSession::CheckCertificate(const CTlsOptions& options)
{
    PCCERT_CONTEXT pServer = nullptr;
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &pServer) != SEC_E_OK ||
        pServer == nullptr)
        return {ETlsFailure::BadCertificate, "the server sent no certificate"};
    const CTlsResult result = CheckServerCertificate(pServer, m_strHost, options);
    CertFreeCertificateContext(pServer);
    return result;
}

CTlsResult CSchannelSession::Handshake(std::uintptr_t nSocket, const std::string& strHost,
                                       const CTlsOptions& options, Clock::time_point deadline)
{
    m_socket = static_cast<SOCKET>(nSocket);
    m_strHost = Widen(strHost);
    if (!options.m_strCaFile.empty()) {
        // A CA file that cannot be used is reported before anything is sent.
        const std::string strError = CaFileProblem(options.m_strCaFile);
        if (!strError.empty())
            return {ETlsFailure::CaFile, strError};
    }
    CTlsResult result = AcquireCredentials();
    if (!result.Ok())
        return result;
    result = RunHandshake(deadline);
    if (!result.Ok())
        return result;

    SecPkgContext_ConnectionInfo info{};
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK)
        return {ETlsFailure::Handshake, "Schannel does not say which protocol it chose"};
    if ((info.dwProtocol & (SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT)) == 0)
        return {ETlsFailure::Handshake, "the server spoke a protocol older than TLS 1.2 (" + HexCode(info.dwProtocol) + ")"};
    result = CheckCertificate(options);
    if (!result.Ok())
        return result;
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK)
        return {ETlsFailure::Handshake, "Schannel does not give its record sizes"};
    return result;
}

int CSchannelSession::Receive(void* pBuffer, int nLength, int& nError)
{
    for (;;) {
        if (m_nPlainStart < m_plain.size()) {
            const std::size_t nCopy =
                std::min<std::size_t>(static_cast<std::size_t>(nLength), m_plain.size() - m_nPlainStart);
            std::memcpy(pBuffer, m_plain.data() + m_nPlainStart, nCopy);
            m_nPlainStart += nCopy;
            if (m_nPlainStart == m_plain.size()) {
                m_plain.clear();
                m_nPlainStart = 0;
            }
            return static_cast<int>(nCopy);
        }
        if (m_bClosed)
            return 0;
        SECURITY_STATUS nStatus = SEC_E_INCOMPLETE_MESSAGE;
        if (!m_encrypted.empty()) {
            SecBuffer buffers[4] = {
                {static_cast<unsigned long>(m_encrypted.size()), SECBUFFER_DATA, m_encrypted.data()},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
            nStatus = DecryptMessage(&m_context, &desc, 0, nullptr);
            if (nStatus == SEC_E_OK || nStatus == SEC_I_RENEGOTIATE || nStatus == SEC_I_CONTEXT_EXPIRED) {
                // The buffers point into m_encrypted: take the data out before it moves.
                std::vector<char> extra;
                for (const SecBuffer& buffer : buffers) {
                    if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0)
                        m_plain.insert(m_plain.end(), static_cast<char*>(buffer.pvBuffer),
                                            static_cast<char*>(buffer.pvBuffer) + buffer.cbBuffer);
                    else if (buffer.BufferType == SECBUFFER_EXTRA && buffer.cbBuffer > 0)
                        extra.assign(static_cast<char*>(buffer.pvBuffer),
                                     static_cast<char*>(buffer.pvBuffer) + buffer.cbBuffer);
                }
                m_encrypted = std::move(extra);
            }
            if (nStatus == SEC_I_CONTEXT_EXPIRED) {
                m_bClosed = true; // close_notify: the server closed the connection
                continue;
            }
            if (nStatus == SEC_I_RENEGOTIATE) {
                // TLS 1.3 sends handshake messages after the handshake (tickets, key updates):
                // the handshake call takes them and may answer.
                int nSendError = 0;
                const SECURITY_STATUS nHandshake =
                    Step(false, nSendError, Clock::now() + std::chrono::seconds(10));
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
        const int nReceived = ReceiveMore(nError);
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
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const char* pNext = static_cast<const char*>(pData);
    int nLeft = nLength;
    std::vector<char> record;
    while (nLeft > 0) {
        const unsigned long nChunk = std::min<unsigned long>(static_cast<unsigned long>(nLeft), m_sizes.cbMaximumMessage);
        record.assign(m_sizes.cbHeader + nChunk + m_sizes.cbTrailer, 0);
        std::memcpy(record.data() + m_sizes.cbHeader, pNext, nChunk);
        SecBuffer buffers[4] = {{m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                                {nChunk, SECBUFFER_DATA, record.data() + m_sizes.cbHeader},
                                {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + m_sizes.cbHeader + nChunk},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&m_context, 0, &desc, 0) != SEC_E_OK) {
            // Encrypted in place as a rule; here the plain bytes (a login's line) are still there.
            SecureZeroMemory(record.data(), record.size());
            nError = WSAECONNABORTED;
            return -1;
        }
        const std::size_t nRecord = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
        const int nSendError = SendAll(m_socket, record.data(), nRecord, deadline);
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
    if (m_nPlainStart < m_plain.size() || m_bClosed)
        return true;
    // A whole record (5-byte header with its length) waiting to be decrypted.
    if (m_encrypted.size() < 5)
        return false;
    const std::size_t nRecord =
        5 + (static_cast<unsigned char>(m_encrypted[3]) << 8 | static_cast<unsigned char>(m_encrypted[4]));
    return m_encrypted.size() >= nRecord;
}
