#include "kestrum/Settings.h"

#include <filesystem>

#include "kit/sys/Profile.h"

namespace {
const char SECTION[] = "Setup";

bool HasKey(const char* pszKey, const std::string& strProfile)
{
    const char MISSING[] = "\x01missing";
    return ProfileGetString(SECTION, pszKey, MISSING, strProfile) != MISSING;
}
} // namespace

void CSettings::LoadSettings(const std::string& strProfileIn, const std::string& strOldProfile)
{
    // The first save writes strProfileIn, so from then on the old file is left alone.
    const std::string& strProfile =
        !strOldProfile.empty() && !ProfileExists(strProfileIn) && ProfileExists(strOldProfile)
            ? strOldProfile
            : strProfileIn;
    m_strServer = ProfileGetString(SECTION, "Server", {}, strProfile);
    if (m_strServer.size() > static_cast<std::size_t>(MAX_SERVER_LENGTH))
        m_strServer.resize(MAX_SERVER_LENGTH);
    m_nSecurity = ProfileGetInt(SECTION, "Security", 0, strProfile);
    if (m_nSecurity < 0 || m_nSecurity > 2)
        m_nSecurity = 1;
    m_nPort = ProfileGetInt(SECTION, "Port", m_nSecurity == 1 ? DEFAULT_TLS_PORT : DEFAULT_PORT, strProfile);
    m_nTimeout = ProfileGetInt(SECTION, "Timeout", DEFAULT_TIMEOUT, strProfile);
    m_bFast = ProfileGetInt(SECTION, "Fast", TRUE, strProfile);
    m_strUser = ProfileGetString(SECTION, "User", {}, strProfile);
    if (m_strUser.size() > static_cast<std::size_t>(MAX_SERVER_LENGTH))
        m_strUser.resize(MAX_SERVER_LENGTH);
    m_bPlainLogin = ProfileGetInt(SECTION, "PlainLogin", FALSE, strProfile) != 0 ? TRUE : FALSE;
    m_bSearchDescriptions = ProfileGetInt(SECTION, "SearchDescriptions", FALSE, strProfile) != 0 ? TRUE : FALSE;
    m_strCaFile = ProfileGetString(SECTION, "CAFile", {}, strProfile);
}

bool CSettings::SaveSettings(const std::string& strProfile) const
{
    // The user's configuration directory may not exist yet on a fresh account.
    const std::filesystem::path directory = std::filesystem::path(strProfile).parent_path();
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(directory, ignored);
    }
    // One replacement of the file: a crash leaves all old values or all new ones. The later
    // keys are written once they matter: a profile of a user who never set them stays as the
    // older program wrote it.
    std::vector<std::pair<std::string, std::string>> keys = {{"Server", m_strServer},
                                                             {"Port", std::to_string(m_nPort)},
                                                             {"Timeout", std::to_string(m_nTimeout)},
                                                             {"Fast", std::to_string(m_bFast)}};
    const auto writeLater = [&](const char* pszKey, const std::string& strValue, const std::string& strDefault) {
        if (strValue != strDefault || HasKey(pszKey, strProfile))
            keys.emplace_back(pszKey, strValue);
    };
    writeLater("Security", std::to_string(m_nSecurity), "0");
    writeLater("User", m_strUser, "");
    writeLater("PlainLogin", std::to_string(m_bPlainLogin), "0");
    writeLater("SearchDescriptions", std::to_string(m_bSearchDescriptions), "0");
    writeLater("CAFile", m_strCaFile, "");
    return ProfileWriteSection(SECTION, keys, strProfile);
}
