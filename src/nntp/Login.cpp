// The connection's protection and login: TLS settings, AUTHINFO USER/PASS, QUIT.
#include "nntp/Connection.h"

#include <algorithm>

#include "nntp/NntpText.h"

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

void CConnection::SetSecurity(ESecurity eSecurity, CTlsOptions options)
{
    m_eSecurity = eSecurity;
    m_tlsOptions = std::move(options);
}

void CConnection::SetLogin(std::string strUser, CPasswordSupplier fnPassword, bool bAllowPlainText,
                           ELoginTime eTime)
{
    m_strUser = std::move(strUser);
    m_fnPassword = std::move(fnPassword);
    m_bAllowPlainLogin = bAllowPlainText;
    m_eLoginTime = eTime;
}

ELoginResult CConnection::Login()
{
    static constexpr std::string_view PASS = "AUTHINFO PASS ";
    m_strLoginReply.clear();
    if (m_strUser.empty())
        return ELoginResult::NoUser;
    if (!IsTls() && !m_bAllowPlainLogin)
        return ELoginResult::NeedsTls;
    // A user name is one argument: spaces or line breaks would change the command.
    if (!IsSendableText(m_strUser) || std::any_of(m_strUser.begin(), m_strUser.end(), IsSpace))
        return ELoginResult::NoUser;
    std::optional<CSecret> password = m_fnPassword ? m_fnPassword(m_strUser) : std::nullopt;
    if (!password || !IsSendableText(password->View()))
        return ELoginResult::NoPassword;
    if (!SendCommand("AUTHINFO USER " + m_strUser) || !ReadStatusLine(m_strLoginReply))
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
        if (!SendLines(line.View(), 1) || !ReadStatusLine(m_strLoginReply))
            return ELoginResult::Failed;
    }
    if (m_strLoginReply.rfind("281", 0) != 0)
        return ELoginResult::Refused;
    AskCapabilities(); // a server may offer more once it knows who asks (RFC 4643)
    return ELoginResult::Done;
}

void CConnection::SendQuit()
{
    if (!m_pSocket || m_bClosed || m_bQuitSent)
        return;
    // Replies still owed come first, unless where they end is unknown (that would cost a
    // whole read time-out).
    if (!m_bUnsure)
        Drain();
    m_bQuitSent = SendCommand("QUIT");
}

void CConnection::Quit(int nReplyWait)
{
    SendQuit();
    if (!m_bQuitSent || m_bClosed || m_nOwed == 0)
        return; // not sent, or its reply already taken
    // QUIT's own reply is waited for only briefly.
    const int nReadTimeout = m_nReadTimeout;
    m_nReadTimeout = std::max(0, std::min(nReplyWait, m_nReadTimeout));
    std::string strReply;
    ReadStatusLine(strReply);
    m_nReadTimeout = nReadTimeout;
}
