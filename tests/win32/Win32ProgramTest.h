#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProgramFixture.h"
#include "Win32User.h"
#include "kestrum/KestrumApp.h"
#include "kestrum/KestrumDlg.h"
#include "kestrum/Resource.h"

// One run of the desktop program on real Win32 windows (under Wine here). Each test's program
// has an executable name of its own, so its profile in the application-data folder is its
// own too; the profile is removed afterwards.
class CWin32ProgramTest : public CProgramFixture {
protected:
    CWin32ProgramTest();
    ~CWin32ProgramTest() override;

    std::string ProfilePath() const;
    void WriteProfile(const std::string& strServer, int nPort, int nTimeout = 5000, int nFast = 1);
    std::string HelpPath() const; // the help file the kit names for this executable
    const std::string& ExeName() const { return m_strExeName; } // without ".exe"

    void StartProgram();

    CWin32User& User() { return *m_pUser; }
    CTestWin32Backend& Backend() { return *m_pBackend; }

private:
    std::string m_strExeName;
    std::unique_ptr<CTestWin32Backend> m_pBackend;
    std::unique_ptr<CKestrumApp> m_pApp;
    std::unique_ptr<CWin32User> m_pUser;
};
