#include "cli/FindSetup.h"

#include <cstdlib>
#include <fstream>

#include "cli/Netrc.h"
#include "kit/Console.h"
#include "kit/FileAccess.h"

namespace {

std::string FirstWord(const std::string& strLine)
{
    const std::size_t nStart = strLine.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos || strLine[nStart] == '#')
        return {};
    const std::size_t nEnd = strLine.find_first_of(" \t\r\n", nStart);
    return strLine.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

} // namespace

std::string ChooseServer(const std::optional<std::string>& strOption, const char* pszEnvironment,
                         const std::string& strProfileServer, const std::string& strSystemFile)
{
    if (strOption && !strOption->empty())
        return *strOption;
    if (pszEnvironment != nullptr && pszEnvironment[0] != '\0')
        return pszEnvironment;
    if (!strProfileServer.empty())
        return strProfileServer;
    std::ifstream file(strSystemFile);
    std::string strLine;
    while (std::getline(file, strLine)) {
        const std::string strWord = FirstWord(strLine);
        if (!strWord.empty())
            return strWord;
    }
    return {};
}

void ApplyConnectionOptions(const CFindOptions& options, CSettings& settings)
{
    if (options.m_eSecurity) {
        const int nProfileSecurity = settings.m_nSecurity;
        settings.m_nSecurity = static_cast<int>(*options.m_eSecurity);
        if (!options.m_nPort && settings.m_nSecurity != nProfileSecurity) {
            if (*options.m_eSecurity == ESecurity::Tls)
                settings.m_nPort = 563; // NNTPS
            else if (nProfileSecurity == static_cast<int>(ESecurity::Tls))
                settings.m_nPort = 119;
        }
    }
    if (options.m_strUser)
        settings.m_strUser = *options.m_strUser;
    if (options.m_bAllowPlainLogin)
        settings.m_bPlainLogin = TRUE;
}

CConnection::CPasswordSupplier MakePasswordSupplier(const std::string& strHost, std::string& strWarning)
{
    return [strHost, &strWarning, bWarned = false](const std::string& strUser) mutable -> std::optional<CSecret> {
        CNetrcLookup lookup = LookUpNetrc(GetNetrcPath(), strHost, strUser);
        if (!lookup.m_strError.empty()) {
            if (!bWarned) // a login asked again (a 480, a new connection) says it once
                strWarning = lookup.m_strError;
            bWarned = true;
        } else if (lookup.m_entry && lookup.m_entry->m_password) {
            return std::move(lookup.m_entry->m_password);
        }
        return ReadSecretFromTerminal("Password for " + strUser + " at " + strHost + ": ");
    };
}

std::string NetrcUser(const std::string& strHost, std::string& strWarning)
{
    const CNetrcLookup lookup = LookUpNetrc(GetNetrcPath(), strHost, {});
    if (!lookup.m_strError.empty())
        strWarning = lookup.m_strError;
    return lookup.m_entry ? lookup.m_entry->m_strLogin : std::string();
}
