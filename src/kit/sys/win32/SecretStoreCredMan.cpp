// The secret store over the Windows Credential Manager: one generic credential per key, kept
// for this user on this machine (never roamed with a domain profile). The only file that
// calls the Credential Manager.
#include "kit/sys/SecretStore.h"

#include <windows.h>
#include <wincred.h>

namespace {

// The platform's limit since Windows Vista; MinGW's header still has the older 512.
constexpr std::size_t MAX_BLOB_SIZE = 5 * 512;

std::wstring WideFromCp1252(const std::string& str)
{
    if (str.empty())
        return {};
    const int nWide = MultiByteToWideChar(1252, 0, str.data(), static_cast<int>(str.size()), nullptr, 0);
    std::wstring strWide(static_cast<std::size_t>(nWide), L'\0');
    MultiByteToWideChar(1252, 0, str.data(), static_cast<int>(str.size()), strWide.data(), nWide);
    return strWide;
}

// What the Credential Manager lists: "Kestrum:user@server:port". A host name holds no '@', so
// the user name is what comes before the last one.
std::wstring TargetName(const CSecretKey& key)
{
    return WideFromCp1252("Kestrum:" + key.m_strUser + "@" + key.m_strServer + ":" +
                          std::to_string(key.m_nPort));
}

ESecretStatus StatusOfError(DWORD nError)
{
    switch (nError) {
    case ERROR_NOT_FOUND:
        return ESecretStatus::NotFound;
    case ERROR_NO_SUCH_LOGON_SESSION: // a logon without a credential set (a network logon)
        return ESecretStatus::Unavailable;
    default:
        return ESecretStatus::Failed;
    }
}

} // namespace

ESecretStatus SecretStoreLookup(const CSecretKey& key, CSecret& password)
{
    PCREDENTIALW pCredential = nullptr;
    if (!CredReadW(TargetName(key).c_str(), CRED_TYPE_GENERIC, 0, &pCredential))
        return StatusOfError(GetLastError());
    const DWORD nSize = pCredential->CredentialBlobSize;
    password.Assign(std::string_view(reinterpret_cast<const char*>(pCredential->CredentialBlob), nSize));
    SecureZeroMemory(pCredential->CredentialBlob, nSize);
    CredFree(pCredential);
    return ESecretStatus::Ok;
}

ESecretStatus SecretStoreSave(const CSecretKey& key, std::string_view password)
{
    if (password.size() > MAX_BLOB_SIZE)
        return ESecretStatus::Failed; // as the platform would; checked here so Wine agrees
    std::wstring strTarget = TargetName(key);
    std::wstring strUser = WideFromCp1252(key.m_strUser);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = strTarget.data();
    credential.UserName = strUser.data();
    // The password's bytes as they are, read straight from the caller's string: no copy to wipe.
    credential.CredentialBlobSize = static_cast<DWORD>(password.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(password.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    // A credential of the same target and type is replaced.
    if (!CredWriteW(&credential, 0))
        return StatusOfError(GetLastError());
    return ESecretStatus::Ok;
}

ESecretStatus SecretStoreErase(const CSecretKey& key)
{
    if (CredDeleteW(TargetName(key).c_str(), CRED_TYPE_GENERIC, 0))
        return ESecretStatus::Ok;
    const DWORD nError = GetLastError();
    return nError == ERROR_NOT_FOUND ? ESecretStatus::Ok : StatusOfError(nError);
}
