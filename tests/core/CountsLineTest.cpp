#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nntp/CountsLine.h"
#include "nntp/GroupResult.h"

namespace {

struct CSplit {
    bool bWord = false;
    std::string strName;
    std::int64_t nCount = -1;
    bool operator==(const CSplit&) const = default;
};

CSplit Split(std::string_view line)
{
    CSplit split;
    std::string_view name;
    split.bWord = SplitCountsLine(line, name, split.nCount);
    split.strName = name;
    return split;
}

// What the split must give, the plain way: the line cut into words at whitespace, the first
// the name, the fourth read by ParseCount (none reads as 0).
CSplit ByWords(std::string_view line)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<std::string> words;
    for (std::size_t i = 0; i < line.size();) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        std::size_t nEnd = i;
        while (nEnd < line.size() && !isSpace(line[nEnd]))
            ++nEnd;
        words.emplace_back(line.substr(i, nEnd - i));
        i = nEnd;
    }
    if (words.empty())
        return {false, "", -1};
    return {true, words[0], words.size() > 3 ? ParseCount(words[3]) : 0};
}

} // namespace

TEST(CountsLine, NameAndCountOfEveryShape)
{
    // Lines shorter and longer than the eight bytes the name's end is looked for at a time,
    // and every way a line can leave the usual shape.
    const std::string group = "comp.lang.c.moderated";
    struct {
        std::string strLine;
        bool bWord;
        std::string strName;
        std::int64_t nCount;
    } const cases[] = {
        {"comp.lang.c 123456 1 123456 y", true, "comp.lang.c", 123456},
        {"a.b 9 1 7 y", true, "a.b", 7},                              // a name shorter than eight bytes
        {"abcdefghijk 1 1 5", true, "abcdefghijk", 5},                // no flag
        {std::string(40, 'n') + " 1 1 22 y", true, std::string(40, 'n'), 22}, // long names
        {std::string(54, 'n') + " 1 1 9 y", true, std::string(54, 'n'), 9},
        {std::string(55, 'n') + " 1 1 9 y", true, std::string(55, 'n'), 9},
        {"  " + group + " 5 1 3 y", true, group, 3},                // blanks first
        {group + "  5 1 3 y", true, group, 3},                      // two blanks together
        {group + "\t5\t1\t3\ty", true, group, 3},                   // tabs
        {group + " 5 1 3 y\r", true, group, 3},                     // a CR left on
        {group + " 5 1 3 y ", true, group, 3},                      // a blank last
        {group + " 5 1 ", true, group, 0},                          // no count
        {group + " 5", true, group, 0},
        {group, true, group, 0},                                    // the name alone
        {std::string(20, ' '), false, "", -1},                          // no word
        {group + " 5 1 -12 y", true, group, -12},                   // a sign
        {group + " 5 1 12x y", true, group, 12},                    // digits, then more
        {group + " 5 1 99999999999999999999 y", true, group, INT64_MAX}, // beyond 64 bits
        {group + " 5 1 123456789012345678 y", true, group, 123456789012345678},
        {std::string("nul\0name.group 5 1 4 y", 22), true, std::string("nul\0name.group", 14), 4},
        {"ctl\x01name.group 5 1 4 y", true, "ctl\x01name.group", 4},    // a control byte in the name
        {"de.\xe4rger.group.x 5 1 4 y", true, "de.\xe4rger.group.x", 4}, // bytes above 0x7F
    };
    for (const auto& c : cases) {
        const CSplit expected = c.bWord ? CSplit{true, c.strName, c.nCount} : CSplit{false, "", -1};
        const CSplit split = Split(c.strLine);
        EXPECT_EQ(split.bWord, expected.bWord) << c.strLine;
        if (c.bWord) {
            EXPECT_EQ(split, expected) << c.strLine;
        }
        EXPECT_EQ(split, ByWords(c.strLine)) << c.strLine;
    }
}

TEST(CountsLine, AgreesWithThePlainWordSplitOnRandomLines)
{
    // Lines of 10 to 70 bytes drawn from blanks, other whitespace, digits, signs, letters,
    // zero and high bytes, most of them near the usual shape.
    std::mt19937 random(20261215);
    const std::string alphabet = std::string("     \t\r\v0123456789+-abc.\x01\xe4", 26) + std::string(1, '\0');
    for (int n = 0; n < 200000; ++n) {
        std::string strLine;
        if (n % 2 == 0) {
            strLine = "group." + std::to_string(random() % 100000) + " " + std::to_string(random() % 1000) + " 1 " +
                      std::to_string(random() % 1000000) + " y";
            const std::size_t nChanges = random() % 3;
            for (std::size_t i = 0; i < nChanges; ++i)
                strLine[random() % strLine.size()] = alphabet[random() % alphabet.size()];
        } else {
            strLine.resize(10 + random() % 61);
            for (char& c : strLine)
                c = alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(Split(strLine), ByWords(strLine)) << ::testing::PrintToString(strLine);
    }
}
