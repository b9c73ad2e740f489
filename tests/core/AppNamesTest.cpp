/*
 * Checks the names DeriveAppNames makes from an executable's path, in Windows and POSIX spelling:
 * a table pairs paths with expected names, and a last check passes an application name explicitly.
 */
#include <gtest/gtest.h>

#include "kit/sys/AppNames.h"

TEST(AppNames, DerivedFromTheExecutablePath)
{
    // The help path is cut at the last period of the whole path, the names only within the part
    // after the last separator, where a drive's colon counts too.
    struct {
        const char* pszPath;
        const char* pszExe, *pszHelp, *pszProfile;
    } const cases[] = {
        {"D:\\Apps\\Kestrum.exe", "Kestrum", "D:\\Apps\\Kestrum.HLP", "Kestrum.INI"},
        {"/usr/bin/kestrum", "kestrum", "/usr/bin/kestrum.HLP", "kestrum.INI"},
        {"/opt/k.v2/kestrum", "kestrum", "/opt/k.HLP", "kestrum.INI"}, // period in a directory
        {"C:Kestrum.EXE", "Kestrum", "C:Kestrum.HLP", "Kestrum.INI"},
        {"/home/u/Neu.Name.exe", "Neu.Name", "/home/u/Neu.Name.HLP", "Neu.Name.INI"},
    };
    for (const auto& c : cases) {
        const CAppNames names = DeriveAppNames(c.pszPath);
        EXPECT_EQ(names.m_strExeName, c.pszExe) << c.pszPath;
        EXPECT_EQ(names.m_strAppName, c.pszExe) << c.pszPath;
        EXPECT_EQ(names.m_strHelpPath, c.pszHelp) << c.pszPath;
        EXPECT_EQ(names.m_strProfileName, c.pszProfile) << c.pszPath;
    }
    EXPECT_EQ(DeriveAppNames("/x/Kestrum", "Other").m_strAppName, "Other");
}
