#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "kit/sys/Secret.h"
#include "kit/sys/SecretStore.h"

// The passwords of one run of the desktop program, per server, port and user, in memory
// only. A password is taken from here, else from the system's secret store, else from the
// user (fnAsk); the user's answer is kept for the run and saved in the store when the user
// ticked that box. A password the server refused is forgotten here and erased from the
// store, so the next login asks again. Every copy is a CSecret, wiped when it is dropped.
class CPasswordKeeper {
public:
    // Asks the user for key's password: false when the user declined. bKeep: the user wants
    // it kept in the secret store.
    using CAsk = std::function<bool(const CSecretKey& key, CSecret& password, bool& bKeep)>;

    explicit CPasswordKeeper(CAsk fnAsk) : m_fnAsk(std::move(fnAsk)) {}
    CPasswordKeeper(const CPasswordKeeper&) = delete;
    CPasswordKeeper& operator=(const CPasswordKeeper&) = delete;

    // key's password, or nothing when the user declined to give one.
    std::optional<CSecret> Supply(const CSecretKey& key);

    // The server refused key's password: forgotten, and erased from the store when it came
    // from there or went there.
    void Refused(const CSecretKey& key);

private:
    using CMapKey = std::tuple<std::string, int, std::string>;
    struct CEntry {
        CSecret m_password;
        bool m_bInStore = false;
    };
    static CMapKey MapKey(const CSecretKey& key) { return {key.m_strServer, key.m_nPort, key.m_strUser}; }

    CAsk m_fnAsk;
    std::map<CMapKey, CEntry> m_entries;
};
