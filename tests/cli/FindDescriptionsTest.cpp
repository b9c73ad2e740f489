// kestrum-find --descriptions and --in-descriptions as a user runs them, against the
// scripted server: the descriptions LIST NEWSGROUPS gives, shown with their rows.
#include <gtest/gtest.h>

#include "FindProcess.h"
#include "TempDir.h"

namespace {

void Greet(CFakeServer& server)
{
    server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n");
}

const char COUNTS[] = "215 list\r\njunk 0 1 0 y\r\ncomp.lang.c++ 9 3 7 y\r\ncomp.lang.c 13 1 11 y\r\n.\r\n";

} // namespace

// Each description goes to its own row by name, whatever order the server lists them in;
// a row the server describes not (junk) has none, a description without a row is dropped.
TEST(FindDescriptions, DescriptionsAttachByName)
{
    struct {
        const char* pszFormat;
        const char* pszOut;
    } const cases[] = {
        {"tsv", "comp.lang.c\t11\tThe C language.\ncomp.lang.c++\t7\tC++, \"plus\" plus.\njunk\t0\t\n"}, // the TAB a space
        {"csv", "group,count,description\r\ncomp.lang.c,11,The C language.\r\n"
                "comp.lang.c++,7,\"C++, \"\"plus\"\"\tplus.\"\r\njunk,0,\r\n"},
        {"json", "[\n  {\"group\": \"comp.lang.c\", \"count\": 11, \"description\": \"The C language.\"},\n"
                 "  {\"group\": \"comp.lang.c++\", \"count\": 7, \"description\": \"C++, \\\"plus\\\"\\u0009plus.\"},\n"
                 "  {\"group\": \"junk\", \"count\": 0, \"description\": null}\n]\n"},
        {"table", "Group          Count  Description\n"
                  "comp.lang.c       11  The C language.\n"
                  "comp.lang.c++      7  C++, \"plus\"\\x09plus.\n"
                  "junk               0\n"
                  "3 groups\n"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list counts *c*").Send(COUNTS)
            .WaitForLine("list newsgroups *c*")
            .Send("215 descriptions\r\ncomp.lang.c++ C++, \"plus\"\tplus.\r\nalt.c.other\tNot a row.\r\n"
                  "comp.lang.c\t The C language.\r\n.\r\n");
        server.Start();
        const CProcessResult result = RunFind(server, {"--descriptions", "--format", c.pszFormat, "c"});
        EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
        EXPECT_EQ(result.m_strOut, c.pszOut) << c.pszFormat;
        EXPECT_EQ(result.m_strErr, "") << c.pszFormat;
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    }
}

// A server that refuses LIST NEWSGROUPS: the rows without descriptions, one line on standard
// error with the server's reply (escaped as every message is), and the search's exit status.
TEST(FindDescriptions, RefusedListNewsgroupsLeavesTheRowsWithoutDescriptions)
{
    for (const bool bInDescriptions : {false, true}) {
        CFakeServer server;
        Greet(server);
        if (bInDescriptions)
            server.WaitForLine("list newsgroups").Send("503 \x1b[2Jno descriptions\r\n").WaitForLine("list counts");
        else
            server.WaitForLine("list counts *c*");
        server.Send(COUNTS);
        if (!bInDescriptions)
            server.WaitForLine("list newsgroups *c*").Send("503 \x1b[2Jno descriptions\r\n");
        server.Start();
        const CProcessResult result =
            RunFind(server, {"--counts", bInDescriptions ? "--in-descriptions" : "--descriptions", bInDescriptions ? "C" : "c"});
        EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
        // --in-descriptions matches the names alone then, still ignoring case; without it the
        // server picked the rows.
        EXPECT_EQ(result.m_strOut, std::string("comp.lang.c\t11\t\ncomp.lang.c++\t7\t\n") + (bInDescriptions ? "" : "junk\t0\t\n"))
            << bInDescriptions;
        EXPECT_EQ(LfLineEnds(result.m_strErr), "kestrum-find: descriptions not available: 503 \\x1b[2Jno descriptions\n");
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    }
}

// A group found by its description alone, in another case than the text's; both ways ask
// every count the same way but the estimated one GROUPs only the groups that match.
TEST(FindDescriptions, InDescriptionsFindsGroupsByTheirDescriptionIgnoringCase)
{
    const char* const NEWSGROUPS = "215 descriptions\r\nalt.x\tAll about SNAKES and Python.\r\n"
                                   "rec.pets\tCats and dogs.\r\n.\r\n";
    for (const bool bFast : {true, false}) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list newsgroups").Send(NEWSGROUPS);
        if (bFast) {
            server.WaitForLine("list counts")
                .Send("215 list\r\nrec.pets 9 1 8 y\r\nalt.x 9 1 3 y\r\ncomp.snakes 9 1 5 y\r\n.\r\n");
        } else {
            server.WaitForLine("list active")
                .Send("215 list\r\nrec.pets 9 1 y\r\nalt.x 9 1 y\r\ncomp.snakes 9 1 y\r\n.\r\n")
                .WaitForLine("group alt.x").Send("211 3 1 3 alt.x\r\n")
                .WaitForLine("group comp.snakes").Send("211 5 1 5 comp.snakes\r\n");
        }
        server.WaitForLine("QUIT");
        server.Start();
        const CProcessResult result =
            RunFind(server, {bFast ? "--counts" : "--estimated", "--in-descriptions", "--format", "json", "snake"});
        EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
        EXPECT_EQ(result.m_strOut, "[\n  {\"group\": \"comp.snakes\", \"count\": 5, \"description\": null},\n"
                                   "  {\"group\": \"alt.x\", \"count\": 3, \"description\": \"All about SNAKES and Python.\"}\n]\n")
            << (bFast ? "fast" : "estimated");
        EXPECT_EQ(result.m_strErr, "");
        EXPECT_TRUE(server.WaitFinished()) << (bFast ? "fast: " : "estimated: ") << server.Failure();
    }
}
