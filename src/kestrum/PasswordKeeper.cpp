#include "kestrum/PasswordKeeper.h"

#include "nntp/NntpText.h"

CPasswordKeeper::~CPasswordKeeper()
{
    for (auto& [key, entry] : m_entries)
        ForgetSecret(entry.m_strPassword);
}

std::optional<std::string> CPasswordKeeper::Supply(const CSecretKey& key)
{
    const CMapKey mapKey = MapKey(key);
    if (const auto it = m_entries.find(mapKey); it != m_entries.end())
        return it->second.m_strPassword;

    CEntry entry;
    // The store is asked only here, when the server wants a login: never on start-up.
    if (SecretStoreLookup(key, entry.m_strPassword) == ESecretStatus::Ok) {
        entry.m_bInStore = true;
    } else {
        ForgetSecret(entry.m_strPassword);
        bool bKeep = false;
        if (!m_fnAsk || !m_fnAsk(key, entry.m_strPassword, bKeep)) {
            ForgetSecret(entry.m_strPassword);
            return std::nullopt;
        }
        // A store that cannot be reached keeps nothing; the password still serves this run.
        entry.m_bInStore = bKeep && SecretStoreSave(key, entry.m_strPassword) == ESecretStatus::Ok;
    }
    std::string strPassword = entry.m_strPassword;
    m_entries[mapKey] = std::move(entry);
    return strPassword;
}

void CPasswordKeeper::Refused(const CSecretKey& key)
{
    const auto it = m_entries.find(MapKey(key));
    if (it == m_entries.end())
        return;
    if (it->second.m_bInStore)
        SecretStoreErase(key);
    ForgetSecret(it->second.m_strPassword);
    m_entries.erase(it);
}
