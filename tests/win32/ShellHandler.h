#pragma once
#include <string>

// A program of the test's own registered for a file type (".html") in the shell, for one
// scope: what the shell opens with it is written to a file the test reads. Under Wine the
// prefix has no browser, so this stands where the user's browser would.
class CScopedShellHandler {
public:
    // strExtension like ".html"; the opened file's path goes to strRecordPath.
    CScopedShellHandler(const std::string& strExtension, const std::string& strRecordPath);
    ~CScopedShellHandler();
    CScopedShellHandler(const CScopedShellHandler&) = delete;
    CScopedShellHandler& operator=(const CScopedShellHandler&) = delete;

    bool IsRegistered() const { return m_bRegistered; }

private:
    std::string m_strExtension;
    bool m_bHadExtension = false; // the type had a program before, m_strOldProgId
    std::string m_strOldProgId;
    bool m_bRegistered = false;
};
