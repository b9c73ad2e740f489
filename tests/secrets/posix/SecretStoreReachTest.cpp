// The Secret Service's answers that depend on the session: no bus to reach, and a keyring that
// is locked. Each call runs in a fresh process (secret_store_probe), since a process keeps the
// first session bus it reached.
#include <gtest/gtest.h>

#include "Process.h"
#include "StoreUnderTest.h"
#include "TempDir.h"
#include "kit/sys/SecretStore.h"
#include "posix/SecretService.h"

namespace {

// The outcome's name, run with the environment changed by env(1)'s arguments.
std::string Probe(std::vector<std::string> envArgs, const std::vector<std::string>& call)
{
    envArgs.push_back(SECRET_STORE_PROBE);
    envArgs.insert(envArgs.end(), call.begin(), call.end());
    const CProcessResult result = RunProcess("/usr/bin/env", envArgs);
    return result.m_strOut.substr(0, result.m_strOut.find('\n')) + result.m_strErr;
}

const std::vector<std::vector<std::string>> CALLS = {
    {"lookup", "news.kestrum-test.invalid", "563", "alice"},
    {"save", "news.kestrum-test.invalid", "563", "alice", "s3cret"},
    {"erase", "news.kestrum-test.invalid", "563", "alice"},
};

} // namespace

TEST(SecretStoreReach, NoSessionBusIsUnavailable)
{
    const CTempDir empty; // a runtime folder without a bus in it
    const struct {
        const char* pszCase;
        std::vector<std::string> env;
    } CASES[] = {
        {"no bus address", {"-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "DISPLAY",
                            "XDG_RUNTIME_DIR=" + empty.Path()}},
        {"nothing at the address", {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + empty.File("bus")}},
    };
    for (const auto& c : CASES)
        for (const std::vector<std::string>& call : CALLS)
            EXPECT_EQ(Probe(c.env, call), "Unavailable") << c.pszCase << ", " << call[0];
}

TEST(SecretStoreReach, LockedKeyringIsFailedNeverNotFound)
{
    const CSecretService service;
    ASSERT_FALSE(service.Address().empty()) << service.Error();
    const std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + service.Address()};
    ASSERT_EQ(Probe(env, CALLS[1]), "Ok");
    ASSERT_TRUE(service.LockKeyring());
    // The secret is there but cannot be read, replaced or removed: saying NotFound would make
    // the program ask for a password it has, and an Ok erase would leave it behind unseen.
    EXPECT_EQ(Probe(env, CALLS[0]), "Failed");
    EXPECT_EQ(Probe(env, CALLS[1]), "Failed");
    EXPECT_EQ(Probe(env, CALLS[2]), "Failed");
}

// In this process: the store's connection outlives the keyring it was opened to.
TEST(SecretStoreReach, KeyringStartedAgainIsReachedAgain)
{
    UseStoreUnderTest();
    const CSecretKey key{"restart.kestrum-test.invalid", 563, "alice"};
    ASSERT_EQ(SecretStoreSave(key, "s3cret"), ESecretStatus::Ok);
    ASSERT_TRUE(ServiceUnderTest()->RestartKeyring());
    CSecret password;
    EXPECT_EQ(SecretStoreLookup(key, password), ESecretStatus::Ok);
    EXPECT_EQ(password.View(), "s3cret");
    EXPECT_EQ(SecretStoreErase(key), ESecretStatus::Ok);
}
