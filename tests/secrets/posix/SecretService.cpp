/*
 * Runs a private Secret Service through a shell script and shares one instance among this
 * process's tests. UseStoreUnderTest creates it and exports its bus address, so it must come
 * before the first call to the secret store. The other accessors read that instance without
 * starting one.
 */
#include "posix/SecretService.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Process.h"
#include "StoreUnderTest.h"

CSecretService::CSecretService()
{
    // Only the first output line is the address: "unix:path=/x\n12\n" gives "unix:path=/x".
    const CProcessResult result = RunProcess("/bin/sh", {SECRET_SERVICE_SCRIPT, "start", m_dir.Path()});
    if (result.m_nExitCode == 0 && !result.m_strOut.empty())
        m_strAddress = result.m_strOut.substr(0, result.m_strOut.find('\n'));
    else
        m_strError = result.m_strErr;
}

CSecretService::~CSecretService()
{
    // Also runs after a failed start; m_dir is destroyed after this body, so the script still gets
    // its folder.
    RunProcess("/bin/sh", {SECRET_SERVICE_SCRIPT, "stop", m_dir.Path()});
}

bool CSecretService::LockKeyring() const
{
    // Exit status 0 shows only that a reply came, so the collection's path must be in it too.
    const CProcessResult result = RunProcess(
        "/usr/bin/dbus-send",
        {"--bus=" + m_strAddress, "--print-reply", "--dest=org.freedesktop.secrets",
         "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
         "array:objpath:/org/freedesktop/secrets/aliases/default"});
    // The reply lists what was locked.
    return result.m_nExitCode == 0 && result.m_strOut.find("aliases/default\"") != std::string::npos;
}

bool CSecretService::RestartKeyring() const
{
    return RunProcess("/bin/sh", {SECRET_SERVICE_SCRIPT, "restart-keyring", m_dir.Path()}).m_nExitCode == 0;
}

namespace {

std::unique_ptr<CSecretService>& ThisProcessService()
{
    static std::unique_ptr<CSecretService> service;
    return service;
}

// Ends this process's service after the last test.
class CSecretServiceEnd : public ::testing::Environment {
public:
    void TearDown() override { ThisProcessService().reset(); }
};
// The initializer registers the environment before the tests run; googletest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const g_pEnd =
    ::testing::AddGlobalTestEnvironment(new CSecretServiceEnd);

} // namespace

void UseStoreUnderTest()
{
    std::unique_ptr<CSecretService>& service = ThisProcessService();
    // A failed start is kept: later calls do not retry, but fail below with the same error.
    if (!service) {
        service = std::make_unique<CSecretService>();
        // The store reads the address when it first connects, later in this process.
        if (!service->Address().empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", service->Address().c_str(), 1);
    }
    ASSERT_FALSE(service->Address().empty()) << "no private Secret Service: " << service->Error();
}

std::vector<std::string> StoreUnderTestFolders()
{
    const std::unique_ptr<CSecretService>& service = ThisProcessService();
    return service ? std::vector<std::string>{service->Folder()} : std::vector<std::string>{};
}

const CSecretService* ServiceUnderTest()
{
    return ThisProcessService().get();
}
