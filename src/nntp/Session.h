#pragma once
#include <functional>
#include <optional>
#include <string>

#include "kit/sys/AsyncSocket.h"
#include "kit/sys/Secret.h"
#include "kit/sys/Types.h"
#include "nntp/Capabilities.h"
#include "nntp/Connection.h"

// How the connection is protected: plain text, TLS from the first byte (NNTPS, port 563) or
// plain text switched to TLS by STARTTLS before anything else is said.
enum class ESecurity { None = 0, Tls = 1, StartTls = 2 };

enum class EConnectFailure {
    None,
    HostNotFound, // the name did not resolve
    Tls,          // the TLS handshake or the certificate check failed
    NoStartTls,   // the server refused STARTTLS: nothing more is said in plain text
    Login,        // the login at connect failed (see ELoginResult)
};

enum class ELoginResult {
    Done,       // 281: logged in
    NoUser,     // no user name set
    NeedsTls,   // plain text and the user has not allowed a login over it: nothing sent
    NoPassword, // no password could be had (the user declined to give one)
    Refused,    // the server refused the user or the password (481, 482, 502 ...)
    Failed,     // no reply: the connection closed or went silent
};

// When the login happens: at connect, for a user named for this server, or only when the
// server asks with 480, for a user name merely found for the host (a netrc entry): that is
// no reason to log in to a server that may never ask.
enum class ELoginTime { AtConnect, WhenAsked };

// One line for the user on a login that did not succeed (the server's reply included).
std::string DescribeLogin(ELoginResult eResult, const std::string& strReply);

// What the connect step shows: the connect call's result, the last socket error (only
// meaningful when the connect call succeeded at once) and the greeting text as received.
struct CConnectResult {
    BOOL m_bConnected = FALSE;
    int m_nLastError = 0;
    bool m_bGreeting = false;    // the greeting arrived within the time-out
    std::string m_strGreeting;   // its bytes up to the first zero byte, line end included
    int m_nGreetingError = 0;    // the socket error that ended a failed greeting wait
    EConnectFailure m_eFailure = EConnectFailure::None; // a step of the connect that failed
    std::string m_strFailure;    // that failure in one line for the user (never a secret)
    ETlsFailure m_eTlsFailure = ETlsFailure::None; // with EConnectFailure::Tls: what failed
    ELoginResult m_eLogin = ELoginResult::Done; // the login at connect, when one was tried
};

// A session with the news server over the one connection: everything said to set it up
// (greeting, TLS or STARTTLS, CAPABILITIES, MODE READER, AUTHINFO) and to end it (QUIT). The
// connection carries the commands and replies of whatever the session is used for.
class CSession {
public:
    // The greeting as shown is cut to what the program's first buffer held.
    static constexpr std::size_t GREETING_LIMIT = 1023;

    CConnection& Connection() { return m_connection; }
    const CConnection& Connection() const { return m_connection; }

    // Closes any old connection (sending nothing), connects to strServer:nPort, waits up to
    // nTimeout ms for the greeting, asks a greeting server for its capabilities and sends
    // MODE READER (in the same write, unless STARTTLS comes between). A negative time-out
    // counts as 0. MODE READER's reply is left owed, except on a mode-switching server, whose
    // capabilities are asked again once it has switched.
    CConnectResult Connect(const std::string& strServer, int nPort, int nTimeout);

    // True when the last Connect received a greeting within its time-out.
    bool HasGreeted() const { return m_bGreeted; }

    // Sends CAPABILITIES and reads the whole reply. Any status but 101 leaves the
    // capabilities unknown. False when no whole reply could be read (nothing is known then).
    // bThenModeReader sends MODE READER in the same write, after it (its reply left owed).
    bool AskCapabilities(bool bThenModeReader = false);

    // What the server said of itself at the last Connect (or AskCapabilities).
    const CCapabilities& GetCapabilities() const { return m_capabilities; }

    // How the next Connect protects the connection; options add a CA to trust.
    void SetSecurity(ESecurity eSecurity, CTlsOptions options = {});
    ESecurity GetSecurity() const { return m_eSecurity; }

    // The login: user name and where the password comes from when one is needed. The
    // supplier is asked for each login (it may remember the answer); it returns nothing when
    // the user declines. bAllowPlainText lets the login go over an unprotected connection;
    // eTime says whether Connect logs in or only a 480 does.
    using CPasswordSupplier = std::function<std::optional<CSecret>(const std::string& strUser)>;
    void SetLogin(std::string strUser, CPasswordSupplier fnPassword, bool bAllowPlainText = false,
                  ELoginTime eTime = ELoginTime::AtConnect);
    const std::string& GetUser() const { return m_strUser; }

    // AUTHINFO USER and PASS (RFC 4643), then CAPABILITIES again. Used at connect when a user
    // is set to log in then, and when a command is answered 480. The password is sent and
    // forgotten: its command line is built in one wiped buffer and written from there.
    ELoginResult Login();

    // The server's reply line to the last login step (never holds the password).
    const std::string& GetLoginReply() const { return m_strLoginReply; }

    // Sends QUIT after the replies still owed, once per connection, without waiting for
    // its reply: the server can end the session while the caller goes on.
    void SendQuit();

    // SendQuit, then waits up to nReplyWait ms for QUIT's reply, so the server ends the
    // session cleanly (0: the reply is taken only if it has come already).
    void Quit(int nReplyWait = 300);

private:
    // The switch to TLS, at connect or after STARTTLS's 382; false (the failure in result)
    // when the connection is no longer usable.
    bool SwitchToTls(const std::string& strServer, int nTimeout, CConnectResult& result);
    // False (the failure in result) when STARTTLS was refused or not answered.
    bool StartTls(bool bWelcomed, CConnectResult& result);

    CConnection m_connection;
    CCapabilities m_capabilities;
    ESecurity m_eSecurity = ESecurity::None;
    CTlsOptions m_tlsOptions;
    std::string m_strUser;
    CPasswordSupplier m_fnPassword;
    bool m_bAllowPlainLogin = false;
    ELoginTime m_eLoginTime = ELoginTime::AtConnect;
    std::string m_strLoginReply;
    bool m_bGreeted = false;
    bool m_bQuitSent = false; // QUIT went out on this connection
};
