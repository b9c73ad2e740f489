#pragma once
#include <string>

// The platform's secret store, where a login password is kept only when the user asks for it:
// the Secret Service (through libsecret) on Linux, the Credential Manager on Windows. The
// password never goes to the profile or to any other file of the program's own.
//
// One secret per server, port and user name. Every call may wait for the store (it can be a
// separate process), so the program calls them only on the user's own action.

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

ESecretStatus SecretStoreLookup(const CSecretKey& key, std::string& strPassword);
ESecretStatus SecretStoreSave(const CSecretKey& key, const std::string& strPassword);
// Removing a secret that is not there is Ok.
ESecretStatus SecretStoreErase(const CSecretKey& key);
