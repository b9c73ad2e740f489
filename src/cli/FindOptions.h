#pragma once
#include <optional>
#include "nntp/Session.h"
#include <string>
#include <vector>

#include "kestrum/OutputFormat.h"

// What the command line asked for. Settings left unset come from the desktop program's
// profile, and where that has none, from the program's defaults.
struct CFindOptions {
    std::optional<std::string> m_strServer;
    std::optional<int> m_nPort;
    std::optional<int> m_nTimeout;
    std::optional<bool> m_bFast;
    std::optional<long long> m_nMaxTime; // --max-time in milliseconds: the whole search
    std::optional<std::string> m_strProfile;
    std::optional<ESecurity> m_eSecurity;  // --tls, --starttls
    std::optional<std::string> m_strUser;  // --user
    std::string m_strCaFile;               // --cafile
    bool m_bAllowPlainLogin = false;       // --plain-login
    bool m_bVerbose = false;
    bool m_bSortByName = false;
    bool m_bReverse = false;
    bool m_bDescriptions = false;   // --descriptions, and --in-descriptions, which implies it
    bool m_bInDescriptions = false; // --in-descriptions: the text matches descriptions too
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

// Why a search text with a space is refused.
inline constexpr char SPACE_TEXT_MESSAGE[] =
    "the search text must not hold a space: it goes to the server as a wildmat pattern, and "
    "wildmat arguments cannot hold one (use ? for a single character)";

// Parses the arguments after the program name. "--name value" and "--name=value" both work;
// "--" ends the options.
CParseResult ParseFindOptions(const std::vector<std::string>& args);

// The --help text.
std::string FindUsage();
