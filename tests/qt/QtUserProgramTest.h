#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProgramFixture.h"
#include "QtUser.h"

class CKestrumApp;
class CQtBackend;

// One run of the desktop program on real Qt widgets (the offscreen platform here), with its
// profile in a fresh configuration directory of its own, so no user's settings are touched.
class CQtUserProgramTest : public CProgramFixture {
protected:
    CQtUserProgramTest();
    ~CQtUserProgramTest() override;

    // The kit names the profile after the executable.
    std::string ProfilePath() const;
    void WriteProfile(const std::string& strServer, int nPort, int nTimeout = 5000, int nFast = 1);

    void StartProgram();

    // The Answer box is one line: it shows a reply without its line end.
    static std::string AnswerShown(const std::string& strReply) { return strReply.substr(0, strReply.find("\r\n")); }

    CQtUser& User() { return *m_pUser; }

private:
    CTempDir m_configDir;
    std::unique_ptr<CQtBackend> m_pBackend;
    std::unique_ptr<CKestrumApp> m_pApp;
    std::unique_ptr<CQtUser> m_pUser;
};
