#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeServer.h"
#include "TempDir.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/KestrumDlg.h"
#include "kestrum/Resource.h"
#include "kit/ui/memory/MemoryUser.h"

// One run of the desktop program on the memory back end, with its profile in a fresh
// directory (PointProfileDirectoryAt, so no user's settings are touched).
class CProgramTest : public ::testing::Test {
protected:
    static constexpr const char* GREETING = "200 fake.example NNTP ready\r\n";

    CProgramTest();
    ~CProgramTest() override;

    // The profile the program reads: the executable is /opt/kestrum/kestrum.
    std::string ProfilePath() const { return m_configDir.File("kestrum.INI"); }
    void WriteProfile(const std::string& strServer, int nPort, int nTimeout = 5000, int nFast = 1);
    std::string HelpPath() const { return "/opt/kestrum/kestrum.HLP"; } // the kit's, beside the executable

    // The greeting and the reply to MODE READER, as every connection starts.
    static CFakeServer& Greet(CFakeServer& server, const std::string& strGreeting = GREETING);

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
