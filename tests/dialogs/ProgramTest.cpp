/*
 * Builds and tears down one program run per test; profiles are written before StartProgram
 * launches it.
 */
#include "ProgramTest.h"

#include "TestEnvironment.h"
#include "kit/sys/AsyncSocket.h"
#include "kit/ui/WinApp.h"

CProgramTest::CProgramTest()
{
    PointProfileDirectoryAt(m_configDir.Path());
    m_backend.SetModulePath("/opt/kestrum/kestrum");
    m_pApp = std::make_unique<CKestrumApp>();
    m_pUser = std::make_unique<CMemoryUser>(m_backend);
}

CProgramTest::~CProgramTest()
{
    m_pUser.reset(); // a program still running is given up on and runs out first
    m_pApp.reset();
    // Clears a simulated failure a test may have set, so the next doesn't inherit it.
    AfxSocketInitFailForTesting(false);
}

void CProgramTest::WriteProfile(const std::string& strServer, int nPort, int nTimeout, int nFast)
{
    WriteProfileFile(ProfilePath(), "\n", strServer, nPort, nTimeout, nFast);
}

void CProgramTest::StartProgram()
{
    // A failure here returns only from StartProgram; the calling test goes on.
    ASSERT_TRUE(m_pUser->Start([this] { return AfxWinMain(m_backend); }));
}

std::string CountsListing(const std::string& strEntries)
{
    // The lone dot ends the reply, so empty strEntries gives an empty listing.
    return "215 information follows\r\n" + strEntries + ".\r\n";
}
