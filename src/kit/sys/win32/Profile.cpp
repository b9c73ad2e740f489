// The profile through the platform's own private-profile functions, always with the file's
// full path (a bare name would send them to the Windows directory).
#include "kit/sys/Profile.h"

#include <windows.h>

#include <cstring>
#include <vector>

std::string ProfileGetString(const std::string& strSection, const std::string& strKey,
                             const std::string& strDefault, const std::string& strFile)
{
    // The functions cut a value to the buffer and then return its size minus one: grow the
    // buffer until the value fits, so long values are read whole.
    for (DWORD nSize = 4096; nSize <= 1u << 20; nSize *= 4) {
        std::vector<char> buffer(nSize);
        const DWORD nLength = GetPrivateProfileStringA(strSection.c_str(), strKey.c_str(),
                                                       strDefault.c_str(), buffer.data(), nSize,
                                                       strFile.c_str());
        if (nLength < nSize - 1)
            return std::string(buffer.data(), nLength);
    }
    return strDefault; // a value of more than a megabyte is no setting of ours
}

int ProfileGetInt(const std::string& strSection, const std::string& strKey, int nDefault,
                  const std::string& strFile)
{
    return static_cast<int>(
        GetPrivateProfileIntA(strSection.c_str(), strKey.c_str(), nDefault, strFile.c_str()));
}

bool ProfileWriteString(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue, const std::string& strFile)
{
    if (strValue.find_first_of("\r\n") != std::string::npos)
        return false; // it would add lines to the file
    return WritePrivateProfileStringA(strSection.c_str(), strKey.c_str(), strValue.c_str(),
                                      strFile.c_str()) != FALSE;
}

namespace {

// The section's lines as the platform gives them ("key=value" each, comments left out), or
// none when it has no such section.
std::vector<std::string> ReadSectionLines(const std::string& strSection, const std::string& strFile)
{
    for (DWORD nSize = 4096; nSize <= 1u << 24; nSize *= 4) {
        std::vector<char> buffer(nSize);
        const DWORD nLength = GetPrivateProfileSectionA(strSection.c_str(), buffer.data(), nSize,
                                                        strFile.c_str());
        if (nLength >= nSize - 2)
            continue; // cut to the buffer: read again with more room
        std::vector<std::string> lines;
        for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1)
            lines.emplace_back(p);
        return lines;
    }
    return {};
}

bool SameKey(const std::string& strLine, const std::string& strKey)
{
    // Keys compare without regard to case, as the platform's own lookups do.
    return strLine.size() > strKey.size() && strLine[strKey.size()] == '=' &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, strLine.data(),
                          static_cast<int>(strKey.size()), strKey.data(),
                          static_cast<int>(strKey.size())) == CSTR_EQUAL;
}

} // namespace

// The section is written whole in one call of the platform (its other keys kept), so the file
// is rewritten once with every new value rather than once per key.
bool ProfileWriteSection(const std::string& strSection, const std::vector<CProfileEntry>& entries,
                         const std::string& strFile)
{
    for (const CProfileEntry& entry : entries) {
        if (entry.second.find_first_of("\r\n") != std::string::npos ||
            entry.first.find_first_of("\r\n=") != std::string::npos)
            return false;
    }
    std::vector<std::string> lines = ReadSectionLines(strSection, strFile);
    for (const auto& [strKey, strValue] : entries) {
        bool bFound = false;
        for (std::string& strLine : lines) {
            if (SameKey(strLine, strKey)) {
                strLine = strKey + "=" + strValue;
                bFound = true;
            }
        }
        if (!bFound)
            lines.push_back(strKey + "=" + strValue);
    }
    std::string strBlock; // "key=value\0...\0\0"
    for (const std::string& strLine : lines) {
        strBlock += strLine;
        strBlock += '\0';
    }
    strBlock += '\0';
    return WritePrivateProfileSectionA(strSection.c_str(), strBlock.c_str(), strFile.c_str()) != FALSE;
}

bool ProfileExists(const std::string& strFile)
{
    return GetFileAttributesA(strFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}
