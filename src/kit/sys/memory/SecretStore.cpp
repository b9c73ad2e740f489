// The memory back end's secret store (MemorySecretStore.h): a map guarded by a mutex, since
// a test reads it from another thread than the program's.
#include <mutex>

#include "kit/sys/memory/MemorySecretStore.h"

namespace {

std::mutex s_mutex;
CMemorySecrets s_secrets;
bool s_bAvailable = true;

// Two users on the same server and port get separate entries, since all three parts must match.
CMemorySecrets::key_type KeyOf(const CSecretKey& key)
{
    return {key.m_strServer, key.m_nPort, key.m_strUser};
}

} // namespace

ESecretStatus SecretStoreLookup(const CSecretKey& key, CSecret& password)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Tested before the search, so an unreachable store never answers NotFound, and password stays
    // as the caller passed it.
    if (!s_bAvailable)
        return ESecretStatus::Unavailable;
    const auto it = s_secrets.find(KeyOf(key));
    if (it == s_secrets.end())
        return ESecretStatus::NotFound;
    password.Assign(it->second);
    return ESecretStatus::Ok;
}

ESecretStatus SecretStoreSave(const CSecretKey& key, std::string_view password)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_bAvailable)
        return ESecretStatus::Unavailable;
    // Creates an empty entry for a new key; for a known one this is the old password, to be
    // replaced.
    std::string& strKept = s_secrets[KeyOf(key)];
    // Must come before the assignment, which could free the old buffer with the password still in
    // it.
    ForgetSecret(strKept);
    strKept = password;
    return ESecretStatus::Ok;
}

ESecretStatus SecretStoreErase(const CSecretKey& key)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_bAvailable)
        return ESecretStatus::Unavailable;
    const auto it = s_secrets.find(KeyOf(key));
    // Erasing a key that isn't there also ends in Ok.
    if (it != s_secrets.end()) {
        ForgetSecret(it->second);
        s_secrets.erase(it);
    }
    return ESecretStatus::Ok;
}

void MemorySecretStoreReset()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_secrets.clear();
    s_bAvailable = true;
}

CMemorySecrets MemorySecretStoreContents()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // The copy is made under the lock, so the caller can walk it without holding one.
    return s_secrets;
}

void MemorySecretStoreSetAvailable(bool bAvailable)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Entries stay put while unavailable and can be found again after true.
    s_bAvailable = bAvailable;
}
