#include "kit/ui/HelpManual.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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

std::string HelpManualUrl(const std::string& strPath, const std::string& strSection)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string strUrl = "file://";
    // A POSIX path brings its own leading slash; a Windows one ("C:\\...") gets one.
    if (strPath.empty() || (strPath[0] != '/' && strPath[0] != '\\'))
        strUrl += '/';
    for (const char ch : strPath) {
        const auto by = static_cast<unsigned char>(ch);
        if (ch == '\\')
            strUrl += '/';
        else if ((by >= 'A' && by <= 'Z') || (by >= 'a' && by <= 'z') || (by >= '0' && by <= '9') ||
                 ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/' || ch == ':')
            strUrl += ch;
        else
            strUrl += {'%', HEX[by >> 4], HEX[by & 0xF]};
    }
    if (!strSection.empty())
        strUrl += "#" + strSection; // the kit's own ids: letters, digits and '-'
    return strUrl;
}

bool WriteHelpRedirectPage(const std::string& strDir, const std::string& strManual,
                           const std::string& strSection, std::string& strPage)
{
    namespace fs = std::filesystem;
    if (strDir.empty())
        return false;
    // The URL holds no '"', '<', '>' or '&' (all escaped), so it goes into the page as it is.
    const std::string strUrl = HelpManualUrl(strManual, strSection);
    const fs::path page = fs::path(strDir) / (fs::path(strManual).stem().string() + "-help.html");
    const fs::path part = fs::path(page).concat(".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
            << "<meta http-equiv=\"refresh\" content=\"0; url=" << strUrl << "\">\n"
            << "<title>Help</title></head>\n"
            << "<body><p><a href=\"" << strUrl << "\">" << strUrl << "</a></p></body></html>\n";
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(part, page, error); // a browser still reading the last one sees it whole
    if (error)
        return false;
    strPage = page.string();
    return true;
}
