/*
 * Each test writes or saves an INI file in a temporary directory, loads it into a CSettings and
 * checks the public fields or the exact file text. Loading takes the file to read and optionally
 * an older one to fall back on; saving writes the [Setup] section. Server, Port, Timeout and Fast
 * are written every time, while the later keys are added only once set. Several tests load into an
 * object that already holds other values, so a field that a load left untouched would show up as a
 * wrong value.
 */
#include <gtest/gtest.h>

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

    // The Port under [Other] must not be taken for the one in [Setup], so the port is still the
    // default 119 while the timeout becomes 500.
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
    // Negative and zero values are not replaced by defaults or clamped: -3 and 0 go into the file
    // as they are and come back the same.
    settings.m_nPort = -3;
    settings.m_nTimeout = 0;
    settings.m_bFast = 0;
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), "[Setup]\nServer=\nPort=-3\nTimeout=0\nFast=0\n");

    CSettings loaded;
    // Server= is present but empty in the file, so the load has to overwrite this text with an
    // empty string. Treating an empty value as a missing key would leave "stale" behind.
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
    // The test makes neither config nor config/kestrum, so the save has to create both levels
    // before it can write the file.
    const std::string strFile = dir.File("config/kestrum/kestrum.INI");
    CSettings settings;
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), "[Setup]\nServer=\nPort=119\nTimeout=10000\nFast=1\n");
}

TEST(Settings, LongServerIsReadWholeUpToTheLimitAndCutBeyond)
{
    CTempDir dir;
    const std::string strFile = dir.File("Kestrum.INI");
    // 4094 characters is the longest server name kept. The first length fits exactly and must lose
    // nothing; the second is cut from 5000 to 4094 rather than dropped, so both rounds expect the
    // same size.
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
    // The explicit length of 18 is needed because the first byte is NUL: built from the bare
    // literal, the string would end there and the file would be empty.
    WriteWholeFile(strFile, std::string("\x00\xff\xfe garbage\n=\n[[[\n", 18));
    CSettings settings;
    settings.LoadSettings(strFile);
    EXPECT_EQ(settings.m_strServer, "");
    EXPECT_EQ(settings.m_nPort, 119);
    EXPECT_EQ(settings.m_bFast, 1);
}

TEST(Settings, OldProfileIsReadUntilTheFirstSave)
{
    CTempDir dir;
    const std::string strNew = dir.File("new/Kestrum.INI");
    const std::string strOld = dir.File("Kestrum.INI");
    WriteWholeFile(strOld, "[Setup]\nServer=old.host\nPort=8119\n");

    CSettings settings;
    // The new path does not exist yet, so the values come from the old file given as the second
    // argument.
    settings.LoadSettings(strNew, strOld);
    EXPECT_EQ(settings.m_strServer, "old.host");
    EXPECT_EQ(settings.m_nPort, 8119);

    settings.m_strServer = "new.host";
    ASSERT_TRUE(settings.SaveSettings(strNew));
    CSettings reloaded;
    reloaded.LoadSettings(strNew, strOld);
    EXPECT_EQ(reloaded.m_strServer, "new.host");
    // The port was never changed here, yet it is in the new file: a save writes the loaded values
    // too, so 8119 moves over together with the new server name.
    EXPECT_EQ(reloaded.m_nPort, 8119);
    EXPECT_EQ(ReadWholeFile(strOld), "[Setup]\nServer=old.host\nPort=8119\n"); // left alone
}

TEST(Settings, ConnectionKeysAreNewAndAFileWithoutThemStaysAsItWas)
{
    CTempDir dir;
    const std::string strFile = dir.File("Kestrum.INI");
    const std::string strOld = "[Setup]\nServer=news.example\nPort=119\nTimeout=10000\nFast=1\n";
    WriteWholeFile(strFile, strOld);
    CSettings settings;
    settings.LoadSettings(strFile);
    EXPECT_EQ(settings.m_nSecurity, 0);
    EXPECT_EQ(settings.m_strUser, "");
    EXPECT_EQ(settings.m_bPlainLogin, FALSE);
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), strOld); // nothing new until it is set

    settings.m_nSecurity = 2;
    settings.m_strUser = "alice";
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), strOld + "Security=2\nUser=alice\n");
    settings.m_nSecurity = 0; // back to plain text: the key stays, saying so
    ASSERT_TRUE(settings.SaveSettings(strFile));
    CSettings reread;
    reread.LoadSettings(strFile);
    EXPECT_EQ(reread.m_nSecurity, 0);
    EXPECT_EQ(reread.m_strUser, "alice");

    // TLS without a port means NNTPS's; a value the program does not know means TLS.
    WriteWholeFile(strFile, "[Setup]\nSecurity=1\n");
    // The same object is loaded again, so the port it held from the previous file, 119, has to
    // give way to 563, the default that goes with Security=1.
    reread.LoadSettings(strFile);
    EXPECT_EQ(reread.m_nPort, 563);
    WriteWholeFile(strFile, "[Setup]\nSecurity=7\nPort=119\n");
    reread.LoadSettings(strFile);
    EXPECT_EQ(reread.m_nSecurity, 1);
}

// The main dialog's "Search in descriptions too": any number but 0 is on; a profile without
// the key, as every older one, reads as off and is saved without it until the box is checked.
TEST(Settings, SearchDescriptionsIsReadAsOnOrOffAndWrittenOnceSet)
{
    CTempDir dir;
    const std::string strFile = dir.File("Kestrum.INI");
    const std::string strOld = "[Setup]\nServer=news.example\nPort=119\nTimeout=10000\nFast=1\n";
    const std::pair<const char*, BOOL> reads[] = {
        {"", FALSE}, {"SearchDescriptions=0\n", FALSE}, {"SearchDescriptions=1\n", TRUE},
        {"SearchDescriptions=2\n", TRUE}, {"SearchDescriptions=\n", FALSE}, {"SearchDescriptions=no\n", FALSE},
    };
    for (const auto& [pszKey, bExpected] : reads) {
        SCOPED_TRACE(pszKey);
        // The key is appended after the last line of strOld, which keeps it inside [Setup]. An
        // empty value and the word "no" hold no number and read as off.
        WriteWholeFile(strFile, strOld + pszKey);
        CSettings settings;
        settings.m_bSearchDescriptions = !bExpected; // every read sets it
        settings.LoadSettings(strFile);
        EXPECT_EQ(settings.m_bSearchDescriptions, bExpected);
    }

    WriteWholeFile(strFile, strOld);
    CSettings settings;
    settings.LoadSettings(strFile);
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), strOld);
    settings.m_bSearchDescriptions = TRUE;
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), strOld + "SearchDescriptions=1\n");
    settings.m_bSearchDescriptions = FALSE; // unchecked again: the key stays, saying so
    ASSERT_TRUE(settings.SaveSettings(strFile));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(strFile)), strOld + "SearchDescriptions=0\n");
    CSettings reread;
    // Preset to TRUE so that the FALSE expected below can only come from the saved
    // SearchDescriptions=0.
    reread.m_bSearchDescriptions = TRUE;
    reread.LoadSettings(strFile);
    EXPECT_EQ(reread.m_bSearchDescriptions, FALSE);
}
