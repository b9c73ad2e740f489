// The CTest fixture "cyrus" as a reader sees it: the Cyrus news server that
// scripts/cyrus-server.sh started holds exactly the groups of its groups file, read here
// over a plain socket after AUTHINFO USER/PASS with the login the script wrote.

#include <gtest/gtest.h>

#include "NntpTestClient.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The port, the groups file and the credentials directory are macros that have to be defined when
// the tests are compiled.
constexpr int kCyrusPort = KESTRUM_CYRUS_PORT;

// One line of the groups file. A group with an empty description is left out of the expected LIST
// NEWSGROUPS reply, and an empty article field counts as 0.
struct CFileGroup {
    std::string m_strName;
    std::string m_strDescription;
    std::int64_t m_nCount = 0;
    bool m_bGap = false;  // a hole in the article numbers
};

std::vector<std::string> SplitOn(const std::string& strText, char chSeparator)
{
    std::vector<std::string> vecParts;
    std::string strPart;
    std::istringstream stream(strText);
    while (std::getline(stream, strPart, chSeparator))
        vecParts.push_back(strPart);
    // getline yields no last part when the text ends in the separator, so the empty one is added
    // here: "a\t" gives "a" and "". Empty text gives no parts at all.
    if (!strText.empty() && strText.back() == chSeparator)
        vecParts.emplace_back();
    return vecParts;
}

// Takes digits only, so a sign, a blank or an empty field throws with the whole line as context
// instead of passing as a number. A value too large for stoll throws as well.
std::int64_t ParseCount(const std::string& strText, const std::string& strContext)
{
    if (strText.empty() || strText.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("not a count in: " + strContext);
    return std::stoll(strText);
}

// NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP], as scripts/cyrus-server.sh reads it.
const std::vector<CFileGroup>& FileGroups()
{
    // Read once, on the first call, and shared by the tests through the returned reference. If
    // reading throws, the static stays uninitialised and the next call tries again.
    static const std::vector<CFileGroup> vecGroups = [] {
        std::ifstream file(KESTRUM_CYRUS_GROUPS_FILE);
        if (!file)
            throw std::runtime_error("cannot read " KESTRUM_CYRUS_GROUPS_FILE);
        std::vector<CFileGroup> vecRead;
        std::string strLine;
        while (std::getline(file, strLine)) {
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            if (strLine.empty() || strLine.front() == '#')
                continue;
            std::vector<std::string> vecFields = SplitOn(strLine, '\t');
            // Trailing fields may be missing. Padding to four makes the indexing below valid: a
            // line with just a name and a description gets an empty count and an empty gap.
            vecFields.resize(std::max<std::size_t>(vecFields.size(), 4));
            CFileGroup group {vecFields[0], vecFields[1], 0, false};
            if (!vecFields[2].empty())
                group.m_nCount = ParseCount(vecFields[2], strLine);
            group.m_bGap = !vecFields[3].empty() && ParseCount(vecFields[3], strLine) > 0;
            vecRead.push_back(group);
        }
        return vecRead;
    }();
    return vecGroups;
}

// The value after "KEY " in DIR/credentials.
std::string Credential(const std::string& strKey)
{
    std::ifstream file(KESTRUM_CYRUS_DIR "/credentials");
    std::string strLine;
    while (std::getline(file, strLine)) {
        // The blank is part of the match, so the key "user" does not pick up a line that starts
        // with a longer word such as "username".
        if (strLine.starts_with(strKey + " "))
            return strLine.substr(strKey.size() + 1);
    }
    throw std::runtime_error("no " + strKey + " in " KESTRUM_CYRUS_DIR "/credentials");
}

// A logged-in reader connection.
class CCyrusReader : public CNntpTestClient {
public:
    // The order is fixed by the protocol: the greeting is read first, then the user name is
    // answered with 381, which asks for the password, and the password with 281. Each test makes
    // its own reader and so logs in anew.
    CCyrusReader() : CNntpTestClient(kCyrusPort, "the Cyrus news server")
    {
        ExpectStatus(ReadLine(), "200 ");
        ExpectStatus(Command("AUTHINFO USER " + Credential("user")), "381 ");
        ExpectStatus(Command("AUTHINFO PASS " + Credential("password")), "281 ");
    }
};

TEST(CyrusFixtureTest, ListActiveNamesTheFileGroupsWithTheirParents)
{
    // Cyrus lists a group's parent mailboxes as groups too (comp, comp.lang, ...).
    std::set<std::string> setWanted;
    for (const CFileGroup& group : FileGroups()) {
        // Collects every prefix that ends before a dot: comp.lang.c adds comp and comp.lang, and
        // the full name is added after the loop. The set merges parents that several groups share.
        for (std::size_t nDot = 0; (nDot = group.m_strName.find('.', nDot + 1)) != std::string::npos;)
            setWanted.insert(group.m_strName.substr(0, nDot));
        setWanted.insert(group.m_strName);
    }
    // Applies the *comp* pattern of the command below to the expected names, since the file may
    // hold other groups too.
    std::erase_if(setWanted, [](const std::string& strName) { return strName.find("comp") == std::string::npos; });
    ASSERT_GT(setWanted.size(), 5u) << "the groups file has too few comp groups to tell anything";

    CCyrusReader reader;
    CCyrusReader::ExpectStatus(reader.Command("LIST ACTIVE *comp*"), "215 ");
    std::set<std::string> setListed;
    for (const std::string& strLine : reader.ReadListing())
        setListed.insert(SplitOn(strLine, ' ').at(0));
    EXPECT_EQ(setListed, setWanted);
}

TEST(CyrusFixtureTest, GroupCountsAreTheFileArticles)
{
    CCyrusReader reader;
    bool bSawGap = false;
    for (const CFileGroup& group : FileGroups()) {
        SCOPED_TRACE(group.m_strName);
        // No blank after the name: Cyrus refuses one ("501 Unexpected extra argument").
        const std::string strReply = reader.Command("group " + group.m_strName);
        CCyrusReader::ExpectStatus(strReply, "211 ");
        const std::vector<std::string> vecWords = SplitOn(strReply, ' ');
        // The reply has the words 211, count, first number, last number and name, which are
        // indexes 0 to 4 below.
        ASSERT_EQ(vecWords.size(), 5u) << strReply;
        EXPECT_EQ(ParseCount(vecWords[1], strReply), group.m_nCount);
        EXPECT_EQ(vecWords[4], group.m_strName);
        if (group.m_bGap) {
            // The numbers span more articles than are left.
            bSawGap = true;
            // With 3 articles left in the numbers 1 to 5, the span is 5 - 1 + 1 = 5, which is more
            // than 3. Without a gap the two would be equal.
            EXPECT_GT(ParseCount(vecWords[3], strReply) - ParseCount(vecWords[2], strReply) + 1,
                      group.m_nCount) << strReply;
        }
    }
    EXPECT_TRUE(bSawGap) << "the groups file has no group with a gap in its article numbers";
}

TEST(CyrusFixtureTest, ListNewsgroupsHoldsOnlyTheDescribedGroups)
{
    std::set<std::string> setWanted;
    for (const CFileGroup& group : FileGroups()) {
        if (!group.m_strDescription.empty())
            setWanted.insert(group.m_strName + "\t" + group.m_strDescription);
    }
    // At least one group must lack a description, or the comparison below could not show that such
    // groups are left out.
    ASSERT_LT(setWanted.size(), FileGroups().size()) << "every group of the file has a description";

    CCyrusReader reader;
    CCyrusReader::ExpectStatus(reader.Command("LIST NEWSGROUPS"), "215 ");
    const std::vector<std::string> vecLines = reader.ReadListing();
    // Whole lines are compared, name, tab and description, so a changed description fails just as
    // a missing or extra group does.
    EXPECT_EQ(std::set<std::string>(vecLines.begin(), vecLines.end()), setWanted);
}

} // namespace
