#include "QtUserProgramTest.h"

#include <cstdlib>

#include <QApplication>

#include "kestrum/KestrumApp.h"
#include "kit/ui/qt/QtBackend.h"

namespace {

// Runs fn on the widgets' thread and returns once it has run.
void OnWidgetThread(const std::function<void()>& fn)
{
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

} // namespace

CQtUserProgramTest::CQtUserProgramTest()
{
    OnWidgetThread([this] {
        setenv("XDG_CONFIG_HOME", m_configDir.Path().c_str(), 1);
        m_pBackend = std::make_unique<CQtBackend>();
        m_pApp = std::make_unique<CKestrumApp>();
    });
    m_pUser = std::make_unique<CQtUser>(*m_pBackend);
}

CQtUserProgramTest::~CQtUserProgramTest()
{
    m_pUser.reset(); // a program still running is given up on and runs out first
    OnWidgetThread([this] {
        m_pApp.reset();
        m_pBackend.reset();
    });
}

std::string CQtUserProgramTest::ProfilePath() const
{
    return m_configDir.File(QCoreApplication::applicationName().toStdString() + ".INI");
}

void CQtUserProgramTest::WriteProfile(const std::string& strServer, int nPort, int nTimeout, int nFast)
{
    WriteProfileFile(ProfilePath(), "\n", strServer, nPort, nTimeout, nFast);
}

void CQtUserProgramTest::StartProgram()
{
    ASSERT_TRUE(m_pUser->Start([this] { return AfxWinMain(*m_pBackend); }));
}
