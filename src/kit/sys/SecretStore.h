#pragma once
#include <string>
#include <string_view>

#include "kit/sys/Secret.h"

// The platform's secret store, where a login password is kept only when the user asks for it:
// the Secret Service (through libsecret) on Linux, the Credential Manager on Windows. The
// password never goes to the profile or to any other file of the program's own.
//
// One secret per server, port and user name, matched exactly (byte for byte: "News.Example"
// and "news.example" are two keys; the caller decides which spelling it keeps). The key's
// texts are the program's own 8-bit Windows-1252 texts, as the dialogs give them; the store
// shows them to the platform converted (UTF-8 attributes, UTF-16 names). The password is
// kept and given back byte for byte, whatever its encoding.
//
// Every call may wait for the store (it can be a separate process, and it may ask the user to
// unlock it), so the program calls them only on the user's own action. Reaching the store is
// bounded by a few seconds: with no store running the answer is Unavailable, never a hang.

enum class ESecretStatus {
    Ok,
    NotFound,    // the store answered: it holds no such secret
    Unavailable, // no store could be reached (no Secret Service running, none built in)
    Failed,      // the store was reached and refused or broke off (locked, denied)
};

struct CSecretKey {
    std::string m_strServer;
    int m_nPort = 0;
    std::string m_strUser;
};

// Ok: password holds the secret. Anything else leaves password as it was. A secret that is
// there but cannot be read (its keyring stays locked) is Failed, not NotFound.
ESecretStatus SecretStoreLookup(const CSecretKey& key, CSecret& password);
// Saving over an existing secret of the same key replaces it. The password is read where it
// lies: the store keeps its own copy, the caller's stays the caller's to wipe.
ESecretStatus SecretStoreSave(const CSecretKey& key, std::string_view password);
// Removing a secret that is not there is Ok; one left behind (locked) is Failed.
ESecretStatus SecretStoreErase(const CSecretKey& key);
