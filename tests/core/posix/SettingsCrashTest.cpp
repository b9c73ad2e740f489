// Saving the settings while the process is killed (POSIX: fork and SIGKILL).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "TempDir.h"
#include "kestrum/Settings.h"

// A child process saves the settings again and again, switching between two sets, and is
// killed with SIGKILL at a random moment; the profile then holds one set whole. A save that
// wrote key by key left old and new values mixed after more than half of such kills.
TEST(Settings, KilledDuringSaveLeavesAllOldOrAllNew)
{
    CTempDir dir;
    const std::string strFile = dir.File("kestrum.INI");
    CSettings setA, setB;
    setA.m_strServer = "a.example";
    setA.m_nPort = 1111;
    setA.m_nTimeout = 1000;
    setA.m_bFast = 1;
    setB.m_strServer = "b.example.with.a.longer.name";
    setB.m_nPort = 2222;
    setB.m_nTimeout = 2000;
    setB.m_bFast = 0;
    WriteWholeFile(strFile, "; other programs' settings\n[Other]\nKey=" + std::string(50000, 'v') + "\n");
    ASSERT_TRUE(setA.SaveSettings(strFile));

    std::mt19937 random(12345);
    int nKills = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int n = 0;; ++n)
                (n % 2 ? setA : setB).SaveSettings(strFile);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGKILL);
        int nStatus = 0;
        waitpid(pid, &nStatus, 0);
        ++nKills;

        CSettings loaded;
        loaded.LoadSettings(strFile);
        const bool bAllA = loaded.m_strServer == setA.m_strServer && loaded.m_nPort == setA.m_nPort &&
                           loaded.m_nTimeout == setA.m_nTimeout && loaded.m_bFast == setA.m_bFast;
        const bool bAllB = loaded.m_strServer == setB.m_strServer && loaded.m_nPort == setB.m_nPort &&
                           loaded.m_nTimeout == setB.m_nTimeout && loaded.m_bFast == setB.m_bFast;
        ASSERT_TRUE(bAllA || bAllB) << "after kill " << nKills << ": " << loaded.m_strServer << " "
                                    << loaded.m_nPort << " " << loaded.m_nTimeout << " " << loaded.m_bFast;
        ASSERT_NE(ReadWholeFile(strFile).find("[Other]\nKey=" + std::string(50000, 'v') + "\n"), std::string::npos);
    }
    EXPECT_GT(nKills, 20);
    RecordProperty("kills", nKills);
    // What the last kill left behind goes with the next save.
    ASSERT_TRUE(setA.SaveSettings(strFile));
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);
}
