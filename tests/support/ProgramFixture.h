#pragma once
#include <gtest/gtest.h>

#include <string>

#include "FakeServer.h"
#include "TempDir.h"

// What every back end's program fixture shares: the fake server's greeting, how every
// connection starts, and the profile's four keys.
class CProgramFixture : public ::testing::Test {
protected:
    static constexpr const char* GREETING = "200 fake.example NNTP ready\r\n";

    // The greeting and the reply to MODE READER, as every connection starts.
    static CFakeServer& Greet(CFakeServer& server, const std::string& strGreeting = GREETING)
    {
        return server.Send(strGreeting).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader mode\r\n");
    }

    // The profile at strPath with the four keys, its lines ending in pszLineEnd.
    static void WriteProfileFile(const std::string& strPath, const char* pszLineEnd, const std::string& strServer,
                                 int nPort, int nTimeout, int nFast)
    {
        const std::string strEnd = pszLineEnd;
        WriteWholeFile(strPath, "[Setup]" + strEnd + "Server=" + strServer + strEnd + "Port=" + std::to_string(nPort) +
                                    strEnd + "Timeout=" + std::to_string(nTimeout) + strEnd +
                                    "Fast=" + std::to_string(nFast) + strEnd);
    }
};
