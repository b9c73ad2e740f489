#pragma once
#include <optional>
#include <string>

#include "cli/FindOptions.h"
#include "kestrum/Settings.h"
#include "nntp/Session.h"

struct CServerChoice {
    std::string m_strHost;      // empty: none
    std::optional<int> m_nPort; // a port that came with $NNTPSERVER
};

// The news server as Unix news clients find it: --server, else $NNTPSERVER, else the
// profile's server, else the first word of /etc/nntpserver (strSystemFile). $NNTPSERVER may
// carry a port as tin and slrn read it: "host:port", "[v6 address]:port"; a bare IPv6
// address stays whole.
CServerChoice ChooseServer(const std::optional<std::string>& strOption, const char* pszEnvironment,
                           const std::string& strProfileServer, const std::string& strSystemFile);

// Applies the command line's connection options over the profile's settings: security, the
// port that goes with it (563 for TLS unless a port was given or the profile's TLS server
// has one), user and plain-text login.
void ApplyConnectionOptions(const CFindOptions& options, CSettings& settings);

// Where the password comes from: ~/.netrc (refused when others can read it: the reason goes
// to strWarning, the first time only), else the terminal, asked without echo. The password
// is never shown.
CSession::CPasswordSupplier MakePasswordSupplier(const std::string& strHost, std::string& strWarning);

// The user from ~/.netrc for strHost, when the profile and command line name none. A netrc
// refused because others can read it gives none, and the reason goes to strWarning: the user
// learns why no login happens.
std::string NetrcUser(const std::string& strHost, std::string& strWarning);
