/*
 * Exercises the profile functions on real files and compares the bytes on disk, so that line ends,
 * spacing and the order of sections and keys count as results. A test usually puts a file down
 * whole, makes one or more write calls, and reads the file back whole. The functions get the path
 * on every call, so the file itself is the state that passes from one call to the next. Where a
 * write must fail, the test also checks that the old contents are still there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "kit/sys/Profile.h"

namespace {

class ProfileTest : public testing::Test {
protected:
    // Must stay declared before m_strFile, whose initializer calls it. The test framework builds a
    // new fixture for each test, so no test sees another's m_dir.
    CTempDir m_dir;
    // Only a path: no file exists under it until a test writes one.
    std::string m_strFile = m_dir.File("Kestrum.INI");
};

} // namespace

TEST_F(ProfileTest, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite)
{
    EXPECT_EQ(ProfileGetString("Setup", "Server", "dflt", m_strFile), "dflt");
    EXPECT_EQ(ProfileGetInt("Setup", "Port", 119, m_strFile), 119);
    // Reading with a default must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(m_strFile));

    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "news.example", m_strFile));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Setup]\nServer=news.example\n");
}

TEST_F(ProfileTest, NamesCompareWithoutCaseAndTheRestOfTheFileIsKept)
{
    // The same key stands in [Other] first, so a lookup that ignored sections would find keep.me.
    // The lower-case section name, the padded key and the CRLF line ends each test a separate
    // rule.
    const std::string strBefore =
        "; settings of several programs\r\n"
        "[Other]\r\n"
        "Server=keep.me\r\n"
        "\r\n"
        "[setup]\r\n"
        "  SERVER = old.host  \r\n"
        "Extra=1\r\n"
        "\r\n"
        "[Last]\r\n"
        "Key=v\r\n";
    WriteWholeFile(m_strFile, strBefore);

    EXPECT_EQ(ProfileGetString("SETUP", "server", "", m_strFile), "old.host");
    EXPECT_EQ(ProfileGetString("Setup", "Missing", "d", m_strFile), "d");
    EXPECT_EQ(ProfileGetString("Nowhere", "Server", "d", m_strFile), "d");

    // The line is replaced where it stands: the file's spelling SERVER stays, while the spaces
    // around the name and value go.
    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "new.host", m_strFile));
    // A new key goes after the section's last line that is not blank, so the blank line before
    // [Last] still separates the two sections. It takes the file's CRLF.
    ASSERT_TRUE(ProfileWriteString("Setup", "Port", "8119", m_strFile));
    EXPECT_EQ(ReadWholeFile(m_strFile),
              "; settings of several programs\r\n"
              "[Other]\r\n"
              "Server=keep.me\r\n"
              "\r\n"
              "[setup]\r\n"
              "SERVER=new.host\r\n"
              "Extra=1\r\n"
              "Port=8119\r\n"
              "\r\n"
              "[Last]\r\n"
              "Key=v\r\n");
}

TEST_F(ProfileTest, NewSectionGoesAtTheEndAfterABlankLine)
{
    WriteWholeFile(m_strFile, "[Other]\nA=1"); // no line end on the last line
    // The unfinished last line has to be ended first, or the result would run together as
    // A=1[Setup].
    ASSERT_TRUE(ProfileWriteString("Setup", "Fast", "0", m_strFile));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Other]\nA=1\n\n[Setup]\nFast=0\n");
}

TEST_F(ProfileTest, IntegersReadAsThePlatformReadsThem)
{
    // Text without leading digits gives 0, not the default: abc reads as 0, while 12abc stops at
    // the letter and gives 12. 4294967297 is 2^32 + 1, so its low 32 bits leave 1.
    struct {
        const char* pszValue;
        int nExpected;
    } const cases[] = {
        {"8119", 8119}, {"-5", -5}, {"  42", 42}, {"+7", 7}, {"12abc", 12}, {"abc", 0},
        {"0x1F", 31},   {"\"99\"", 99}, {"4294967297", 1}, // wraps at 32 bits
        {"", 119},      // an empty value gives the default, like an absent key
    };
    for (const auto& c : cases) {
        WriteWholeFile(m_strFile, std::string("[Setup]\nPort=") + c.pszValue + "\n");
        // The default 119 is the expected result for the empty value alone, so a default returned
        // by mistake shows in the other rows.
        EXPECT_EQ(ProfileGetInt("Setup", "Port", 119, m_strFile), c.nExpected) << c.pszValue;
    }
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileAndNoLeftovers)
{
    WriteWholeFile(m_strFile, "[Setup]\nServer=a\n");
    // Written as it is, this value would put a second line into the file, so the write is refused.
    EXPECT_FALSE(ProfileWriteString("Setup", "Server", "two\nlines", m_strFile));
    EXPECT_FALSE(ProfileWriteString("Setup", "Server", "x", m_dir.File("no/such/dir/K.INI")));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Setup]\nServer=a\n");

    // A write that succeeds comes last, so the count below covers leftovers of the two failures as
    // well as its own temporary file.
    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "b", m_strFile));
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        ++nFiles;
    EXPECT_EQ(nFiles, 1); // the temporary file was renamed over the profile
}

TEST_F(ProfileTest, SeveralKeysGoInOneWriteAndKeepTheRest)
{
    WriteWholeFile(m_strFile, "[Other]\nA=1\n[Setup]\nPort=1\nExtra=x\n");
    // Port exists and changes in place; Server and Fast are new and follow Extra in the order
    // given.
    ASSERT_TRUE(ProfileWriteSection("Setup", {{"Server", "s"}, {"Port", "2"}, {"Fast", "0"}}, m_strFile));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Other]\nA=1\n[Setup]\nPort=2\nExtra=x\nServer=s\nFast=0\n");
    // A value that would add a line refuses the whole write.
    EXPECT_FALSE(ProfileWriteSection("Setup", {{"Server", "t"}, {"Port", "3\n[Evil]"}}, m_strFile));
    // Server precedes the refused Port in the list, so still reading s shows that no part of the
    // write was done.
    EXPECT_EQ(ProfileGetString("Setup", "Server", "", m_strFile), "s");
}

// A byte-order mark at the start is no part of the first line, and stays when written.
TEST_F(ProfileTest, ByteOrderMarkIsSkippedWhenReadAndKeptWhenWritten)
{
    WriteWholeFile(m_strFile, "\xEF\xBB\xBF[Setup]\r\nServer=bom.example\r\n");
    // If the mark counted as text, the first line would not begin with a bracket, the section
    // would not be found and the empty default would come back.
    EXPECT_EQ(ProfileGetString("Setup", "Server", "", m_strFile), "bom.example");
    ASSERT_TRUE(ProfileWriteString("Setup", "Port", "8119", m_strFile));
    EXPECT_EQ(ReadWholeFile(m_strFile), "\xEF\xBB\xBF[Setup]\r\nServer=bom.example\r\nPort=8119\r\n");
}

TEST_F(ProfileTest, ReadOnlyProfileIsNotReplaced)
{
    WriteWholeFile(m_strFile, "[Setup]\nServer=a\n");
    // Renaming over a file needs write permission on its directory, not on the file, so this mode
    // alone would not stop the replacement.
    std::filesystem::permissions(m_strFile, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_FALSE(ProfileWriteString("Setup", "Server", "b", m_strFile)); // also for root
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Setup]\nServer=a\n");
    EXPECT_EQ(std::filesystem::status(m_strFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

// A profile kept elsewhere and linked: the link stays, the file it points to gets the value,
// with its permissions.
TEST_F(ProfileTest, SymbolicLinkIsWrittenThrough)
{
    std::filesystem::create_directory(m_dir.File("real"));
    const std::string strReal = m_dir.File("real/kestrum.INI");
    WriteWholeFile(strReal, "[Setup]\nServer=a\n");
    std::filesystem::permissions(strReal, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A relative target is resolved from the link's own directory, not from the working directory.
    std::filesystem::create_symlink("real/kestrum.INI", m_strFile); // relative, as users make them

    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "b", m_strFile));
    // A rename onto the link's path would put a plain file in place of the link and leave the real
    // file with its old value.
    EXPECT_TRUE(std::filesystem::is_symlink(m_strFile));
    EXPECT_EQ(ReadWholeFile(strReal), "[Setup]\nServer=b\n");
    EXPECT_EQ(std::filesystem::status(strReal).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A crash between writing the temporary file and renaming it leaves the file behind; the
// next write removes it.
TEST_F(ProfileTest, TemporaryFileLeftByACrashIsRemovedByTheNextWrite)
{
    WriteWholeFile(m_strFile, "[Setup]\nServer=a\n");
    WriteWholeFile(m_strFile + ".tmp-12345", "[Setup]\nServer=half");
    ASSERT_TRUE(ProfileWriteString("Setup", "Server", "b", m_strFile));
    EXPECT_FALSE(std::filesystem::exists(m_strFile + ".tmp-12345"));
    EXPECT_EQ(ReadWholeFile(m_strFile), "[Setup]\nServer=b\n");
}
