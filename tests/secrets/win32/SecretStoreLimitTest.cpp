// The Credential Manager's limit on a password's size (2560 bytes; Wine keeps no limit).
#include <gtest/gtest.h>

#include "kit/sys/SecretStore.h"

TEST(SecretStoreLimit, LongerPasswordIsRefusedAndTheOldOneKept)
{
    const CSecretKey key{"limit.kestrum-test.invalid", 563, "alice"};
    ASSERT_EQ(SecretStoreSave(key, "kept"), ESecretStatus::Ok);
    EXPECT_EQ(SecretStoreSave(key, std::string(2561, 'x')), ESecretStatus::Failed);
    CSecret password;
    EXPECT_EQ(SecretStoreLookup(key, password), ESecretStatus::Ok);
    EXPECT_EQ(password.View(), "kept");
    EXPECT_EQ(SecretStoreErase(key), ESecretStatus::Ok);
}
