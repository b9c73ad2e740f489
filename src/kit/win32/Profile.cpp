// The profile through the platform's own private-profile functions, always with the file's
// full path (a bare name would send them to the Windows directory).
#include "kit/Profile.h"

#include <windows.h>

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

bool ProfileExists(const std::string& strFile)
{
    return GetFileAttributesA(strFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}
