/*
 * Sets up and tears down one run of the program per test: an executable name, a backend that is
 * given it as a path, the application object and the user who drives it all.
 */
#include "Win32ProgramTest.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "kit/sys/AppNames.h"
#include "kit/ui/WinApp.h"

namespace {

std::string UniqueExeName()
{
    static std::atomic<int> s_nRun{0};
    // The low 24 bits of the clock tell test processes started in different seconds apart; the
    // counter does so for runs within one process.
    static const unsigned s_nStamp = static_cast<unsigned>(std::time(nullptr)) & 0xFFFFFF;
    return "KestrumWindowTest" + std::to_string(s_nStamp) + "_" + std::to_string(++s_nRun);
}

} // namespace

CWin32ProgramTest::CWin32ProgramTest() : m_strExeName(UniqueExeName())
{
    m_pBackend = std::make_unique<CTestWin32Backend>("C:\\kestrum\\" + m_strExeName + ".exe");
    m_pApp = std::make_unique<CKestrumApp>();
    m_pUser = std::make_unique<CWin32User>(*m_pBackend);
}

CWin32ProgramTest::~CWin32ProgramTest()
{
    m_pUser.reset(); // a program still running is given up on and runs out first
    m_pApp.reset();
    std::remove(ProfilePath().c_str());
}

std::string CWin32ProgramTest::ProfilePath() const
{
    return GetProfilePath(m_strExeName);
}

std::string CWin32ProgramTest::HelpPath() const
{
    return "C:\\kestrum\\" + m_strExeName + ".HLP";
}

void CWin32ProgramTest::WriteProfile(const std::string& strServer, int nPort, int nTimeout, int nFast)
{
    WriteProfileFile(ProfilePath(), "\r\n", strServer, nPort, nTimeout, nFast);
}

void CWin32ProgramTest::StartProgram()
{
    // A failed ASSERT_TRUE returns from this function alone, so the calling test goes on.
    ASSERT_TRUE(m_pUser->Start([this] { return AfxWinMain(*m_pBackend); }));
}
