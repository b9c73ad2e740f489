// Where the POSIX build looks for the netrc: $HOME, else the home the user database names
// (a program started without HOME, as by a service manager or env -i).
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/sys/FileAccess.h"

TEST(FindSetup, NetrcInHomeElseInTheUsersHomeFromTheUserDatabase)
{
    const passwd* pUser = getpwuid(getuid());
    ASSERT_NE(pUser, nullptr);
    const std::string strFromDatabase = std::string(pUser->pw_dir) + "/.netrc";
    std::optional<std::string> strHome;
    if (const char* pszHome = std::getenv("HOME"))
        strHome = pszHome;

    setenv("HOME", "/home/somebody-else", 1);
    EXPECT_EQ(GetNetrcPath(), "/home/somebody-else/.netrc");
    unsetenv("HOME");
    EXPECT_EQ(GetNetrcPath(), strFromDatabase);
    setenv("HOME", "", 1); // set but empty: no home either
    EXPECT_EQ(GetNetrcPath(), strFromDatabase);

    if (strHome)
        setenv("HOME", strHome->c_str(), 1);
    else
        unsetenv("HOME");
}
