#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "kestrum/ResultWriter.h"

namespace {

std::string Written(const std::vector<CGroupResult>& results, EOutputFormat eFormat)
{
    std::ostringstream out;
    WriteResults(out, results, eFormat);
    return out.str();
}

const std::vector<CGroupResult> ROWS = {{"comp.lang.c", 11}, {"de.etc.\xe4rger", 3000000000LL}, {"a,\"b\"", 0}};

} // namespace

TEST(ResultWriter, TsvIsOneLinePerRowWithTheServersBytes)
{
    EXPECT_EQ(Written(ROWS, EOutputFormat::Tsv), "comp.lang.c\t11\nde.etc.\xe4rger\t3000000000\na,\"b\"\t0\n");
    EXPECT_EQ(Written({}, EOutputFormat::Tsv), "");
}

TEST(ResultWriter, CsvQuotesAsRfc4180)
{
    EXPECT_EQ(Written(ROWS, EOutputFormat::Csv),
              "group,count\r\ncomp.lang.c,11\r\nde.etc.\xe4rger,3000000000\r\n\"a,\"\"b\"\"\",0\r\n");
}

TEST(ResultWriter, JsonStaysValidForAnyBytes)
{
    struct {
        std::string strName;
        const char* pszJson;
    } const cases[] = {
        {"plain.group", "\"plain.group\""},
        {"de.\xc3\xa4rger", "\"de.\xc3\xa4rger\""},          // valid UTF-8 kept
        {"de.\xe4rger", "\"de.\\u00e4rger\""},              // a Latin-1 byte escaped
        {"\xc3", "\"\\u00c3\""},                            // a sequence cut short
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},                 // an overlong form
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},      // a surrogate
        {std::string("q\"b\\s\x01\x7f", 7), "\"q\\\"b\\\\s\\u0001\\u007f\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.strName), c.pszJson);
    EXPECT_EQ(Written({{"a.b", 3000000000LL}}, EOutputFormat::Json), "[\n  {\"group\": \"a.b\", \"count\": 3000000000}\n]\n");
    EXPECT_EQ(Written({}, EOutputFormat::Json), "[]\n");
}

TEST(ResultWriter, TableAlignsColumns)
{
    EXPECT_EQ(Written({{"a.b", 5}, {"comp.lang.c", 1234567}}, EOutputFormat::Table),
              "Group          Count\n"
              "a.b                5\n"
              "comp.lang.c  1234567\n"
              "2 groups\n");
    EXPECT_EQ(Written({}, EOutputFormat::Table), "No groups found.\n");
}

TEST(ResultWriter, RowsInSortedOrderWriteAsTheirResults)
{
    // Enough rows for several output blocks, a name larger than a block, and the bytes and
    // counts that need care: the rows' own writer must give exactly what the general one
    // gives for the same results in the same order.
    CGroupRows rows;
    rows.Add(std::string(300 * 1024, 'x'), 7);
    rows.Add(std::string("zero\0byte", 9), -42);
    rows.Add("", std::numeric_limits<std::int64_t>::min());
    rows.Add("de.\xe4rger", std::numeric_limits<std::int64_t>::max());
    for (int i = 0; i < 30000; ++i)
        rows.Add("comp.group." + std::to_string(i * 7919 % 30000), i % 97);
    for (const SortState state : {SortState{1, 1}, SortState{0, 0}}) {
        rows.Sort(state);
        std::vector<CGroupResult> results;
        for (const CGroupRecord* pRecord : rows.Sorted())
            results.push_back(pRecord->Result());
        for (const EOutputFormat eFormat : {EOutputFormat::Tsv, EOutputFormat::Csv, EOutputFormat::Json}) {
            std::ostringstream out;
            WriteResults(out, rows, eFormat);
            EXPECT_TRUE(out.str() == Written(results, eFormat))
                << "format " << static_cast<int>(eFormat) << ", column " << state.m_nSortColumn;
            if (eFormat == EOutputFormat::Tsv) { // both writers share the row: checked on its own too
                EXPECT_NE(out.str().find(std::string(300 * 1024, 'x') + "\t7\n"), std::string::npos);
                EXPECT_NE(out.str().find(std::string("zero\0byte\t-42\n", 14)), std::string::npos);
            }
        }
    }
}

// Descriptions by name: a third column, each format writing the server's bytes its own way;
// a row without one gets an empty field (null in json). Without descriptions the formats stay
// as they were. Both writers, the general one and the one for sorted rows, give the same.
TEST(ResultWriter, DescriptionsInEachFormat)
{
    const std::vector<CGroupResult> results = {{"a,\"b\"", 0}, {"comp.lang.c", 11}, {"de.\xc3\xa4rger", 5}};
    CGroupDescriptions descriptions;
    descriptions.Add("comp.lang.c", "C: \x1b[2J \"q\", a\ttab\r\nnext");
    descriptions.Add("de.\xc3\xa4rger", "\xc3\x84rger \xe4");
    descriptions.Add("not.a.row", "never shown");
    struct {
        EOutputFormat eFormat;
        bool bDescribed;
        const char* pszOut;
    } const cases[] = {
        {EOutputFormat::Tsv, false, "a,\"b\"\t0\ncomp.lang.c\t11\nde.\xc3\xa4rger\t5\n"},
        {EOutputFormat::Tsv, true,
         "a,\"b\"\t0\t\ncomp.lang.c\t11\tC: \x1b[2J \"q\", a tab  next\nde.\xc3\xa4rger\t5\t\xc3\x84rger \xe4\n"},
        {EOutputFormat::Csv, false, "group,count\r\n\"a,\"\"b\"\"\",0\r\ncomp.lang.c,11\r\nde.\xc3\xa4rger,5\r\n"},
        {EOutputFormat::Csv, true,
         "group,count,description\r\n\"a,\"\"b\"\"\",0,\r\ncomp.lang.c,11,\"C: \x1b[2J \"\"q\"\", a\ttab\r\nnext\"\r\n"
         "de.\xc3\xa4rger,5,\xc3\x84rger \xe4\r\n"},
        {EOutputFormat::Json, false,
         "[\n  {\"group\": \"a,\\\"b\\\"\", \"count\": 0},\n  {\"group\": \"comp.lang.c\", \"count\": 11},\n"
         "  {\"group\": \"de.\xc3\xa4rger\", \"count\": 5}\n]\n"},
        {EOutputFormat::Json, true,
         "[\n  {\"group\": \"a,\\\"b\\\"\", \"count\": 0, \"description\": null},\n"
         "  {\"group\": \"comp.lang.c\", \"count\": 11, \"description\": \"C: \\u001b[2J \\\"q\\\", a\\u0009tab\\u000d\\u000anext\"},\n"
         "  {\"group\": \"de.\xc3\xa4rger\", \"count\": 5, \"description\": \"\xc3\x84rger \\u00e4\"}\n]\n"},
        {EOutputFormat::Table, false,
         "Group        Count\n"
         "a,\"b\"            0\n"
         "comp.lang.c     11\n"
         "de.\xc3\xa4rger         5\n"
         "3 groups\n"},
        {EOutputFormat::Table, true,
         "Group        Count  Description\n"
         "a,\"b\"            0\n"
         "comp.lang.c     11  C: \\x1b[2J \"q\", a\\x09tab\\x0d\\x0anext\n"
         "de.\xc3\xa4rger         5  \xc3\x84rger \\xe4\n"
         "3 groups\n"},
    };
    CGroupRows rows;
    for (const CGroupResult& result : results)
        rows.Add(result.m_strName, result.m_nCount);
    rows.Sort(SortState{0, 1}); // names A to Z: the order above
    for (const auto& c : cases) {
        const CGroupDescriptions* pDescriptions = c.bDescribed ? &descriptions : nullptr;
        std::ostringstream general;
        WriteResults(general, results, c.eFormat, nullptr, pDescriptions);
        EXPECT_EQ(general.str(), c.pszOut) << "format " << static_cast<int>(c.eFormat) << ", described " << c.bDescribed;
        std::ostringstream sorted;
        WriteResults(sorted, rows, c.eFormat, nullptr, pDescriptions);
        EXPECT_EQ(sorted.str(), c.pszOut) << "rows, format " << static_cast<int>(c.eFormat) << ", described " << c.bDescribed;
    }
}
