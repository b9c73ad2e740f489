// POSIX parts of the kit's names: where the executable is and where profiles live.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "kit/sys/AppNames.h"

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

#include "kit/sys/Console.h"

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

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>

#include "kit/sys/FileAccess.h"
#include "kit/sys/SecretFileRead.h"

bool IsReadableByOthers(const std::string& strPath)
{
    struct stat info {};
    return stat(strPath.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

std::string GetNetrcPath()
{
    const char* pszHome = std::getenv("HOME");
    if (pszHome != nullptr && pszHome[0] != '\0')
        return std::string(pszHome) + "/.netrc";
    // No HOME (a service, env -i): the home the user database names, as curl does, rather
    // than the file system's root.
    const passwd* pUser = getpwuid(getuid());
    if (pUser == nullptr || pUser->pw_dir == nullptr || pUser->pw_dir[0] == '\0')
        return {};
    return std::string(pUser->pw_dir) + "/.netrc";
}

bool ReadSecretFile(const std::string& strPath, CSecret& text)
{
    text.Clear();
    const int nFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0)
        return false;
    struct stat info {};
    const std::size_t nSize = fstat(nFile, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    const bool bRead = ReadWholeSecretFile(text, nSize, [nFile](char* pBuffer, std::size_t nLength) -> long long {
        for (;;) {
            const ssize_t nGot = read(nFile, pBuffer, nLength);
            if (nGot >= 0 || errno != EINTR)
                return nGot < 0 ? -1 : nGot;
        }
    });
    close(nFile);
    return bRead;
}
