// Reading and replacing profile files over POSIX.
#include "kit/sys/ProfileFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

namespace {

// Temporary files are named after the file with this between, so leftovers can be found.
const char TEMP_MARK[] = ".tmp-";

// The file a chain of symbolic links ends at (the path itself when it is no link). A
// relative link is taken from the directory of the link. Empty when the chain is too long.
std::string ResolveLinks(std::string strPath)
{
    for (int nHops = 0; nHops < 40; ++nHops) {
        char szTarget[PATH_MAX];
        const ssize_t nLength = readlink(strPath.c_str(), szTarget, sizeof szTarget - 1);
        if (nLength < 0)
            return strPath; // no link (or no file yet): this is where the content goes
        std::string strTarget(szTarget, static_cast<std::size_t>(nLength));
        if (strTarget.empty() || strTarget[0] != '/') {
            const std::size_t nSlash = strPath.rfind('/');
            strTarget = (nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1)) + strTarget;
        }
        strPath = strTarget;
    }
    return {};
}

void SplitPath(const std::string& strPath, std::string& strDirectory, std::string& strName)
{
    const std::size_t nSlash = strPath.rfind('/');
    strDirectory = nSlash == std::string::npos ? "." : (nSlash == 0 ? "/" : strPath.substr(0, nSlash));
    strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// Removes the temporary files of earlier writes to strName that a crash left behind. A
// writer holds a lock on its temporary file until it is renamed, so a live one is left be.
void RemoveLeftovers(const std::string& strDirectory, const std::string& strName)
{
    DIR* pDir = opendir(strDirectory.c_str());
    if (pDir == nullptr)
        return;
    const std::string strPrefix = strName + TEMP_MARK;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string strEntry = pEntry->d_name;
        if (strEntry.compare(0, strPrefix.size(), strPrefix) != 0)
            continue;
        const std::string strPath = strDirectory + "/" + strEntry;
        const int nFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (nFile < 0)
            continue;
        if (flock(nFile, LOCK_EX | LOCK_NB) == 0)
            unlink(strPath.c_str());
        close(nFile);
    }
    closedir(pDir);
}

bool WriteAll(int nFile, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = write(nFile, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SyncDirectory(const std::string& strDirectory)
{
    const int nDir = open(strDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDir >= 0) {
        fsync(nDir); // the rename itself reaches the disk
        close(nDir);
    }
}

} // namespace

bool ReadProfileFile(const std::string& strFile, std::string& strContent)
{
    strContent.clear();
    const int nFile = open(strFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0)
        return false;
    // Straight into the string, sized from the file: no copy through a buffer.
    struct stat info {};
    std::size_t nSize = fstat(nFile, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
    strContent.resize(nSize + 1); // one more, to see the end without a second read
    std::size_t nHave = 0;
    for (;;) {
        if (nHave == strContent.size())
            strContent.resize(strContent.size() * 2 + 4096); // the file grew, or is no regular file
        const ssize_t n = read(nFile, strContent.data() + nHave, strContent.size() - nHave);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(nFile);
            strContent.clear();
            return false;
        }
        if (n == 0)
            break;
        nHave += static_cast<std::size_t>(n);
    }
    strContent.resize(nHave);
    close(nFile);
    return true;
}

bool ReplaceProfileFile(const std::string& strFile, std::string_view content)
{
    const std::string strTarget = ResolveLinks(strFile);
    if (strTarget.empty())
        return false;
    struct stat info {};
    const bool bExists = stat(strTarget.c_str(), &info) == 0;
    // NOTE: the mode bits are tested too, for root, whom access() never refuses.
    if (bExists && (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(strTarget.c_str(), W_OK) != 0))
        return false;

    std::string strDirectory, strName;
    SplitPath(strTarget, strDirectory, strName);
    RemoveLeftovers(strDirectory, strName);

    std::random_device random;
    std::string strTemp;
    int nTemp = -1;
    for (int nTry = 0; nTry < 8 && nTemp < 0; ++nTry) {
        strTemp = strDirectory + "/" + strName + TEMP_MARK + std::to_string(random());
        nTemp = open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bExists ? 0600 : 0666);
        if (nTemp < 0 && errno != EEXIST)
            return false;
    }
    if (nTemp < 0)
        return false;
    flock(nTemp, LOCK_EX); // held until the rename: a cleaner leaves this file alone
    bool bOk = WriteAll(nTemp, content);
    if (bOk && bExists)
        bOk = fchmod(nTemp, info.st_mode & 07777) == 0; // the file keeps its permissions
    bOk = bOk && fsync(nTemp) == 0; // the content is on the disk before it replaces the old
    bOk = bOk && rename(strTemp.c_str(), strTarget.c_str()) == 0;
    if (!bOk)
        unlink(strTemp.c_str());
    close(nTemp);
    if (bOk)
        SyncDirectory(strDirectory);
    return bOk;
}
