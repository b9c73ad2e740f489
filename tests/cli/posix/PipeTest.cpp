// kestrum-find in a shell pipeline whose reader stops early (| head): it ends quietly.
#include <gtest/gtest.h>

#include "FakeServer.h"
#include "Process.h"

TEST(KestrumFindPipe, ReaderThatClosesThePipeEndsItQuietly)
{
    // Far more than a pipe holds, so writes go on after head has gone.
    std::string strListing = "215 list\r\n";
    for (int i = 0; i < 40000; ++i)
        strListing += "alt.pipe.group" + std::to_string(i) + " 9 1 " + std::to_string(i) + " y\r\n";
    strListing += ".\r\n";
    CFakeServer server;
    server.Send("200 ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
        .WaitForLine("list counts *pipe*").Send(strListing);
    server.Start();
    const CProcessResult result = RunProcess(
        "/bin/bash", {"-c", "\"$0\" --server 127.0.0.1 --port $1 --profile /nonexistent/k.INI --format tsv pipe"
                            " | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}",
                      KESTRUM_FIND_PATH, std::to_string(server.Port())});
    EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
    EXPECT_EQ(result.m_strErr, "");
}
