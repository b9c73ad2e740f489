#include "kestrum/Settings.h"

#include <filesystem>

#include "kit/Profile.h"

namespace {
const char SECTION[] = "Setup";
}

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
    m_nPort = ProfileGetInt(SECTION, "Port", DEFAULT_PORT, strProfile);
    m_nTimeout = ProfileGetInt(SECTION, "Timeout", DEFAULT_TIMEOUT, strProfile);
    m_bFast = ProfileGetInt(SECTION, "Fast", TRUE, strProfile);
}

bool CSettings::SaveSettings(const std::string& strProfile) const
{
    // The user's configuration directory may not exist yet on a fresh account.
    const std::filesystem::path directory = std::filesystem::path(strProfile).parent_path();
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(directory, ignored);
    }
    // One replacement of the file: a crash leaves all four old values or all four new ones.
    return ProfileWriteSection(SECTION,
                               {{"Server", m_strServer},
                                {"Port", std::to_string(m_nPort)},
                                {"Timeout", std::to_string(m_nTimeout)},
                                {"Fast", std::to_string(m_bFast)}},
                               strProfile);
}
