#include "cli/Netrc.h"

#include "kit/FileAccess.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// netrc tokens: whitespace-separated, a double-quoted token may hold spaces.
std::vector<std::string> Tokens(const std::string& strText)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < strText.size()) {
        const char c = strText[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '#' && (i == 0 || strText[i - 1] == '\n')) {
            while (i < strText.size() && strText[i] != '\n')
                ++i; // a comment line
        } else if (c == '"') {
            std::string strToken;
            for (++i; i < strText.size() && strText[i] != '"'; ++i) {
                if (strText[i] == '\\' && i + 1 < strText.size())
                    ++i;
                strToken += strText[i];
            }
            ++i;
            tokens.push_back(strToken);
        } else {
            const std::size_t nStart = i;
            while (i < strText.size() && strText[i] != ' ' && strText[i] != '\t' && strText[i] != '\r' &&
                   strText[i] != '\n')
                ++i;
            tokens.push_back(strText.substr(nStart, i - nStart));
        }
    }
    return tokens;
}

} // namespace

std::optional<CNetrcEntry> FindNetrcEntry(const std::string& strText, const std::string& strHost,
                                          const std::string& strUser)
{
    const std::vector<std::string> tokens = Tokens(strText);
    std::optional<CNetrcEntry> fallback;
    for (std::size_t i = 0; i < tokens.size();) {
        const bool bDefault = tokens[i] == "default";
        if (!bDefault && tokens[i] != "machine") {
            ++i;
            continue;
        }
        std::string strMachine;
        if (!bDefault) {
            if (i + 1 >= tokens.size())
                break;
            strMachine = tokens[i + 1];
            i += 2;
        } else {
            ++i;
        }
        CNetrcEntry entry;
        while (i < tokens.size() && tokens[i] != "machine" && tokens[i] != "default") {
            const std::string& strKey = tokens[i];
            if (strKey == "macdef")
                break; // a macro runs to the next empty line; nothing of ours follows it
            if (i + 1 < tokens.size() && (strKey == "login" || strKey == "password" || strKey == "account")) {
                if (strKey == "login")
                    entry.m_strLogin = tokens[i + 1];
                else if (strKey == "password")
                    entry.m_strPassword = tokens[i + 1];
                i += 2;
            } else {
                ++i;
            }
        }
        if (!strUser.empty() && entry.m_strLogin != strUser)
            continue;
        if (!bDefault && strMachine == strHost)
            return entry;
        if (bDefault && !fallback)
            fallback = entry;
    }
    return fallback;
}

CNetrcLookup LookUpNetrc(const std::string& strPath, const std::string& strHost, const std::string& strUser)
{
    namespace fs = std::filesystem;
    CNetrcLookup lookup;
    std::error_code error;
    const fs::file_status status = fs::status(strPath, error);
    if (error || !fs::is_regular_file(status))
        return lookup; // no netrc: nothing to find
    if (IsReadableByOthers(strPath)) {
        lookup.m_strError = strPath + " can be read by other users: not used (chmod 600 " + strPath + ")";
        return lookup;
    }
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    lookup.m_entry = FindNetrcEntry(text.str(), strHost, strUser);
    return lookup;
}
