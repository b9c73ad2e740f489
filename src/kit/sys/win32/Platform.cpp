// Windows parts of the kit's names and consoles: the executable's path, where the profile
// lives, whether output goes to a console.
#include <windows.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/sys/AppNames.h"
#include "kit/sys/Console.h"

std::string GetModulePath()
{
    char szPath[MAX_PATH + 1];
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH)
        return {}; // a cut path would give wrong names
    return std::string(szPath, nLength);
}

std::string GetProfileDirectory()
{
    // The user's application-data folder: every user can write it, unlike the Windows
    // directory where a bare profile name would go. %APPDATA% first, as users and tests
    // may point it elsewhere; the shell's answer when it is not set.
    const char* pszAppData = std::getenv("APPDATA");
    if (pszAppData != nullptr && pszAppData[0] != '\0')
        return pszAppData;
    char szPath[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, szPath) == S_OK &&
        szPath[0] != '\0')
        return szPath;
    return {}; // the bare name: the platform looks in the Windows directory
}

std::string GetProfilePath(const std::string& strExeName)
{
    const std::string strDir = GetProfileDirectory();
    const std::string strFile = ProfileFileName(strExeName);
    if (strDir.empty())
        return strFile;
    return strDir.back() == '\\' ? strDir + strFile : strDir + "\\" + strFile;
}

std::string GetOldProfilePath(const std::string& strExeName)
{
    char szWindows[MAX_PATH];
    const UINT nLength = GetWindowsDirectoryA(szWindows, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH)
        return {};
    std::string strDir(szWindows, nLength);
    if (strDir.back() != '\\')
        strDir += '\\';
    return strDir + ProfileFileName(strExeName);
}

bool IsStdoutTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}

bool IsStderrTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

void SetStdoutBinary()
{
    // Text mode would turn every LF into CR LF, and a CR LF written on purpose (csv) into
    // CR CR LF.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

#include "kit/sys/FileAccess.h"
#include "kit/sys/SecretFileRead.h"

bool IsReadableByOthers(const std::string&)
{
    // NOTE: Windows keeps access rights in ACLs, not in a mode: a file in the user's own
    // profile folder is private to them, and other netrc readers (curl) check nothing here.
    return false;
}

std::string GetNetrcPath()
{
    // Windows sets no HOME of its own: one the user set wins (as curl and Unix-born tools
    // read it), else the user's own folder.
    const char* pszHome = std::getenv("HOME");
    if (pszHome == nullptr || pszHome[0] == '\0')
        pszHome = std::getenv("USERPROFILE");
    std::string strDir = pszHome != nullptr ? pszHome : "";
    if (!strDir.empty() && strDir.back() != '\\' && strDir.back() != '/')
        strDir += '\\';
    const std::string strDotted = strDir + ".netrc";
    const std::string strUnderscored = strDir + "_netrc"; // Explorer long refused names that begin with a dot
    if (GetFileAttributesA(strDotted.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesA(strUnderscored.c_str()) != INVALID_FILE_ATTRIBUTES)
        return strUnderscored;
    return strDotted;
}

bool ReadSecretFile(const std::string& strPath, CSecret& text)
{
    text.Clear();
    const HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    const std::size_t nSize = GetFileSizeEx(hFile, &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
    const bool bRead = ReadWholeSecretFile(text, nSize, [hFile](char* pBuffer, std::size_t nLength) -> long long {
        DWORD nGot = 0;
        const DWORD nWant = static_cast<DWORD>(std::min<std::size_t>(nLength, 1u << 30));
        return ReadFile(hFile, pBuffer, nWant, &nGot, nullptr) ? static_cast<long long>(nGot) : -1;
    });
    CloseHandle(hFile);
    return bRead;
}
