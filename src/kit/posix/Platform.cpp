// POSIX parts of the kit's names: where the executable is and where profiles live.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "kit/AppNames.h"

std::string GetModulePath()
{
    char szPath[PATH_MAX];
    const ssize_t nLength = readlink("/proc/self/exe", szPath, sizeof szPath - 1);
    if (nLength <= 0)
        return {};
    std::string strPath(szPath, static_cast<std::size_t>(nLength));
    // Paths longer than the 260 bytes the names were made for are kept whole here: cutting
    // them would give a wrong executable name.
    return strPath;
}

std::string GetProfileDirectory()
{
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    if (pszConfig != nullptr && pszConfig[0] == '/')
        return pszConfig;
    const char* pszHome = std::getenv("HOME");
    if (pszHome != nullptr && pszHome[0] != '\0')
        return std::string(pszHome) + "/.config";
    return "."; // no home at all: the current directory rather than the file system's root
}

std::string GetProfilePath(const std::string& strExeName)
{
    return GetProfileDirectory() + "/" + ProfileFileName(strExeName);
}

std::string GetOldProfilePath(const std::string&)
{
    return {}; // the profile has always lived in the configuration directory here
}

#include "kit/Console.h"

bool IsStdoutTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

bool IsStderrTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void SetStdoutBinary()
{
    // Nothing to do: POSIX streams write bytes as given.
}

#include <sys/stat.h>

#include "kit/FileAccess.h"

bool IsReadableByOthers(const std::string& strPath)
{
    struct stat info {};
    return stat(strPath.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

std::string GetNetrcPath()
{
    const char* pszHome = std::getenv("HOME");
    return std::string(pszHome != nullptr ? pszHome : "") + "/.netrc";
}
