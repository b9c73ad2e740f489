#pragma once
#include <map>
#include <string>
#include <tuple>

#include "kit/sys/SecretStore.h"

// The memory back end's secret store: SecretStore.h over a map in this process, which ends
// with it. Tests (and the Qt and Win32 window tests, which must never touch a user's real
// store) link it in place of the platform's; these functions let a test look inside.
using CMemorySecrets = std::map<std::tuple<std::string, int, std::string>, std::string>;

// Empties the store and makes it reachable again.
void MemorySecretStoreReset();
// What the store holds, keyed by server, port and user.
CMemorySecrets MemorySecretStoreContents();
// From now on every call answers Unavailable (false) or works (true).
void MemorySecretStoreSetAvailable(bool bAvailable);
