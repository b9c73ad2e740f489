// The secret store against the platform's real one (StoreUnderTest.h).
#include <gtest/gtest.h>

#include <filesystem>

#include "StoreUnderTest.h"
#include "TempDir.h"
#include "TestEnvironment.h"
#include "kestrum/Settings.h"
#include "kit/sys/AppNames.h"
#include "kit/sys/SecretStore.h"

namespace {

const CSecretKey ALICE{"news.kestrum-test.invalid", 563, "alice"};

// Each test removes its secrets again, before and after: on Windows the store is the user's.
class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override { UseStoreUnderTest(); }
    void TearDown() override
    {
        for (const CSecretKey& key : m_keys)
            SecretStoreErase(key);
    }
    const CSecretKey& Use(const CSecretKey& key)
    {
        m_keys.push_back(key);
        EXPECT_EQ(SecretStoreErase(key), ESecretStatus::Ok);
        return key;
    }
    static std::string Lookup(const CSecretKey& key, ESecretStatus expected)
    {
        CSecret password("untouched");
        EXPECT_EQ(SecretStoreLookup(key, password), expected)
            << key.m_strUser << "@" << key.m_strServer << ":" << key.m_nPort;
        return std::string(password.View());
    }

private:
    std::vector<CSecretKey> m_keys;
};

} // namespace

TEST_F(SecretStoreTest, PasswordIsFoundUnderItsOwnKeyOnly)
{
    const CSecretKey NEIGHBOURS[] = {
        {"news.kestrum-test.invalid", 119, "alice"},  // another port
        {"news.kestrum-test.invalid", 563, "bob"},    // another user
        {"news.kestrum-test.invalid", 563, "alic"},   // part of the user name
        {"news.kestrum-test.invalid", 563, ""},       // no user name
        {"news2.kestrum-test.invalid", 563, "alice"}, // another server
        {"news.kestrum-test", 563, "alice"},          // part of the server name
    };
    for (const CSecretKey& key : NEIGHBOURS)
        Use(key);
    ASSERT_EQ(SecretStoreSave(Use(ALICE), "s3cret"), ESecretStatus::Ok);
    EXPECT_EQ(Lookup(ALICE, ESecretStatus::Ok), "s3cret");
    for (const CSecretKey& key : NEIGHBOURS)
        EXPECT_EQ(Lookup(key, ESecretStatus::NotFound), "untouched");
}

// Keys whose texts go beyond a plain name, each kept apart from the others.
TEST_F(SecretStoreTest, KeysOfAnyTextAreKeptApart)
{
    const CSecretKey KEYS[] = {
        {"news.kestrum-test.invalid", 563, "m\xFC" "ller"}, // Windows-1252, as the dialogs give it
        {"news.kestrum-test.invalid", 563, "muller"},
        {"news.kestrum-test.invalid", 563, "alice@isp.example"}, // e-mail addresses as logins
        {"news.kestrum-test.invalid", 563, "alice@isp"},
        {"::1", 563, "alice"}, // an IPv6 address: colons like the port's
        {"::1:563", 0, "alice"},
        {"news.kestrum-test.invalid", 70000, "a\x80 b"}, // a port out of range is still a key
    };
    for (std::size_t i = 0; i < std::size(KEYS); ++i)
        ASSERT_EQ(SecretStoreSave(Use(KEYS[i]), "password " + std::to_string(i)), ESecretStatus::Ok);
    for (std::size_t i = 0; i < std::size(KEYS); ++i)
        EXPECT_EQ(Lookup(KEYS[i], ESecretStatus::Ok), "password " + std::to_string(i));
}

TEST_F(SecretStoreTest, PasswordComesBackByteForByte)
{
    std::string strAllBytes; // every byte but NUL, 2560 in all: the Credential Manager's limit
    for (int i = 0; strAllBytes.size() < 2560; ++i)
        strAllBytes += static_cast<char>(1 + i % 255);
    const struct {
        const char* pszCase;
        std::string strPassword;
    } CASES[] = {
        {"ASCII with the key's separators", "p@ss word:563 \"x\" \\"},
        {"UTF-8", "p\xC3\xA4sswort \xE2\x82\xAC \xF0\x9F\x94\x91"},
        {"Windows-1252", "p\xE4sswort \x80"},
        {"empty", ""},
        {"2560 bytes, all values", strAllBytes},
    };
    Use(ALICE);
    for (const auto& c : CASES) {
        ASSERT_EQ(SecretStoreSave(ALICE, c.strPassword), ESecretStatus::Ok) << c.pszCase;
        EXPECT_EQ(Lookup(ALICE, ESecretStatus::Ok), c.strPassword) << c.pszCase;
    }
}

TEST_F(SecretStoreTest, SavingAgainReplaces)
{
    ASSERT_EQ(SecretStoreSave(Use(ALICE), "first"), ESecretStatus::Ok);
    ASSERT_EQ(SecretStoreSave(ALICE, "second"), ESecretStatus::Ok);
    EXPECT_EQ(Lookup(ALICE, ESecretStatus::Ok), "second");
    // One erase leaves nothing: the first was replaced, not kept beside the second.
    ASSERT_EQ(SecretStoreErase(ALICE), ESecretStatus::Ok);
    EXPECT_EQ(Lookup(ALICE, ESecretStatus::NotFound), "untouched");
}

TEST_F(SecretStoreTest, EraseRemovesItsOwnKeyOnly)
{
    const CSecretKey BOB{ALICE.m_strServer, ALICE.m_nPort, "bob"};
    ASSERT_EQ(SecretStoreSave(Use(ALICE), "alice's"), ESecretStatus::Ok);
    ASSERT_EQ(SecretStoreSave(Use(BOB), "bob's"), ESecretStatus::Ok);
    EXPECT_EQ(SecretStoreErase(ALICE), ESecretStatus::Ok);
    EXPECT_EQ(Lookup(ALICE, ESecretStatus::NotFound), "untouched");
    EXPECT_EQ(Lookup(BOB, ESecretStatus::Ok), "bob's");
    EXPECT_EQ(SecretStoreErase(ALICE), ESecretStatus::Ok); // nothing left to remove
}

TEST_F(SecretStoreTest, ErasingWhatWasNeverSavedIsOk)
{
    EXPECT_EQ(SecretStoreErase(Use({"never.kestrum-test.invalid", 119, "nobody"})), ESecretStatus::Ok);
}

// The program keeps the server and the user in its profile and the password in the store only:
// neither the profile nor the store's own files hold it in the clear.
TEST_F(SecretStoreTest, PasswordIsInNoFileInTheClear)
{
    const std::string strPassword = "Clear-Text-Check-7Qx";
    const CTempDir home;
    PointProfileDirectoryAt(home.Path());
    CSettings settings;
    settings.m_strServer = ALICE.m_strServer;
    settings.m_nPort = ALICE.m_nPort;
    settings.m_nSecurity = 1;
    settings.m_strUser = ALICE.m_strUser;
    const std::string strProfile = GetProfilePath("kestrum");
    ASSERT_TRUE(settings.SaveSettings(strProfile));
    ASSERT_EQ(SecretStoreSave(Use(ALICE), strPassword), ESecretStatus::Ok);
    ASSERT_NE(ReadWholeFile(strProfile).find("alice"), std::string::npos) << "the profile was not written";

    std::vector<std::string> folders = StoreUnderTestFolders();
    folders.push_back(home.Path());
    int nFiles = 0;
    for (const std::string& strFolder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(strFolder)) {
            if (!entry.is_regular_file())
                continue;
            ++nFiles;
            EXPECT_EQ(ReadWholeFile(entry.path().string()).find(strPassword), std::string::npos)
                << entry.path();
        }
    }
    EXPECT_GE(nFiles, 1);
}
