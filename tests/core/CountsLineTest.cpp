#include <gtest/gtest.h>

#include <random>
#include <string>

#include "nntp/CountsLine.h"

namespace {

struct CSplit {
    bool bWord = false;
    std::string strName;
    std::int64_t nCount = -1;
    bool operator==(const CSplit&) const = default;
};

using FSplit = bool (*)(std::string_view, std::string_view&, std::int64_t&);

CSplit Split(FSplit fnSplit, std::string_view line)
{
    CSplit split;
    std::string_view name;
    split.bWord = fnSplit(line, name, split.nCount);
    split.strName = name;
    return split;
}

CSplit Quick(std::string_view line)
{
    return Split(SplitCountsLine, line);
}

CSplit ByWords(std::string_view line)
{
    return Split(SplitCountsLineByWords, line);
}

} // namespace

TEST(CountsLine, NameAndCountOfEveryShape)
{
    // Around the 16 and 64 bytes the quick way reads, and every way a line can leave the
    // usual shape.
    const std::string sixteen = "comp.lang.c.moderated";
    struct {
        std::string strLine;
        bool bWord;
        std::string strName;
        std::int64_t nCount;
    } const cases[] = {
        {"comp.lang.c 123456 1 123456 y", true, "comp.lang.c", 123456},
        {"a.b 9 1 7 y", true, "a.b", 7},                              // shorter than 16 bytes
        {"abcdefghijk 1 1 5", true, "abcdefghijk", 5},                // 17 bytes, no flag
        {std::string(40, 'n') + " 1 1 22 y", true, std::string(40, 'n'), 22}, // 49: a piece overlaps
        {std::string(54, 'n') + " 1 1 9 y", true, std::string(54, 'n'), 9},  // 63 bytes
        {std::string(55, 'n') + " 1 1 9 y", true, std::string(55, 'n'), 9},  // 64: the word way
        {"  " + sixteen + " 5 1 3 y", true, sixteen, 3},                // blanks first
        {sixteen + "  5 1 3 y", true, sixteen, 3},                      // two blanks together
        {sixteen + "\t5\t1\t3\ty", true, sixteen, 3},                   // tabs
        {sixteen + " 5 1 3 y\r", true, sixteen, 3},                     // a CR left on
        {sixteen + " 5 1 3 y ", true, sixteen, 3},                      // a blank last
        {sixteen + " 5 1 ", true, sixteen, 0},                          // no count
        {sixteen + " 5", true, sixteen, 0},
        {sixteen, true, sixteen, 0},                                    // the name alone
        {std::string(20, ' '), false, "", -1},                          // no word
        {sixteen + " 5 1 -12 y", true, sixteen, -12},                   // a sign
        {sixteen + " 5 1 12x y", true, sixteen, 12},                    // digits, then more
        {sixteen + " 5 1 99999999999999999999 y", true, sixteen, INT64_MAX}, // beyond 64 bits
        {sixteen + " 5 1 123456789012345678 y", true, sixteen, 123456789012345678},
        {std::string("nul\0name.group 5 1 4 y", 22), true, std::string("nul\0name.group", 14), 4},
        {"ctl\x01name.group 5 1 4 y", true, "ctl\x01name.group", 4},    // a control byte in the name
        {"de.\xe4rger.group.x 5 1 4 y", true, "de.\xe4rger.group.x", 4}, // bytes above 0x7F
    };
    for (const auto& c : cases) {
        const CSplit expected = c.bWord ? CSplit{true, c.strName, c.nCount} : CSplit{false, "", -1};
        const CSplit quick = Quick(c.strLine);
        EXPECT_EQ(quick.bWord, expected.bWord) << c.strLine;
        if (c.bWord) {
            EXPECT_EQ(quick, expected) << c.strLine;
        }
        EXPECT_EQ(quick, ByWords(c.strLine)) << c.strLine;
    }
}

TEST(CountsLine, QuickWayAgreesWithTheWordWayOnRandomLines)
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
        ASSERT_EQ(Quick(strLine), ByWords(strLine)) << ::testing::PrintToString(strLine);
    }
}
