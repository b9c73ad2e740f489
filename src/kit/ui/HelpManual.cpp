#include "kit/ui/HelpManual.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// The data directory as seen from the binaries' directory, fixed when the install layout is
// (CMake's GNUInstallDirs: "../share").
#ifndef KIT_DATA_FROM_BIN
#define KIT_DATA_FROM_BIN "../share"
#endif

std::string FindHelpManual(const std::string& strModulePath, const std::string& strExeName)
{
    namespace fs = std::filesystem;
    if (strModulePath.empty() || strExeName.empty())
        return {};
    const fs::path binDir = fs::path(strModulePath).parent_path();
    const std::string strFile = strExeName + ".html";
    for (const fs::path& candidate :
         {binDir / strFile, binDir / KIT_DATA_FROM_BIN / strExeName / strFile}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    return {};
}

std::string HelpManualSection(unsigned nContext)
{
    char szSection[32];
    std::snprintf(szSection, sizeof szSection, "context-%X", nContext);
    return szSection;
}
