// Group descriptions from LIST NEWSGROUPS: for a search's rows, and searched themselves.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "FakeServer.h"
#include "nntp/GroupDescriptions.h"
#include "nntp/GroupSearch.h"
#include "nntp/SearchOutcomeText.h"
#include "nntp/Session.h"
#include "nntp/Wildmat.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::int64_t>>;
using Described = std::map<std::string, std::string>;

// Names arrive as views, so each row copies its name into a string of its own. Rows stay in the
// order they were added, so comparing them with an expected Rows checks the order as well as the
// contents.
class CRowSink : public CResultSink {
public:
    void AddResult(std::string_view name, std::int64_t nCount) override { m_rows.push_back({std::string(name), nCount}); }
    Rows m_rows;
};

const char GREETING[] = "200 news.example ready\r\n";
// Names VERSION 2 and, under LIST, both COUNTS and NEWSGROUPS, so a test that greets with it
// offers the fast counts and the descriptions alike.
const char CAPABILITIES_V2[] = "101 caps\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE COUNTS NEWSGROUPS\r\n.\r\n";

// Greets; bRfc3977 answers CAPABILITIES (else "500 What?", as older servers do).
void Greet(CFakeServer& server, bool bRfc3977)
{
    // These calls write the script's opening steps, so Greet has to run before a test adds its own
    // steps and before the server is started.
    server.Send(GREETING);
    if (bRfc3977)
        server.AnswerCapabilities(CAPABILITIES_V2);
    else
        server.AnswerCapabilities();
    server.WaitForLine("MODE READER").Send("200 reader mode\r\n");
}

// Everything a run leaves behind, returned by value so that it outlives the session and the
// search, which are locals of RunOn.
struct CDescriptionRun {
    CSearchOutcome m_outcome;
    CRowSink m_sink;
    CGroupDescriptions m_descriptions;
    // Looks up just the names given and leaves out those without a description, so a name asked
    // for but missing from the expected map is checked to have none.
    Described Descriptions(const std::vector<std::string>& names) const
    {
        Described found;
        for (const std::string& strName : names)
            if (const auto description = m_descriptions.Find(strName))
                found[strName] = *description;
        return found;
    }
};

// bInDescriptions: RunInDescriptions the way bFast says (forced); else ReadDescriptions.
CDescriptionRun RunOn(CFakeServer& server, const std::string& strText, bool bInDescriptions, bool bFast = true)
{
    // Starts the server itself, so the caller must have written the whole script by then. bFast
    // matters only with bInDescriptions; ReadDescriptions takes no such choice.
    CDescriptionRun run;
    server.Start();
    CSession session;
    // Short, so that a server falling silent ends the run soon. Scripts that play silence must
    // pause for longer than these 300 ms.
    session.Connection().SetReadTimeout(300);
    session.Connect("127.0.0.1", server.Port(), 3000);
    CGroupSearch search(session, {});
    search.ForceWay();
    run.m_outcome = bInDescriptions ? search.RunInDescriptions(strText, bFast, run.m_sink, run.m_descriptions)
                                    : search.ReadDescriptions(strText, run.m_descriptions);
    return run;
}

} // namespace

TEST(Descriptions, WildmatsIgnoringCaseAndMatchingDescriptions)
{
    // A row with nullopt has no description to match, so its name decides alone. In
    // "*linux*,!*bin*,*penguin*" on alt.penguin.bin the second pattern excludes and the third
    // takes the group back. "*on.pyth*" on ON.PYTON.PYTH fails at the first ON, where O stands
    // instead of H, and must try again at the second. In b?cher the ? has to take both bytes of
    // one UTF-8 character; the literal after \xBC is split because its c would otherwise be read
    // as another hex digit.
    struct {
        const char* pszWildmat;
        bool bIgnoreCase;
        const char* pszName;
        std::optional<std::string> description;
        bool bMatches;
    } const cases[] = {
        {"*python*", false, "comp.lang.PYTHON", std::nullopt, false},
        {"*python*", true, "comp.lang.PYTHON", std::nullopt, true},
        {"*PyThOn*", true, "comp.lang.python", std::nullopt, true},
        {"*[P]y*", true, "comp.lang.python", std::nullopt, true},     // a set takes either case
        {"*[A-C]x", true, "alt.bx", std::nullopt, true},              // ranges too
        {"*[!a]x", true, "alt.Ax", std::nullopt, false},              // a negated set refuses both cases
        {"*[!a]x", true, "alt.bx", std::nullopt, true},
        {"*\xc3\xa4*", true, "de.\xc3\x84rger", std::nullopt, false}, // ASCII folding only
        {"*snake*", true, "alt.x", "All about SNAKES", true},          // the description alone
        {"*snake*", true, "alt.x", "All about lizards", false},
        {"*linux*,!*bin*", true, "comp.os.linux", "Binaries for it", false}, // excluded by its description
        {"*linux*,!*bin*", true, "alt.penguins", "Linux talk", true},
        {"*linux*,!*bin*", true, "linux.bin", "Linux talk", false},           // excluded by its name
        {"*linux*,!*bin*,*penguin*", true, "alt.penguin.bin", std::nullopt, true}, // the rightmost decides
        {"*a[*", true, "a[b", "a[", false},                                        // no wildmat: nothing matches
        // The literal parts are looked for before the match: at either end, escaped, in sets.
        {"*ython", true, "PYTHON", std::nullopt, true},
        {"py*", true, "Python", std::nullopt, true},
        {"*thon", true, "pytho", std::nullopt, false},
        {"*on.pyth*", true, "ON.PYTON.PYTH", std::nullopt, true},
        {"a\\*b", false, "a*b", std::nullopt, true},
        {"a\\*b", false, "axb", std::nullopt, false},
        {"*p.l?ng*", false, "comp.lang.c", std::nullopt, true},
        {"*p.l?ng*", false, "comp.Lang.c", std::nullopt, false},
        {"*[]x]y*", false, "a]y", std::nullopt, true},
        {"de.rec.b?cher", false, "de.rec.b\xC3\xBC" "cher", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const CWildmat wildmat(c.pszWildmat, c.bIgnoreCase);
        EXPECT_EQ(wildmat.Matches(c.pszName, c.description), c.bMatches)
            << c.pszWildmat << " on " << c.pszName << " / " << c.description.value_or("(none)");
        // WildmatMatches is called with neither a case flag nor a description, so only the rows
        // that use neither can be held against it. On those, both matchers must agree.
        if (!c.description && !c.bIgnoreCase) {
            EXPECT_EQ(WildmatMatches(c.pszWildmat, c.pszName), c.bMatches) << c.pszWildmat;
        }
    }
}

// Every name found again through growth of the index, the first description of a name kept,
// misses found missing, nothing left after Clear.
TEST(Descriptions, EveryNameIsFoundWithItsFirstDescription)
{
    CGroupDescriptions descriptions;
    // The description is derived from the number (17 gives "About 119."), so a lookup that lands
    // on another group's entry shows up as a wrong text.
    for (int i = 0; i < 5000; ++i)
        descriptions.Add("comp.group." + std::to_string(i), "About " + std::to_string(i * 7) + ".");
    descriptions.Add("comp.group.17", "A second description");
    // The length 9 is given because a plain literal would end at the zero byte and the name would
    // be just "zero".
    descriptions.Add(std::string("zero\0byte", 9), "");
    // 5000 numbered groups and the one with the zero byte; the second comp.group.17 adds no entry.
    EXPECT_EQ(descriptions.Size(), 5001u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(descriptions.Find("comp.group." + std::to_string(i)), "About " + std::to_string(i * 7) + ".") << i;
    // An empty description is still an entry: Find gives an empty string here, but nullopt for a
    // name it does not hold.
    EXPECT_EQ(descriptions.Find(std::string("zero\0byte", 9)), "");
    // The part before the zero byte is not a name of its own, so names have to be compared over
    // their full length.
    EXPECT_EQ(descriptions.Find("zero"), std::nullopt);
    EXPECT_EQ(descriptions.Find("comp.group.5000"), std::nullopt);
    // This name is also the beginning of others, such as comp.group.10, and must still find its
    // own entry.
    EXPECT_EQ(descriptions.Find("comp.group.1"), "About 7.");
    descriptions.Clear();
    EXPECT_TRUE(descriptions.Empty());
    EXPECT_EQ(descriptions.Find("comp.group.1"), std::nullopt);
    // Clear has to leave an index that takes new names, not just one that finds nothing.
    descriptions.Add("again", "works");
    EXPECT_EQ(descriptions.Find("again"), "works");
}

TEST(Descriptions, NewsgroupsLinesSplitAtTheFirstBlanks)
{
    // The whole run of blanks after the name is dropped, but blanks further on and at the end
    // belong to the description. A name alone splits with an empty description; a line of blanks
    // has no name and does not split.
    struct {
        std::string strLine;
        bool bSplit;
        const char* pszName;
        const char* pszDescription;
    } const cases[] = {
        {"comp.lang.c\tDiscussion about C.", true, "comp.lang.c", "Discussion about C."},
        {"a.b   words  with\tblanks ", true, "a.b", "words  with\tblanks "},
        {"lonely", true, "lonely", ""},
        {"lonely \t ", true, "lonely", ""},
        {"  ", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string_view name, description;
        ASSERT_EQ(SplitNewsgroupsLine(c.strLine, name, description), c.bSplit) << c.strLine;
        if (c.bSplit) {
            EXPECT_EQ(name, c.pszName) << c.strLine;
            EXPECT_EQ(description, c.pszDescription) << c.strLine;
        }
    }
}

// LIST NEWSGROUPS goes out with the wildmat the search sends: one command for an RFC 3977
// server, one including pattern at a time for one without CAPABILITIES, the whole list then
// deciding. A line without a description gives none.
TEST(Descriptions, ReadWithTheSearchesWildmat)
{
    CFakeServer modern;
    Greet(modern, true);
    // A plain word is sent with a star on either side, so linux becomes *linux*, while !*bin*
    // already has its wildcards and goes as it is.
    modern.WaitForLine("list newsgroups *linux*,*comp*,!*bin*")
        .Send("215 descriptions\r\ncomp.os.linux\tLinux, the system.\r\nlinux.bare\r\ncomp.lang.c  C.\r\n.\r\n");
    const CDescriptionRun run = RunOn(modern, "linux,comp,!*bin*", false);
    EXPECT_TRUE(modern.WaitFinished()) << modern.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    // Three lines came, but linux.bare has no description and is not stored.
    EXPECT_EQ(run.m_descriptions.Size(), 2u);
    EXPECT_EQ(run.Descriptions({"comp.os.linux", "comp.lang.c", "linux.bare"}),
              (Described{{"comp.os.linux", "Linux, the system."}, {"comp.lang.c", "C."}}));

    CFakeServer old;
    Greet(old, false);
    // The excluding pattern gets no command of its own, so linux.bin and comp.bin.x do arrive and
    // have to be dropped on this side.
    old.WaitForLine("list newsgroups *linux*")
        .Send("215 descriptions\r\ncomp.os.linux\tLinux.\r\nlinux.bin\tBinaries.\r\n.\r\n")
        .WaitForLine("list newsgroups *comp*")
        .Send("215 descriptions\r\ncomp.os.linux\tLinux again.\r\ncomp.bin.x\tMore binaries.\r\n.\r\n");
    const CDescriptionRun oldRun = RunOn(old, "linux,comp,!*bin*", false);
    EXPECT_TRUE(old.WaitFinished()) << old.Failure();
    EXPECT_EQ(oldRun.m_outcome.m_eOutcome, ESearchOutcome::Done);
    // Of the four lines, two are excluded by !*bin* and the other two name the same group, whose
    // first description, "Linux.", stays.
    EXPECT_EQ(oldRun.m_descriptions.Size(), 1u);
    EXPECT_EQ(oldRun.Descriptions({"comp.os.linux"}), (Described{{"comp.os.linux", "Linux."}}));
}

TEST(Descriptions, RefusedOrBrokenListingsSayWhy)
{
    struct {
        const char* pszName;
        std::string strReply;
        bool bClose;
        ESearchOutcome eOutcome;
        const char* pszText;
    } const cases[] = {
        {"refused", "503 program error, function not performed\r\n", false, ESearchOutcome::Refused,
         "503 program error, function not performed"},
        {"closed", "215 descriptions\r\ncomp.a\tA.\r\n", true, ESearchOutcome::Closed,
         "the server closed the connection during the descriptions (LIST NEWSGROUPS)"},
        {"silent", "215 descriptions\r\ncomp.a\tA.\r\n", false, ESearchOutcome::Silent,
         "the server stopped sending the descriptions (LIST NEWSGROUPS) for 10 s"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server, true);
        server.WaitForLine("list newsgroups *comp*").Send(c.strReply);
        // Both broken listings lack the final dot line. Closing ends one at once; in the other the
        // connection stays open for 600 ms, twice RunOn's read time-out, so the client meets
        // silence and not a close.
        if (c.bClose)
            server.CloseConnection();
        else
            server.Pause(600);
        const CDescriptionRun run = RunOn(server, "comp", false);
        EXPECT_EQ(run.m_outcome.m_eOutcome, c.eOutcome) << c.pszName;
        EXPECT_EQ(DescribeOutcome(run.m_outcome), c.pszText) << c.pszName;
    }
}

// The whole LIST NEWSGROUPS, then every count: the rows are the groups whose name or
// description holds the text in any case, and only those are asked with GROUP.
TEST(Descriptions, SearchedInNamesAndDescriptionsBothWays)
{
    // Linux.Misc and linux.bin are missing here on purpose: a group without a description must
    // still be judged by its name.
    const std::string strDescriptions = "215 descriptions\r\n"
                                        "alt.penguins\tAll about LINUX penguins.\r\n"
                                        "comp.os.linux\tBinaries, mostly.\r\n"
                                        "rec.pets\tCats and dogs.\r\n"
                                        ".\r\n";
    // With "linux,!*BIN*", alt.penguins comes in by its description and Linux.Misc by its name;
    // rec.pets matches nothing and linux.bin is excluded by its name. The order is that of the
    // server's group list.
    const Rows expected = {{"alt.penguins", 4}, {"Linux.Misc", 2}};
    const Described described = {{"alt.penguins", "All about LINUX penguins."}};
    for (const bool bFast : {true, false}) {
        CFakeServer server;
        Greet(server, false);
        // Asked without a wildmat, because the server would match one against names only: *linux*
        // would lose alt.penguins, whose name does not hold the word.
        server.WaitForLine("list newsgroups").Send(strDescriptions);
        if (bFast) {
            // The count is the fourth word of a line, so "alt.penguins 9 1 4 y" gives 4, not the
            // 9.
            server.WaitForLine("list counts")
                .Send("215 counts\r\nalt.penguins 9 1 4 y\r\ncomp.os.linux 9 1 7 y\r\nrec.pets 9 1 3 y\r\n"
                      "Linux.Misc 9 1 2 y\r\nlinux.bin 9 1 1 y\r\n.\r\n");
        } else {
            // LIST ACTIVE lines carry no count, so the 4 and the 2 have to come from the first
            // number after 211 in the GROUP replies. That way both runs expect the same rows.
            server.WaitForLine("list active")
                .Send("215 active\r\nalt.penguins 9 1 y\r\ncomp.os.linux 9 1 y\r\nrec.pets 9 1 y\r\n"
                      "Linux.Misc 9 1 y\r\nlinux.bin 9 1 y\r\n.\r\n")
                .WaitForLine("group alt.penguins").Send("211 4 1 4 alt.penguins\r\n")
                .WaitForLine("group Linux.Misc").Send("211 2 1 2 Linux.Misc\r\n");
        }
        server.WaitForLine("QUIT");
        server.Start();
        CSession session;
        session.Connection().SetReadTimeout(1000);
        session.Connect("127.0.0.1", server.Port(), 3000);
        CGroupSearch search(session, {});
        search.ForceWay();
        CRowSink sink;
        CGroupDescriptions descriptions;
        // comp.os.linux's name matches, but its description holds what the list leaves out.
        const CSearchOutcome outcome = search.RunInDescriptions("linux,!*BIN*", bFast, sink, descriptions);
        // The script's last step waits for QUIT, so this has to come before WaitFinished.
        session.Quit(0);
        EXPECT_TRUE(server.WaitFinished()) << (bFast ? "fast: " : "estimated: ") << server.Failure();
        EXPECT_EQ(outcome.m_eOutcome, ESearchOutcome::Done) << bFast;
        EXPECT_EQ(outcome.m_bFast, bFast);
        EXPECT_EQ(outcome.m_strNoDescriptions, "");
        EXPECT_EQ(sink.m_rows, expected) << bFast;
        // Three descriptions were read, but only those of groups that became rows are kept, and
        // Linux.Misc has none.
        EXPECT_EQ(descriptions.Size(), 1u) << bFast;
        EXPECT_EQ(descriptions.Find("alt.penguins"), described.at("alt.penguins"));
    }
}

// Without descriptions the names alone are matched, still ignoring case; the refusal is kept.
TEST(Descriptions, SearchWithoutDescriptionsMatchesNamesIgnoringCase)
{
    CFakeServer server;
    Greet(server, true);
    // The capabilities do name NEWSGROUPS, so it is this reply that makes the search go on without
    // descriptions.
    server.WaitForLine("list newsgroups").Send("501 Syntax error\r\n")
        .WaitForLine("list counts").Send("215 counts\r\nLinux.Misc 9 1 2 y\r\nrec.pets 9 1 3 y\r\n.\r\n");
    const CDescriptionRun run = RunOn(server, "linux", true);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    // A refused LIST NEWSGROUPS does not fail the search: the outcome is still Done, and the
    // server's line is kept apart in m_strNoDescriptions.
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_outcome.m_strNoDescriptions, "501 Syntax error");
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"Linux.Misc", 2}}));
    EXPECT_TRUE(run.m_descriptions.Empty());
}
