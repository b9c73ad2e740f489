// Where the profile lives on Windows: the user's application-data folder, with the Windows
// directory's file of older versions read until the first save.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "kestrum/Settings.h"
#include "kit/sys/AppNames.h"

TEST(ProfilePlace, ApplicationDataFolder)
{
    const char* pszAppData = std::getenv("APPDATA");
    ASSERT_NE(pszAppData, nullptr);
    EXPECT_EQ(GetProfilePath("Kestrum"), std::string(pszAppData) + "\\Kestrum.INI");

    const std::string strOld = GetOldProfilePath("Kestrum");
    const std::size_t nSlash = strOld.rfind('\\');
    ASSERT_NE(nSlash, std::string::npos);
    EXPECT_EQ(strOld.substr(nSlash), "\\Kestrum.INI");
    // The Windows directory: the one holding the system's own programs.
    EXPECT_TRUE(std::filesystem::exists(strOld.substr(0, nSlash) + "\\notepad.exe")) << strOld;
}

TEST(ProfilePlace, OldSettingsCarryOverAndTheFirstSaveWritesTheNewPlace)
{
    // A name of this run's own, so no other run's files are touched.
    const std::string strName = "KestrumTest" + std::to_string(GetCurrentProcessId());
    const std::string strNew = GetProfilePath(strName);
    const std::string strOld = GetOldProfilePath(strName);
    std::filesystem::remove(strNew);
    WriteWholeFile(strOld, "[Setup]\r\nServer=old.host\r\nTimeout=500\r\n");

    CSettings settings;
    settings.LoadSettings(strNew, strOld);
    EXPECT_EQ(settings.m_strServer, "old.host");
    EXPECT_EQ(settings.m_nTimeout, 500);

    settings.m_strServer = "new.host";
    EXPECT_TRUE(settings.SaveSettings(strNew));
    CSettings reloaded;
    reloaded.LoadSettings(strNew, strOld);
    EXPECT_EQ(reloaded.m_strServer, "new.host");
    EXPECT_EQ(reloaded.m_nTimeout, 500);
    EXPECT_EQ(ReadWholeFile(strOld), "[Setup]\r\nServer=old.host\r\nTimeout=500\r\n");

    std::filesystem::remove(strNew);
    std::filesystem::remove(strOld);
}
