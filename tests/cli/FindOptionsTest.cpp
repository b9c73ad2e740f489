/*
 * Checks ParseFindOptions on argument lists alone, with no process started and no server reached.
 * Each call gives one CParseResult that carries an error text beside the options; an empty error
 * text means success, and the tests check it before they trust the options. Refused command lines
 * are matched by a part of their message, so the wording around that part may change freely.
 */
#include <gtest/gtest.h>

#include "cli/FindOptions.h"

TEST(FindOptions, ReadsEveryOption)
{
    // Mixes both spellings, "--port=8119" and "--timeout" "0", so each way of passing a value is
    // covered.
    const CParseResult parsed = ParseFindOptions({"--server", "news.example", "--port=8119", "--timeout",
                                                  "0", "--estimated", "--profile", "/tmp/p.INI",
                                                  "--sort", "name", "--reverse", "--format=csv", "comp.lang"});
    ASSERT_EQ(parsed.m_strError, "");
    const CFindOptions& o = parsed.m_options;
    EXPECT_EQ(o.m_strServer, "news.example");
    EXPECT_EQ(o.m_nPort, 8119);
    EXPECT_EQ(o.m_nTimeout, 0);
    EXPECT_EQ(o.m_bFast, false);
    EXPECT_EQ(o.m_strProfile, "/tmp/p.INI");
    EXPECT_TRUE(o.m_bSortByName);
    EXPECT_TRUE(o.m_bReverse);
    EXPECT_EQ(o.m_eFormat, EOutputFormat::Csv);
    EXPECT_EQ(o.m_strText, "comp.lang");

    const CParseResult plain = ParseFindOptions({});
    EXPECT_EQ(plain.m_strError, "");
    // An option left out must stay distinguishable from one that was given, or the profile's
    // settings could not fill the gaps.
    EXPECT_FALSE(plain.m_options.m_strServer || plain.m_options.m_nPort || plain.m_options.m_bFast ||
                 plain.m_options.m_eFormat);
    EXPECT_EQ(plain.m_options.m_strText, "");
    // After "--" a word is search text even with leading dashes; a lone "-" is text as well.
    EXPECT_EQ(ParseFindOptions({"--", "--counts"}).m_options.m_strText, "--counts");
    EXPECT_EQ(ParseFindOptions({"-"}).m_options.m_strText, "-");
}

TEST(FindOptions, BadCommandLinesNameTheProblem)
{
    // Numbers must be whole and in range: 70000 is above the last port 65535, and "12x" may not
    // pass as 12. Line ends are refused because NNTP commands end at them: "comp\r\nQUIT" would
    // send QUIT as a second command.
    struct {
        std::vector<std::string> args;
        const char* pszError; // a part of the message
    } const cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--port", "abc"}, "bad number for --port: 'abc'"},
        {{"--port", "70000"}, "bad number for --port"},
        {{"--port", "12x"}, "bad number for --port"},
        {{"--timeout", "-1"}, "bad number for --timeout"},
        {{"--timeout", "99999999999"}, "bad number for --timeout"},
        {{"--port"}, "--port needs a value"},
        {{"--sort", "size"}, "bad value for --sort"},
        {{"--format", "xml"}, "bad value for --format"},
        {{"--counts=yes"}, "--counts takes no value"},
        {{"a", "b"}, "more than one search text"},
        {{"comp\r\nQUIT"}, "carriage return, line feed"},
        {{"comp\n"}, "carriage return, line feed"},
        {{"--server="}, "--server needs a host name"},
        {{"--descriptions=yes"}, "--descriptions takes no value"},
        {{"--in-descriptions=no"}, "--in-descriptions takes no value"},
    };
    for (const auto& c : cases) {
        const std::string strError = ParseFindOptions(c.args).m_strError;
        EXPECT_NE(strError.find(c.pszError), std::string::npos) << c.args[0] << " gave: " << strError;
        EXPECT_EQ(strError.find('\n'), std::string::npos) << "one line: " << strError;
    }
}

TEST(FindOptions, InDescriptionsImpliesDescriptions)
{
    struct {
        std::vector<std::string> args;
        bool bDescriptions;
        bool bInDescriptions;
    } const cases[] = {
        {{"comp"}, false, false},
        {{"--descriptions", "comp"}, true, false},
        {{"--in-descriptions", "comp"}, true, true},
        {{"--in-descriptions", "--descriptions", "comp"}, true, true},
        {{"--descriptions", "--in-descriptions"}, true, true},
    };
    for (const auto& c : cases) {
        const CParseResult parsed = ParseFindOptions(c.args);
        ASSERT_EQ(parsed.m_strError, "") << c.args[0];
        EXPECT_EQ(parsed.m_options.m_bDescriptions, c.bDescriptions) << c.args[0];
        EXPECT_EQ(parsed.m_options.m_bInDescriptions, c.bInDescriptions) << c.args[0];
    }
    // Here "--descriptions" follows "--", so it is the text and not the option.
    EXPECT_EQ(ParseFindOptions({"--in-descriptions", "--", "--descriptions"}).m_options.m_strText, "--descriptions");
}
