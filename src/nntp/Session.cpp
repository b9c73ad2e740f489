#include "nntp/Session.h"

#include <algorithm>
#include <cstring>

#include "nntp/NntpText.h"

namespace {

constexpr const char* CAPABILITIES = "CAPABILITIES";
constexpr const char* MODE_READER = "MODE READER";

void Fail(CConnectResult& result, EConnectFailure eFailure, std::string strFailure)
{
    result.m_eFailure = eFailure;
    result.m_strFailure = std::move(strFailure);
}

} // namespace

std::string DescribeLogin(ELoginResult eResult, const std::string& strReply)
{
    switch (eResult) {
    case ELoginResult::Done: return "logged in";
    case ELoginResult::NoUser: return "the server wants a login, and no user name is set";
    case ELoginResult::NeedsTls:
        return "login refused: the password would go over plain text (use TLS or STARTTLS)";
    case ELoginResult::NoPassword: return "login cancelled: no password given";
    case ELoginResult::Refused: return "login refused by the server: " + strReply;
    case ELoginResult::Failed: return "login failed: the server did not answer";
    }
    return "login failed";
}

void CSession::SetSecurity(ESecurity eSecurity, CTlsOptions options)
{
    m_eSecurity = eSecurity;
    m_tlsOptions = std::move(options);
}

void CSession::SetLogin(std::string strUser, CPasswordSupplier fnPassword, bool bAllowPlainText, ELoginTime eTime)
{
    m_strUser = std::move(strUser);
    m_fnPassword = std::move(fnPassword);
    m_bAllowPlainLogin = bAllowPlainText;
    m_eLoginTime = eTime;
}

CConnectResult CSession::Connect(const std::string& strServer, int nPort, int nTimeout)
{
    CConnectResult result;
    const COpenResult open = m_connection.Open(strServer, nPort);
    result.m_bConnected = open.m_bConnected ? TRUE : FALSE;
    if (open.m_bConnected)
        result.m_nLastError = open.m_nError;
    m_bQuitSent = false;
    m_bGreeted = false;
    m_capabilities = CCapabilities();
    m_strLoginReply.clear();

    if (!open.m_bConnected && open.m_nError != WSAEWOULDBLOCK) {
        result.m_nGreetingError = open.m_nError;
        if (open.m_nError >= WSAHOST_NOT_FOUND && open.m_nError <= WSANO_DATA)
            Fail(result, EConnectFailure::HostNotFound, "host not found");
        return result;
    }
    if (m_eSecurity == ESecurity::Tls && !SwitchToTls(strServer, nTimeout, result))
        return result;

    m_bGreeted = m_connection.FillBuffer(nTimeout);
    if (m_bGreeted) {
        result.m_bGreeting = true;
        // Up to the first zero byte, and no more than the program has always shown.
        const std::string_view received = m_connection.Received();
        const std::string_view shown = received.substr(0, GREETING_LIMIT);
        result.m_strGreeting.assign(shown.substr(0, std::min(shown.find('\0'), shown.size())));
    } else {
        result.m_nGreetingError = CAsyncSocket::GetLastError();
    }
    // Only a server that welcomed us (200, 201) is asked anything before MODE READER.
    std::string strGreeting;
    const bool bWelcomed = m_bGreeted && m_connection.Received()[0] == '2' && m_connection.ReadStatusLine(strGreeting);
    // Without STARTTLS, MODE READER follows CAPABILITIES in the same write (a command that
    // changes the mode may end a pipeline): one round trip for both.
    const bool bModeReaderSent = bWelcomed && m_eSecurity != ESecurity::StartTls;
    if (bWelcomed)
        AskCapabilities(bModeReaderSent);
    if (m_eSecurity == ESecurity::StartTls) {
        if (!StartTls(bWelcomed, result) || !SwitchToTls(strServer, nTimeout, result))
            return result;
        AskCapabilities(); // what a server offers may change under TLS (RFC 4642)
    }
    if (!bModeReaderSent)
        m_connection.SendCommand(MODE_READER);
    bool bModeReplyRead = false;
    if (m_capabilities.m_bModeReader && !m_capabilities.m_bReader) {
        // A mode-switching server offers its reader commands only after MODE READER, and
        // what it said before no longer holds (RFC 3977 5.3).
        std::string strReply;
        m_capabilities = CCapabilities();
        bModeReplyRead = m_connection.ReadStatusLine(strReply);
        if (bModeReplyRead && strReply.rfind('2', 0) == 0)
            AskCapabilities();
    }
    if (bWelcomed && !m_strUser.empty() && m_eLoginTime == ELoginTime::AtConnect && !m_connection.IsClosed()) {
        // AUTHINFO must not be pipelined: first MODE READER's reply.
        std::string strReply;
        if (!bModeReplyRead)
            m_connection.ReadStatusLine(strReply);
        const ELoginResult eLogin = Login();
        result.m_eLogin = eLogin;
        if (eLogin != ELoginResult::Done)
            Fail(result, EConnectFailure::Login, DescribeLogin(eLogin, m_strLoginReply));
    }
    return result;
}

bool CSession::StartTls(bool bWelcomed, CConnectResult& result)
{
    // Never a word more in plain text than the greeting and the capabilities.
    std::string strReply;
    if (bWelcomed && m_connection.SendCommand("STARTTLS") && m_connection.ReadStatusLine(strReply) &&
        strReply.rfind("382", 0) == 0)
        return true;
    Fail(result, EConnectFailure::NoStartTls,
         strReply.empty() ? "no STARTTLS: the server did not answer" : "the server refused STARTTLS: " + strReply);
    m_connection.Close();
    return false;
}

bool CSession::SwitchToTls(const std::string& strServer, int nTimeout, CConnectResult& result)
{
    // What was learnt in plain text no longer holds once the protection changes (RFC 4642).
    m_capabilities = CCapabilities();
    const CTlsSwitch tls = m_connection.SwitchToTls(strServer, m_tlsOptions, nTimeout);
    if (tls.Ok())
        return true;
    result.m_nGreetingError = tls.m_nError;
    result.m_eTlsFailure = tls.m_eTls;
    Fail(result, EConnectFailure::Tls, tls.m_strFailure);
    return false;
}

bool CSession::AskCapabilities(bool bThenModeReader)
{
    m_capabilities = CCapabilities();
    std::string strLine;
    const bool bSent = bThenModeReader ? m_connection.SendCommands({CAPABILITIES, MODE_READER})
                                       : m_connection.SendCommand(CAPABILITIES);
    if (!bSent || !m_connection.ReadStatusLine(strLine))
        return false;
    if (strLine.compare(0, 3, "101") != 0 || (strLine.size() > 3 && !IsSpace(strLine[3]))) {
        m_capabilities.m_strRefusal = strLine; // an older server (500 What?): nothing known
        return true;
    }
    m_connection.StartListing();
    CCapabilities capabilities;
    bool bEnd = false;
    while (m_connection.ReadListLine(strLine, bEnd) && !bEnd)
        capabilities.AddLine(strLine);
    if (!bEnd)
        return false; // cut short: half a listing says nothing for sure
    capabilities.m_bKnown = true;
    m_capabilities = std::move(capabilities);
    return true;
}

ELoginResult CSession::Login()
{
    static constexpr std::string_view PASS = "AUTHINFO PASS ";
    m_strLoginReply.clear();
    if (m_strUser.empty())
        return ELoginResult::NoUser;
    if (!m_connection.IsTls() && !m_bAllowPlainLogin)
        return ELoginResult::NeedsTls;
    // A user name is one argument: spaces or line breaks would change the command.
    if (!IsSendableText(m_strUser) || std::any_of(m_strUser.begin(), m_strUser.end(), IsSpace))
        return ELoginResult::NoUser;
    std::optional<CSecret> password = m_fnPassword ? m_fnPassword(m_strUser) : std::nullopt;
    if (!password || !IsSendableText(password->View()))
        return ELoginResult::NoPassword;
    if (!m_connection.SendCommand("AUTHINFO USER " + m_strUser) || !m_connection.ReadStatusLine(m_strLoginReply))
        return ELoginResult::Failed;
    if (m_strLoginReply.rfind("381", 0) == 0) {
        // The one copy of the password that goes out: the whole line in one block, sent from
        // there and wiped with it.
        CSecret line;
        line.Reserve(PASS.size() + password->Size() + 2);
        line.Append(PASS);
        line.Append(password->View());
        line.Append("\r\n");
        password.reset();
        if (!m_connection.SendLine(line.View()) || !m_connection.ReadStatusLine(m_strLoginReply))
            return ELoginResult::Failed;
    }
    if (m_strLoginReply.rfind("281", 0) != 0)
        return ELoginResult::Refused;
    AskCapabilities(); // a server may offer more once it knows who asks (RFC 4643)
    return ELoginResult::Done;
}

void CSession::SendQuit()
{
    if (m_connection.IsClosed() || m_bQuitSent)
        return;
    // Replies still owed come first, unless where they end is unknown (that would cost a
    // whole read time-out).
    if (m_connection.OwedRepliesKnown())
        m_connection.Drain();
    m_bQuitSent = m_connection.SendCommand("QUIT");
}

void CSession::Quit(int nReplyWait)
{
    SendQuit();
    if (!m_bQuitSent || m_connection.IsClosed() || m_connection.OwedReplies() == 0)
        return; // not sent, or its reply already taken
    // QUIT's own reply is waited for only briefly.
    const int nReadTimeout = m_connection.GetReadTimeout();
    m_connection.SetReadTimeout(std::max(0, std::min(nReplyWait, nReadTimeout)));
    std::string strReply;
    m_connection.ReadStatusLine(strReply);
    m_connection.SetReadTimeout(nReadTimeout);
}
