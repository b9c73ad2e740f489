#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProgramFixture.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/KestrumDlg.h"
#include "kestrum/Resource.h"
#include "kit/ui/memory/MemoryUser.h"

// One run of the desktop program on the memory back end, with its profile in a fresh
// directory (PointProfileDirectoryAt, so no user's settings are touched).
class CProgramTest : public CProgramFixture {
protected:
    CProgramTest();
    ~CProgramTest() override;

    // The profile the program reads: the executable is /opt/kestrum/kestrum.
    std::string ProfilePath() const { return m_configDir.File("kestrum.INI"); }
    void WriteProfile(const std::string& strServer, int nPort, int nTimeout = 5000, int nFast = 1);
    std::string HelpPath() const { return "/opt/kestrum/kestrum.HLP"; } // the kit's, beside the executable

    // Starts the program and waits until it waits for the user.
    void StartProgram();

    CMemoryUser& User() { return *m_pUser; }
    CMemoryBackend& Backend() { return m_backend; }

private:
    CTempDir m_configDir;
    CMemoryBackend m_backend;
    std::unique_ptr<CKestrumApp> m_pApp;
    std::unique_ptr<CMemoryUser> m_pUser;
};

// A reply with status 215 holding the listing lines strEntries (each ending in CR LF).
std::string CountsListing(const std::string& strEntries);
