// Where the Windows build looks for the netrc: %HOME% when set, else the user's folder; the
// file ".netrc", or "_netrc" when only that one exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"
#include "kit/sys/FileAccess.h"

namespace {

// Sets (or, when empty, clears) a variable for one scope, putting back what was there.
class CEnvFor {
public:
    CEnvFor(const char* pszName, const std::string& strValue) : m_strName(pszName)
    {
        if (const char* pszOld = std::getenv(pszName))
            m_strOld = pszOld;
        _putenv_s(pszName, strValue.c_str());
    }
    ~CEnvFor() { _putenv_s(m_strName.c_str(), m_strOld ? m_strOld->c_str() : ""); }

private:
    std::string m_strName;
    std::optional<std::string> m_strOld;
};

} // namespace

TEST(FindSetup, WindowsNetrcInHomeElseTheUsersFolderDottedElseUnderscored)
{
    CTempDir home, profile;
    {
        const CEnvFor setHome("HOME", home.Path());
        const CEnvFor setProfile("USERPROFILE", profile.Path());
        EXPECT_EQ(GetNetrcPath(), home.File(".netrc")); // neither exists: the usual name
        WriteWholeFile(home.File("_netrc"), "machine h login u password p\n");
        EXPECT_EQ(GetNetrcPath(), home.File("_netrc"));
        WriteWholeFile(home.File(".netrc"), "machine h login u password p\n");
        EXPECT_EQ(GetNetrcPath(), home.File(".netrc")); // both: the dotted one, as curl
    }
    {
        const CEnvFor clearHome("HOME", "");
        const CEnvFor setProfile("USERPROFILE", profile.Path());
        WriteWholeFile(profile.File("_netrc"), "machine h login u password p\n");
        EXPECT_EQ(GetNetrcPath(), profile.File("_netrc"));
    }
}
