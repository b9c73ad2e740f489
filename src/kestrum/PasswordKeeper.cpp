#include "kestrum/PasswordKeeper.h"

std::optional<CSecret> CPasswordKeeper::Supply(const CSecretKey& key)
{
    const CMapKey mapKey = MapKey(key);
    if (const auto it = m_entries.find(mapKey); it != m_entries.end())
        return it->second.m_password;

    CEntry entry;
    // The store is asked only here, when the server wants a login: never on start-up.
    if (SecretStoreLookup(key, entry.m_password) == ESecretStatus::Ok) {
        entry.m_bInStore = true;
    } else {
        entry.m_password.Clear();
        bool bKeep = false;
        if (!m_fnAsk || !m_fnAsk(key, entry.m_password, bKeep))
            return std::nullopt;
        // A store that cannot be reached keeps nothing; the password still serves this run.
        entry.m_bInStore = bKeep && SecretStoreSave(key, entry.m_password.View()) == ESecretStatus::Ok;
    }
    CSecret password = entry.m_password;
    m_entries[mapKey] = std::move(entry);
    return password;
}

void CPasswordKeeper::Refused(const CSecretKey& key)
{
    const auto it = m_entries.find(MapKey(key));
    if (it == m_entries.end())
        return;
    if (it->second.m_bInStore)
        SecretStoreErase(key);
    m_entries.erase(it); // the password is wiped as it goes
}
