/*
 * Points a file type at a command of the test's own in HKEY_CLASSES_ROOT and puts the former
 * default value back when the object goes. The old value must be read before it is overwritten,
 * because the destructor chooses between restoring and deleting by what that read found. Both ends
 * notify the shell that associations changed.
 */
#include <windows.h>
#include <shlobj.h>

#include "ShellHandler.h"

namespace {

constexpr const char* PROG_ID = "KestrumTest.Page";

// The default value of a class key; false when the key does not exist.
bool GetDefaultValue(const std::string& strKey, std::string& strValue)
{
    char szValue[512] = {};
    LONG nSize = sizeof szValue;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, strKey.c_str(), szValue, &nSize) != ERROR_SUCCESS)
        return false;
    strValue = szValue;
    return true;
}

bool SetDefaultValue(const std::string& strKey, const std::string& strValue)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, strKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data is counted with its terminating null, hence the + 1: "KestrumTest.Page" has 16
    // characters and is written as 17 bytes.
    const LONG nResult = RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                                        static_cast<DWORD>(strValue.size() + 1));
    RegCloseKey(hKey);
    return nResult == ERROR_SUCCESS;
}

} // namespace

CScopedShellHandler::CScopedShellHandler(const std::string& strExtension, const std::string& strRecordPath)
    : m_strExtension(strExtension)
{
    // Wine's shell reads the merged classes only as the machine's (not the per-user ones).
    m_bHadExtension = GetDefaultValue(strExtension, m_strOldProgId);
    // The && stops at the first failure, so the flag is true only when both keys were written.
    m_bRegistered =
        SetDefaultValue(strExtension, PROG_ID) &&
        SetDefaultValue(std::string(PROG_ID) + "\\shell\\open\\command",
                        "C:\\windows\\system32\\cmd.exe /c echo %1> \"" + strRecordPath + "\"");
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

CScopedShellHandler::~CScopedShellHandler()
{
    RegDeleteTreeA(HKEY_CLASSES_ROOT, PROG_ID);
    if (m_bHadExtension)
        SetDefaultValue(m_strExtension, m_strOldProgId); // the type's own program again
    else
        RegDeleteTreeA(HKEY_CLASSES_ROOT, m_strExtension.c_str());
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}
