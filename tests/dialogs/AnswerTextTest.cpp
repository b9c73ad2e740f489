// The Answer box's texts while the program works.
#include <gtest/gtest.h>

#include "kestrum/AnswerText.h"

namespace {

TEST(AnswerText, SearchProgress)
{
    struct {
        std::size_t nRows;
        std::size_t nGroups;
        const char* pszText;
    } const cases[] = {
        {0, 0, "0 groups so far"},
        {1, 0, "1 group so far"},
        {12345, 0, "12,345 groups so far"},
        {0, 5000, "GROUP 1 of 5,000"},          // the first GROUP under way
        {1233, 5000, "GROUP 1,234 of 5,000"},
        {5000, 5000, "GROUP 5,000 of 5,000"},   // every count in: never past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchProgressAnswer(c.nRows, c.nGroups), c.pszText) << c.nRows << " " << c.nGroups;
}

TEST(AnswerText, Connecting)
{
    EXPECT_EQ(ConnectingAnswer("news.example.net", 119), "connecting to news.example.net:119\x85");
    EXPECT_EQ(ConnectingAnswer("::1", 563), "connecting to [::1]:563\x85");
}

} // namespace
