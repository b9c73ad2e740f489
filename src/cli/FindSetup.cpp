/*
 * Settles what a search needs before it connects: which server, with which security, port and
 * user, and where the password comes from. ChooseServer tries its sources in a fixed order and
 * stops at the first that names a host. ApplyConnectionOptions lays the command line over settings
 * that already hold the profile's values. The two netrc functions share LookUpNetrc and report a
 * refused file through the caller's warning string instead of failing.
 */
#include "cli/FindSetup.h"

#include <cstdlib>
#include <fstream>

#include "cli/Netrc.h"
#include "kit/sys/Console.h"
#include "kit/sys/FileAccess.h"

namespace {

std::string FirstWord(const std::string& strLine)
{
    // A line that is blank or whose first visible character is # gives an empty word, which
    // ChooseServer skips. A # further on is not special: "news#1 spare" gives "news#1".
    const std::size_t nStart = strLine.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos || strLine[nStart] == '#')
        return {};
    const std::size_t nEnd = strLine.find_first_of(" \t\r\n", nStart);
    return strLine.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

} // namespace

namespace {

// "host:port" or "[address]:port"; anything else is a host alone.
CServerChoice SplitHostPort(const std::string& strServer)
{
    std::string strHost = strServer;
    std::string strPort;
    // The last colon is also the first only when there is just one: "news:119" is split, while a
    // bare IPv6 address has several and stays whole.
    const std::size_t nColon = strServer.rfind(':');
    if (!strServer.empty() && strServer.front() == '[') {
        const std::size_t nClose = strServer.find(']');
        if (nClose == std::string::npos)
            return {strServer, std::nullopt};
        strHost = strServer.substr(1, nClose - 1);
        if (nClose + 1 < strServer.size() && strServer[nClose + 1] == ':')
            strPort = strServer.substr(nClose + 2);
        else if (nClose + 1 < strServer.size())
            return {strServer, std::nullopt};
    } else if (nColon != std::string::npos && strServer.find(':') == nColon) {
        strHost = strServer.substr(0, nColon);
        strPort = strServer.substr(nColon + 1);
    }
    // Nothing after the colon means no port, but the colon is still dropped: "news:" gives the
    // host "news".
    if (strPort.empty())
        return {strHost, std::nullopt};
    int nPort = 0;
    for (const char c : strPort) {
        // The size is tested before the next digit is added, so nPort never exceeds 65535 * 10 + 9
        // and a long row of digits cannot overflow the int.
        if (c < '0' || c > '9' || nPort > 65535)
            return {strServer, std::nullopt};
        nPort = nPort * 10 + (c - '0');
    }
    // Port 0 ends here, and as with other bad ports the whole text is handed back as the host.
    if (nPort < 1 || nPort > 65535)
        return {strServer, std::nullopt};
    return {strHost, nPort};
}

} // namespace

CServerChoice ChooseServer(const std::optional<std::string>& strOption, const char* pszEnvironment,
                           const std::string& strProfileServer, const std::string& strSystemFile)
{
    if (strOption && !strOption->empty())
        return {*strOption, std::nullopt};
    if (pszEnvironment != nullptr && pszEnvironment[0] != '\0')
        return SplitHostPort(pszEnvironment);
    if (!strProfileServer.empty())
        return {strProfileServer, std::nullopt};
    // A file that cannot be opened makes the first getline fail, and the result is the empty
    // choice, as for a file without any word.
    std::ifstream file(strSystemFile);
    std::string strLine;
    while (std::getline(file, strLine)) {
        const std::string strWord = FirstWord(strLine);
        if (!strWord.empty())
            return {strWord, std::nullopt};
    }
    return {};
}

void ApplyConnectionOptions(const CFindOptions& options, CSettings& settings)
{
    if (options.m_eSecurity) {
        // Kept before it is overwritten, because the port may only follow when the security really
        // changes: a profile already on NNTPS at port 119 keeps that port under --tls.
        const int nProfileSecurity = settings.m_nSecurity;
        settings.m_nSecurity = static_cast<int>(*options.m_eSecurity);
        // As Setup does: only a port still at the other way's default follows (119 for
        // NNTPS 563 and back); a port the user chose stays.
        if (!options.m_nPort && settings.m_nSecurity != nProfileSecurity) {
            // With --tls a port of 119 becomes 563, with --starttls 563 becomes 119, and 8119
            // stays in both cases. A port from --port is not stored here, it only prevents this
            // change.
            const bool bTls = *options.m_eSecurity == ESecurity::Tls;
            if (settings.m_nPort == (bTls ? CSettings::DEFAULT_PORT : CSettings::DEFAULT_TLS_PORT))
                settings.m_nPort = bTls ? CSettings::DEFAULT_TLS_PORT : CSettings::DEFAULT_PORT;
        }
    }
    if (options.m_strUser)
        settings.m_strUser = *options.m_strUser;
    if (options.m_bAllowPlainLogin)
        settings.m_bPlainLogin = TRUE;
}

CSession::CPasswordSupplier MakePasswordSupplier(const std::string& strHost, std::string& strWarning)
{
    // The host is copied into the supplier but the warning is held by reference, so the caller's
    // string must live as long as the supplier. bWarned lasts from call to call, which is why the
    // lambda is mutable.
    return [strHost, &strWarning, bWarned = false](const std::string& strUser) mutable -> std::optional<CSecret> {
        CNetrcLookup lookup = LookUpNetrc(GetNetrcPath(), strHost, strUser);
        if (!lookup.m_strError.empty()) {
            if (!bWarned) // a login asked again (a 480, a new connection) says it once
                strWarning = lookup.m_strError;
            bWarned = true;
        } else if (lookup.m_entry && lookup.m_entry->m_password) {
            return std::move(lookup.m_entry->m_password);
        }
        // Reached when the netrc was refused, has no fitting entry, or has one without a password.
        return ReadSecretFromTerminal("Password for " + strUser + " at " + strHost + ": ");
    };
}

std::string NetrcUser(const std::string& strHost, std::string& strWarning)
{
    // No user is asked for, so the first entry for the host fits, whatever its login.
    const CNetrcLookup lookup = LookUpNetrc(GetNetrcPath(), strHost, {});
    if (!lookup.m_strError.empty())
        strWarning = lookup.m_strError;
    return lookup.m_entry ? lookup.m_entry->m_strLogin : std::string();
}
