#pragma once
#include <memory>
#include <string>

#include "TempDir.h"

// One private Secret Service: a session bus and a gnome-keyring with an unlocked default
// collection, started by secret-service.sh in a folder of its own and ended with the object.
class CSecretService {
public:
    CSecretService();
    ~CSecretService();
    CSecretService(const CSecretService&) = delete;
    CSecretService& operator=(const CSecretService&) = delete;

    // Empty when it did not start; Error() then says why.
    const std::string& Address() const { return m_strAddress; }
    const std::string& Error() const { return m_strError; }
    const std::string& Folder() const { return m_dir.Path(); }

    // Locks the default collection, as the desktop does when the screen locks; opening it
    // again needs the keyring's prompt, which cannot show on this bus.
    bool LockKeyring() const;
    // Ends the keyring and starts another on the same bus and keyring files, as after a crash.
    bool RestartKeyring() const;

private:
    CTempDir m_dir;
    std::string m_strAddress;
    std::string m_strError;
};

// The service of UseStoreUnderTest (StoreUnderTest.h); null before its first use.
const CSecretService* ServiceUnderTest();
