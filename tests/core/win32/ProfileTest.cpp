// The profile on Windows: the platform's own private-profile functions behind the kit's
// calls, with full paths, values of any length, and no line breaks smuggled into the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "kit/sys/Profile.h"

namespace {

class ProfileTest : public testing::Test {
protected:
    CTempDir m_dir;
    // Initialised from m_dir, so it must stay declared after it. The file itself is not created
    // here; a test that needs content writes it first.
    std::string m_strFile = m_dir.File("Kestrum.INI");
};

} // namespace

TEST_F(ProfileTest, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite)
{
    EXPECT_EQ(ProfileGetString("Setup", "Server", "dflt", m_strFile), "dflt");
    EXPECT_EQ(ProfileGetInt("Setup", "Port", 119, m_strFile), 119);
    EXPECT_FALSE(ProfileExists(m_strFile));

    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "news.example", m_strFile));
    EXPECT_TRUE(ProfileExists(m_strFile));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Setup]\r\nServer=news.example\r\n");
    // Section and key names match regardless of case, though the file keeps the spelling it was
    // written with.
    EXPECT_EQ(ProfileGetString("setup", "SERVER", "", m_strFile), "news.example");
}

TEST_F(ProfileTest, OtherSectionsAndKeysAreKept)
{
    // Server stands in both sections, with [Other] first, so a write that matched the key alone
    // would change the wrong line.
    WriteWholeFile(m_strFile, "[Other]\r\nServer=keep.me\r\n[Setup]\r\nServer=old\r\nExtra=1\r\n");
    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "new", m_strFile));
    ASSERT_TRUE(ProfileWriteString("Setup", "Port", "8119", m_strFile));
    EXPECT_EQ(ProfileGetString("Other", "Server", "", m_strFile), "keep.me");
    EXPECT_EQ(ProfileGetString("Setup", "Server", "", m_strFile), "new");
    EXPECT_EQ(ProfileGetString("Setup", "Extra", "", m_strFile), "1");
    EXPECT_EQ(ProfileGetInt("Setup", "Port", 119, m_strFile), 8119);
}

TEST_F(ProfileTest, LongValuesAreReadWhole)
{
    // The lengths sit around 4095 and well past it, so reading through a fixed buffer of 4096
    // bytes would cut the longest value.
    for (const std::size_t nLength : {std::size_t{4094}, std::size_t{4095}, std::size_t{10000}}) {
        const std::string strValue(nLength, 'h');
        WriteWholeFile(m_strFile, "[Setup]\r\nServer=" + strValue + "\r\n");
        EXPECT_EQ(ProfileGetString("Setup", "Server", "", m_strFile), strValue) << nLength;
    }
}

TEST_F(ProfileTest, IntegersAndEmptyValues)
{
    struct {
        const char* pszValue;
        // Digits are read up to the first other character, so "12abc" gives 12. An empty value
        // gives the caller's default, 119.
        int nExpected;
    } const cases[] = {{"8119", 8119}, {"-5", -5}, {"12abc", 12}, {"", 119}};
    for (const auto& c : cases) {
        WriteWholeFile(m_strFile, std::string("[Setup]\r\nPort=") + c.pszValue + "\r\n");
        EXPECT_EQ(ProfileGetInt("Setup", "Port", 119, m_strFile), c.nExpected) << c.pszValue;
    }
}

TEST_F(ProfileTest, LineBreaksAndMissingDirectoriesFailTheWrite)
{
    WriteWholeFile(m_strFile, "[Setup]\r\nServer=a\r\n");
    // A line break in the value would start a new line in the file, which could then read as a key
    // or section of its own. The write is refused, and the last check shows the old text intact.
    EXPECT_FALSE(ProfileWriteString("Setup", "Server", "two\nlines", m_strFile));
    EXPECT_FALSE(ProfileWriteString("Setup", "Server", "two\rlines", m_strFile));
    // Unlike SaveSettings, this call does not create missing directories.
    EXPECT_FALSE(ProfileWriteString("Setup", "Server", "x", m_dir.File("no/such/dir/K.INI")));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Setup]\r\nServer=a\r\n");
}
