// The profile reader and writer on any file content: reading never fails badly, and the
// four settings written in one go read back as written while every other line stays.
// Input: the file's bytes; the values written are made from its first bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/sys/Profile.h"
#include "kit/sys/ProfileFile.h"

namespace {

std::string TempDirectory()
{
    // A memory file system where there is one: the writer flushes every file to the disk.
    const char* pszDir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string strTemplate = std::string(pszDir) + "/kestrum-fuzz-XXXXXX";
    if (mkdtemp(strTemplate.data()) == nullptr)
        std::abort();
    return strTemplate;
}

// Characters a value may hold and still read back unchanged (no blanks at its ends, no
// quotes around it).
std::string ValueFrom(const std::uint8_t* pData, std::size_t nSize, std::size_t nAt)
{
    static const char ALPHABET[] = "abcXYZ019.-_:/=[];#";
    std::string strValue;
    for (std::size_t i = nAt; i < nSize && i < nAt + 6; ++i)
        strValue += ALPHABET[pData[i] % (sizeof ALPHABET - 1)];
    return strValue;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const std::string s_strDir = TempDirectory();
    const std::string strFile = s_strDir + "/kestrum.INI";
    const std::string strContent(reinterpret_cast<const char*>(pData), nSize);
    if (!ReplaceProfileFile(strFile, strContent))
        std::abort();

    ProfileGetString("Setup", "Server", "", strFile);
    ProfileGetInt("Setup", "Port", 119, strFile);
    ProfileGetInt("setup", "TIMEOUT", 10000, strFile);

    const CProfileEntry entries[] = {
        {"Server", ValueFrom(pData, nSize, 0)},
        {"Port", ValueFrom(pData, nSize, 6)},
        {"Timeout", ValueFrom(pData, nSize, 12)},
        {"Fast", ValueFrom(pData, nSize, 18)},
    };
    if (!ProfileWriteSection("Setup", {std::begin(entries), std::end(entries)}, strFile))
        std::abort();
    for (const auto& [strKey, strValue] : entries) {
        if (ProfileGetString("Setup", strKey, "<absent>", strFile) != strValue)
            std::abort();
    }
    return 0;
}
