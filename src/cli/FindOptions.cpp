/*
 * Turns the arguments of the command line into a CParseResult: options that were given are set,
 * those that were not stay unset or at their default, and m_strError tells whether to go on. One
 * loop walks the arguments, splits "--name=value", and hands values to the two number parsers or
 * checks them on the spot. The first error ends the parse, so the options beside an error are only
 * those read before it. The search text is checked last, once the loop has seen every argument.
 * The help text at the end describes the same options, and nothing but care keeps the two in step.
 */
#include "cli/FindOptions.h"

#include "nntp/NntpText.h"
#include "nntp/SearchPattern.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

// A whole decimal number in [nMin, nMax], nothing else.
std::optional<int> ParseNumber(const std::string& strValue, int nMin, int nMax)
{
    // from_chars skips no blanks and takes no plus sign, and it stops at the first character that
    // does not fit. The number is therefore whole only if it stopped at the end: "80x" stops at
    // the x and is refused. A number too large for an int comes back as an error, not as a wrapped
    // value.
    int nValue = 0;
    const char* pEnd = strValue.data() + strValue.size();
    const auto [ptr, error] = std::from_chars(strValue.data(), pEnd, nValue);
    if (strValue.empty() || error != std::errc() || ptr != pEnd || nValue < nMin || nValue > nMax)
        return std::nullopt;
    return nValue;
}

// Seconds, with a fraction if wanted ("2.5"), more than 0 and at most a day, in milliseconds.
std::optional<long long> ParseSeconds(const std::string& strValue)
{
    // The fixed format knows no exponent, so "1e3" stops at the e and is refused by the end check.
    double dSeconds = 0;
    const char* pEnd = strValue.data() + strValue.size();
    const auto [ptr, error] = std::from_chars(strValue.data(), pEnd, dSeconds, std::chars_format::fixed);
    // Written as !(dSeconds > 0) because from_chars also reads "nan", for which every comparison
    // is false; "inf" falls to the upper limit.
    if (strValue.empty() || error != std::errc() || ptr != pEnd || !(dSeconds > 0) || dSeconds > 86400)
        return std::nullopt;
    // The cast cuts off what is below a millisecond: 2.5 gives 2500, but 0.0004 would give 0, so
    // the smallest limit is 1.
    return std::max(1LL, static_cast<long long>(dSeconds * 1000));
}

} // namespace

CParseResult ParseFindOptions(const std::vector<std::string>& args)
{
    CParseResult result;
    // A reference into the result, so that every early return also carries the options read so
    // far.
    CFindOptions& options = result.m_options;
    // A flag of its own, since an empty argument is a search text too and m_strText could not tell
    // it from none.
    bool bHaveText = false;
    bool bOptionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& strArg = args[i];
        // A lone "-" and an empty argument are shorter than two characters and count as search
        // text. After "--" so does everything else, which is how a text that begins with a dash
        // can be given.
        if (bOptionsEnded || strArg.size() < 2 || strArg[0] != '-') {
            if (bHaveText) {
                result.m_strError = "more than one search text given ('" + options.m_strText +
                                    "' and '" + strArg + "'); a search text is one pattern and cannot hold a space";
                return result;
            }
            options.m_strText = strArg;
            bHaveText = true;
            continue;
        }
        if (strArg == "--") {
            bOptionsEnded = true;
            continue;
        }

        std::string strName = strArg;
        std::optional<std::string> value;
        // Only long options are split, and at the first equals sign: "--profile=a=b" gives the
        // value "a=b", while "-v=1" stays whole and ends as an unknown option.
        if (const std::size_t nEquals = strArg.find('='); strArg.rfind("--", 0) == 0 && nEquals != std::string::npos) {
            strName = strArg.substr(0, nEquals);
            value = strArg.substr(nEquals + 1);
        }
        // Gives the value after the equals sign, even an empty one, else the next argument,
        // whatever it looks like. Moving i here keeps the loop from reading that argument again as
        // an option or text. With neither, the error is already set and the caller only has to
        // return.
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (i + 1 < args.size())
                return args[++i];
            result.m_strError = "option " + strName + " needs a value";
            return std::nullopt;
        };
        // Tests whether a value is present, not what it holds, so "--tls=" is refused just like
        // "--tls=1".
        const auto noValue = [&]() {
            if (value)
                result.m_strError = "option " + strName + " takes no value";
            return !value;
        };

        if (strName == "--server") {
            const auto v = takeValue();
            if (!v)
                return result;
            // ChooseServer treats an empty option as not given and would quietly go on to the
            // environment or the profile, so an empty name has to be stopped here.
            if (v->empty()) {
                result.m_strError = "--server needs a host name";
                return result;
            }
            // Kept as typed: ChooseServer splits a port only off the environment's value, so here
            // the port needs --port.
            options.m_strServer = *v;
        } else if (strName == "--port" || strName == "--timeout") {
            const auto v = takeValue();
            if (!v)
                return result;
            const bool bPort = strName == "--port";
            // The lower limits differ: port 0 is refused, a timeout of 0 is accepted.
            const auto n = bPort ? ParseNumber(*v, 1, 65535) : ParseNumber(*v, 0, INT_MAX);
            if (!n) {
                result.m_strError = "bad number for " + strName + ": '" + *v + "' (" +
                                    (bPort ? "1 to 65535" : "milliseconds, 0 or more") + ")";
                return result;
            }
            (bPort ? options.m_nPort : options.m_nTimeout) = *n;
        } else if (strName == "--max-time") {
            const auto v = takeValue();
            if (!v)
                return result;
            // ParseSeconds gives nothing for a bad value, so the option itself serves as the test
            // below.
            options.m_nMaxTime = ParseSeconds(*v);
            if (!options.m_nMaxTime) {
                result.m_strError = "bad number for --max-time: '" + *v + "' (seconds, more than 0)";
                return result;
            }
        } else if (strName == "--counts" || strName == "--estimated") {
            if (!noValue())
                return result;
            // Both options write the same field, true for --counts and false for --estimated, so
            // the last one given wins. Unset means that neither was given, which is not the same
            // as false.
            options.m_bFast = strName == "--counts";
        } else if (strName == "--tls" || strName == "--starttls") {
            if (!noValue())
                return result;
            // One field again: of --tls and --starttls the last one counts.
            options.m_eSecurity = strName == "--tls" ? ESecurity::Tls : ESecurity::StartTls;
        } else if (strName == "--user") {
            const auto v = takeValue();
            if (!v)
                return result;
            // An empty name would replace the profile's user in ApplyConnectionOptions, and a
            // blank would break the rule of one word.
            if (v->empty() || !IsSendableText(*v) || v->find_first_of(" \t") != std::string::npos) {
                result.m_strError = "bad user name for --user: it must be one word";
                return result;
            }
            options.m_strUser = *v;
        } else if (strName == "--cafile") {
            const auto v = takeValue();
            if (!v)
                return result;
            options.m_strCaFile = *v;
        } else if (strName == "--plain-login" || strName == "--verbose" || strName == "-v") {
            if (!noValue())
                return result;
            (strName == "--plain-login" ? options.m_bAllowPlainLogin : options.m_bVerbose) = true;
        } else if (strName == "--password" || strName == "--pass") {
            // Other users can read a command line in the process list.
            result.m_strError = "a password is never taken from the command line: put it in ~/.netrc "
                                "(machine HOST login USER password PASS, mode 600) or type it when asked";
            // Refused before any value is looked at. strName was already cut at the equals sign
            // and the message quotes no argument, so a password typed here is not repeated on the
            // screen.
            return result;
        } else if (strName == "--profile") {
            const auto v = takeValue();
            if (!v)
                return result;
            options.m_strProfile = *v;
        } else if (strName == "--sort") {
            const auto v = takeValue();
            if (!v)
                return result;
            if (*v != "count" && *v != "name") {
                result.m_strError = "bad value for --sort: '" + *v + "' (count or name)";
                return result;
            }
            options.m_bSortByName = *v == "name";
        } else if (strName == "--reverse") {
            if (!noValue())
                return result;
            options.m_bReverse = true;
        } else if (strName == "--descriptions" || strName == "--in-descriptions") {
            if (!noValue())
                return result;
            // --in-descriptions sets both flags. The second one is only ever switched on, so a
            // --descriptions later on the line does not undo it.
            options.m_bDescriptions = true;
            options.m_bInDescriptions = options.m_bInDescriptions || strName == "--in-descriptions";
        } else if (strName == "--format") {
            const auto v = takeValue();
            if (!v)
                return result;
            if (*v == "table")
                options.m_eFormat = EOutputFormat::Table;
            else if (*v == "tsv")
                options.m_eFormat = EOutputFormat::Tsv;
            else if (*v == "csv")
                options.m_eFormat = EOutputFormat::Csv;
            else if (*v == "json")
                options.m_eFormat = EOutputFormat::Json;
            else {
                result.m_strError = "bad value for --format: '" + *v + "' (table, tsv, csv or json)";
                return result;
            }
        } else if (strName == "--help" || strName == "-h") {
            if (!noValue())
                return result;
            // Only notes the wish and goes on parsing, so a bad option after --help is still
            // reported as an error.
            options.m_bHelp = true;
        } else if (strName == "--version") {
            if (!noValue())
                return result;
            options.m_bVersion = true;
        } else {
            result.m_strError = "unknown option '" + strName + "'";
            return result;
        }
    }

    // Reached only when the loop found no error, so no earlier message is overwritten. The checks
    // run from the plainest to the most specific and the first that fails gives the message: a
    // text with both a space and a faulty pattern is told about the space. A text that was never
    // given passes through the same checks as an empty string.
    if (!IsSendableText(options.m_strText))
        result.m_strError = BAD_TEXT_MESSAGE;
    else if (options.m_strText.find_first_of(" \t") != std::string::npos)
        result.m_strError = SPACE_TEXT_MESSAGE;
    else if (const EPatternError eError = MakeSearchPattern(options.m_strText).m_eError; eError != EPatternError::None)
        result.m_strError = DescribePatternError(eError);
    return result;
}

std::string FindUsage()
{
    // The pieces are joined into one string by the compiler, so each line needs its own \n. Option
    // names, limits and defaults are repeated here by hand: a change in ParseFindOptions or in the
    // port rule of ApplyConnectionOptions has to be made here as well.
    return "Usage: kestrum-find [OPTIONS] [TEXT]\n"
           "Lists the newsgroups of a news server whose names contain TEXT (default: every\n"
           "group), with the number of articles in each.\n"
           "\n"
           "TEXT is a wildmat pattern, matched anywhere in a group's name: * matches any run\n"
           "of characters, ? one character, [abc] one of a set ([!abc] none of it), \\\n"
           "makes the next character plain; a comma separates patterns and a leading !\n"
           "negates one. A pattern cannot hold a space.\n"
           "\n"
           "  --server HOST        news server (default: $NNTPSERVER, else the desktop\n"
           "                       program's setting, else /etc/nntpserver)\n"
           "  --port N             TCP port (default: setting, else 119; 563 with --tls)\n"
           "  --tls                TLS from the start (NNTPS); the certificate is checked\n"
           "  --starttls           plain connection switched to TLS with STARTTLS\n"
           "  --cafile FILE        also trust the CA certificate in FILE (PEM)\n"
           "  --user NAME          log in as NAME (AUTHINFO); the password comes from\n"
           "                       ~/.netrc (machine HOST login NAME password ..., mode 600)\n"
           "                       or is asked on the terminal; never from the command line.\n"
           "                       Without it, the netrc's user logs in when the server asks\n"
           "  --plain-login        allow a login over a connection without TLS\n"
           "  --verbose, -v        say how the server was reached and which way was searched\n"
           "  --timeout MS         how long to wait for the server's greeting (default:\n"
           "                       setting, else 10000)\n"
           "  --max-time SECONDS   give up when the whole search, connecting included, takes\n"
           "                       longer (fractions allowed: 2.5)\n"
           "  --counts             ask with LIST COUNTS: one command, exact counts (default:\n"
           "                       when the server lists COUNTS in its CAPABILITIES; for\n"
           "                       servers without CAPABILITIES, the setting)\n"
           "  --estimated          ask with LIST ACTIVE and one GROUP per group: for\n"
           "                       servers without LIST COUNTS; counts are the server's estimate\n"
           "  --profile FILE       read the settings from FILE (section [Setup])\n"
           "  --descriptions       show each group's description (LIST NEWSGROUPS) after\n"
           "                       the count, where the server has one\n"
           "  --in-descriptions    match TEXT anywhere in a group's name or description,\n"
           "                       ignoring case; shows the descriptions\n"
           "  --sort count|name    highest count first (default), or names A to Z\n"
           "  --reverse            reverse the order\n"
           "  --format FORMAT      table (default on a terminal), tsv (default otherwise),\n"
           "                       csv or json\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 the search ran (even with no groups found); 1 the server could not\n"
           "be reached, sent no greeting, failed the TLS check, broke off, sent more than\n"
           "can be held, or the --max-time ran out; 2 bad command line; 3 the server\n"
           "refused the search command; 4 the login failed.\n"
           "\n"
           "tsv, csv and json carry the names' bytes as the server sent them (json escapes\n"
           "what is no UTF-8); the table and the messages show control bytes escaped (\\x1b).\n"
           "Descriptions are a third column (tsv: a TAB, CR or LF in one is written as a\n"
           "space), a third csv field, and \"description\" in json (null where none).\n";
}
