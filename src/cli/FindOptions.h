#pragma once
#include <optional>
#include <string>
#include <vector>

enum class EOutputFormat { Table, Tsv, Csv, Json };

// What the command line asked for. Settings left unset come from the desktop program's
// profile, and where that has none, from the program's defaults.
struct CFindOptions {
    std::optional<std::string> m_strServer;
    std::optional<int> m_nPort;
    std::optional<int> m_nTimeout;
    std::optional<bool> m_bFast;
    std::optional<long long> m_nMaxTime; // --max-time in milliseconds: the whole search
    std::optional<std::string> m_strProfile;
    bool m_bSortByName = false;
    bool m_bReverse = false;
    std::optional<EOutputFormat> m_eFormat; // unset: table on a terminal, else tsv
    std::string m_strText;
    bool m_bHelp = false;
    bool m_bVersion = false;
};

struct CParseResult {
    CFindOptions m_options;
    std::string m_strError; // empty when the command line was good
};

// Why a search text is refused.
inline constexpr char BAD_TEXT_MESSAGE[] =
    "the search text must not hold a carriage return, line feed or zero byte";

// Parses the arguments after the program name. "--name value" and "--name=value" both work;
// "--" ends the options.
CParseResult ParseFindOptions(const std::vector<std::string>& args);

// The --help text.
std::string FindUsage();
