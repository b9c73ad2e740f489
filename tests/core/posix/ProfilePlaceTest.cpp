// Where the profile lives on Linux.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/sys/AppNames.h"

TEST(ProfilePlace, ConfigDirectory)
{
    setenv("XDG_CONFIG_HOME", "/tmp/cfg-test", 1);
    EXPECT_EQ(GetProfilePath("kestrum"), "/tmp/cfg-test/kestrum.INI");
    // Without XDG_CONFIG_HOME the path falls back to .config under HOME. Both changes to the
    // environment outlast this test within the process.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(GetProfilePath("kestrum"), "/home/someone/.config/kestrum.INI");
}

TEST(ProfilePlace, NoOldPlace)
{
    EXPECT_EQ(GetOldProfilePath("kestrum"), "");
}
