/*
 * Splits the executable's path by text alone, without touching the file system, into the names
 * used for captions, help and the profile.
 */
#include "kit/sys/AppNames.h"

std::string ProfileFileName(const std::string& strExeName)
{
    return strExeName + ".INI";
}

CAppNames DeriveAppNames(const std::string& strModulePath, const std::string& strAppNameResource)
{
    CAppNames names;
    const std::size_t nSlash = strModulePath.find_last_of("\\/:");
    const std::size_t nStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    // NOTE: the extension starts at the last period of the whole path, not of the file name.
    const std::size_t nDot = strModulePath.rfind('.');

    std::size_t nEnd = strModulePath.size();
    // A period before nStart belongs to a directory and would make the length below wrap:
    // "/opt/a.b/prog" has nDot 6 and nStart 9, so the name stays "prog".
    if (nDot != std::string::npos && nDot >= nStart)
        nEnd = nDot;
    names.m_strExeName = strModulePath.substr(nStart, nEnd - nStart);
    names.m_strAppName = strAppNameResource.empty() ? names.m_strExeName : strAppNameResource;
    names.m_strHelpPath =
        (nDot == std::string::npos ? strModulePath : strModulePath.substr(0, nDot)) + ".HLP";
    names.m_strProfileName = ProfileFileName(names.m_strExeName);
    return names;
}
