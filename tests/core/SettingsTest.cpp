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

TEST(Settings, DefaultsWhenFileOrKeysAreMissing)
{
    CTempDir dir;
    CSettings settings;
    settings.LoadSettings(dir.File("none.INI"));
    EXPECT_EQ(settings.m_strServer, "");
    EXPECT_EQ(settings.m_nPort, 119);
    EXPECT_EQ(settings.m_nTimeout, 10000);
    EXPECT_EQ(settings.m_bFast, 1);

    WriteWholeFile(dir.File("some.INI"), "[Setup]\nTimeout=500\n[Other]\nPort=1\n");
    settings.LoadSettings(dir.File("some.INI"));
    EXPECT_EQ(settings.m_nTimeout, 500);
    EXPECT_EQ(settings.m_nPort, 119);
}

TEST(Settings, SaveWritesAllFourKeysInOrder)
{
    CTempDir dir;
    const std::string strFile = dir.File("Kestrum.INI");
    CSettings settings;
    settings.m_strServer = "";
    settings.m_nPort = -3;
    settings.m_nTimeout = 0;
    settings.m_bFast = 0;
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), "[Setup]\nServer=\nPort=-3\nTimeout=0\nFast=0\n");

    CSettings loaded;
    loaded.m_strServer = "stale";
    loaded.LoadSettings(strFile);
    EXPECT_EQ(loaded.m_strServer, "");
    EXPECT_EQ(loaded.m_nPort, -3);
    EXPECT_EQ(loaded.m_nTimeout, 0);
    EXPECT_EQ(loaded.m_bFast, 0);
}

TEST(Settings, SaveCreatesTheConfigDirectory)
{
    CTempDir dir;
    const std::string strFile = dir.File("config/kestrum/kestrum.INI");
    CSettings settings;
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), "[Setup]\nServer=\nPort=119\nTimeout=10000\nFast=1\n");
}

TEST(Settings, LongServerIsReadWholeUpToTheLimitAndCutBeyond)
{
    CTempDir dir;
    const std::string strFile = dir.File("Kestrum.INI");
    for (const std::size_t nLength : {std::size_t{4094}, std::size_t{5000}}) {
        WriteWholeFile(strFile, "[Setup]\nServer=" + std::string(nLength, 'h') + "\n");
        CSettings settings;
        settings.LoadSettings(strFile);
        EXPECT_EQ(settings.m_strServer.size(), 4094u);
    }
}

TEST(Settings, JunkFileGivesDefaults)
{
    CTempDir dir;
    const std::string strFile = dir.File("Kestrum.INI");
    WriteWholeFile(strFile, std::string("\x00\xff\xfe garbage\n=\n[[[\n", 18));
    CSettings settings;
    settings.LoadSettings(strFile);
    EXPECT_EQ(settings.m_strServer, "");
    EXPECT_EQ(settings.m_nPort, 119);
    EXPECT_EQ(settings.m_bFast, 1);
}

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

TEST(Settings, OldProfileIsReadUntilTheFirstSave)
{
    CTempDir dir;
    const std::string strNew = dir.File("new/Kestrum.INI");
    const std::string strOld = dir.File("Kestrum.INI");
    WriteWholeFile(strOld, "[Setup]\nServer=old.host\nPort=8119\n");

    CSettings settings;
    settings.LoadSettings(strNew, strOld);
    EXPECT_EQ(settings.m_strServer, "old.host");
    EXPECT_EQ(settings.m_nPort, 8119);

    settings.m_strServer = "new.host";
    ASSERT_TRUE(settings.SaveSettings(strNew));
    CSettings reloaded;
    reloaded.LoadSettings(strNew, strOld);
    EXPECT_EQ(reloaded.m_strServer, "new.host");
    EXPECT_EQ(reloaded.m_nPort, 8119);
    EXPECT_EQ(ReadWholeFile(strOld), "[Setup]\nServer=old.host\nPort=8119\n"); // left alone
}
