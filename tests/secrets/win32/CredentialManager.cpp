#include "StoreUnderTest.h"

void UseStoreUnderTest()
{
    // The Credential Manager is part of every logon session (and of Wine's).
}

std::vector<std::string> StoreUnderTestFolders()
{
    return {};
}
