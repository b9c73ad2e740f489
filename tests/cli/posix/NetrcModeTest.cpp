// A netrc that others can read is not used (POSIX file modes).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "cli/Netrc.h"

TEST(FindSetup, NetrcReadableByOthersIsRefused)
{
    CTempDir dir;
    WriteWholeFile(dir.File("netrc"), "machine h login u password p\n");
    chmod(dir.File("netrc").c_str(), 0640);
    const CNetrcLookup refused = LookUpNetrc(dir.File("netrc"), "h", "");
    EXPECT_FALSE(refused.m_entry);
    EXPECT_NE(refused.m_strError.find("can be read by other users"), std::string::npos);
    chmod(dir.File("netrc").c_str(), 0600);
    EXPECT_TRUE(LookUpNetrc(dir.File("netrc"), "h", "").m_entry);
}
