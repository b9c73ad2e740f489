#pragma once
#include <string>
#include <vector>

// The real store the tests use. Linux: a private Secret Service (posix/secret-service.sh) on a
// private session bus, started for this test process on first use and ended when it exits,
// so no test touches the keyring of whoever runs it. Windows: the Credential Manager (Wine's
// in the Windows tests), where each test removes the secrets it made.
void UseStoreUnderTest();

// The folders where that store keeps what it holds, searched for a password in the clear
// (none on Windows: the platform's own files, encrypted for the user).
std::vector<std::string> StoreUnderTestFolders();
