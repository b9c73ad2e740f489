// Loading and saving the settings in a 10 MB profile (other programs' sections around ours),
// each step timed. A profile that size should load and save in well under a second.
//
//   cmake --build BUILD --target profile_bench && BUILD/src/kestrum/profile_bench [MEGABYTES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "kestrum/Settings.h"
#include "kit/sys/ProfileFile.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const long nMegabytes = argc > 1 ? std::atol(argv[1]) : 10;
    char szDir[] = "/tmp/kestrum-profile-bench-XXXXXX";
    if (mkdtemp(szDir) == nullptr)
        return 1;
    const std::string strFile = std::string(szDir) + "/kestrum.INI";

    // Sections of other programs first and last, ours in the middle.
    std::string strContent;
    int nSection = 0;
    const auto addSections = [&](std::size_t nUntil) {
        while (strContent.size() < nUntil) {
            strContent += "[Other" + std::to_string(nSection++) + "]\r\n";
            for (int nKey = 0; nKey < 20; ++nKey)
                strContent += "Key" + std::to_string(nKey) + "=some value of another program " + std::to_string(nKey) + "\r\n";
            strContent += "\r\n";
        }
    };
    addSections(static_cast<std::size_t>(nMegabytes) * 512 * 1024);
    strContent += "[Setup]\r\nServer=news.example\r\nPort=119\r\nTimeout=10000\r\nFast=1\r\n\r\n";
    addSections(static_cast<std::size_t>(nMegabytes) * 1024 * 1024);
    if (!ReplaceProfileFile(strFile, strContent))
        return 1;
    std::printf("profile: %.1f MB, %d sections\n", static_cast<double>(strContent.size()) / 1e6, nSection + 1);

    CSettings settings;
    auto start = std::chrono::steady_clock::now();
    settings.LoadSettings(strFile);
    std::printf("load (four keys): %.1f ms (server %s)\n", MillisecondsSince(start), settings.m_strServer.c_str());

    settings.m_strServer = "news.other.example";
    start = std::chrono::steady_clock::now();
    const bool bSaved = settings.SaveSettings(strFile);
    std::printf("save (four keys, one replacement, flushed): %.1f ms%s\n", MillisecondsSince(start), bSaved ? "" : " FAILED");

    unlink(strFile.c_str());
    rmdir(szDir);
    return bSaved ? 0 : 1;
}
