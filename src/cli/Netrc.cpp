/*
 * Finds the login and password for a host in the text of a netrc file. LookUpNetrc checks the file
 * and reads it into a CSecret, Tokens cuts that text into views, and FindNetrcEntry walks the
 * views entry by entry. The views own nothing, so the file's text and the block of unescaped
 * tokens must both outlive the walk.
 */
#include "cli/Netrc.h"

#include "kit/sys/FileAccess.h"

#include <filesystem>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// netrc tokens: whitespace-separated, a double-quoted token may hold spaces. The tokens are
// views of the text, or, for quoted ones with their backslashes undone, of unescaped: one
// block reserved for the whole text up front, so it never moves and no token is copied.
std::vector<std::string_view> Tokens(std::string_view text, CSecret& unescaped)
{
    // Enough for all quoted tokens together, since each appended character uses up at least one
    // character of the text.
    unescaped.Reserve(text.size());
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '#' && (i == 0 || text[i - 1] == '\n')) {
            // Only a # at the very start of a line opens a comment; elsewhere it belongs to a
            // token, so a password may begin with one.
            while (i < text.size() && text[i] != '\n')
                ++i; // a comment line
        } else if (c == '"') {
            const std::size_t nStart = unescaped.Size();
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The backslash is dropped and the next character taken as it is, so "a\"b" gives
                // a"b and the inner quote does not end the token.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                unescaped.Append(text[i]);
            }
            // Steps over the closing quote. If there was none, the token holds the rest of the
            // text and i ends beyond it, which the loop condition allows for.
            ++i;
            tokens.push_back(unescaped.View().substr(nStart));
        } else {
            const std::size_t nStart = i;
            while (i < text.size() && !IsBlank(text[i]))
                ++i;
            tokens.push_back(text.substr(nStart, i - nStart));
        }
    }
    return tokens;
}

} // namespace

std::optional<CNetrcEntry> FindNetrcEntry(std::string_view text, const std::string& strHost,
                                          const std::string& strUser)
{
    CSecret unescaped;
    const std::vector<std::string_view> tokens = Tokens(text, unescaped);
    std::optional<CNetrcEntry> fallback;
    // Has no step of its own: each path through the body moves i, and the inner loop leaves it on
    // the word that begins the next entry.
    for (std::size_t i = 0; i < tokens.size();) {
        const bool bDefault = tokens[i] == "default";
        if (!bDefault && tokens[i] != "machine") {
            ++i;
            continue;
        }
        std::string_view machine;
        if (!bDefault) {
            // A "machine" with no name after it ends the search, and a default found earlier is
            // still returned.
            if (i + 1 >= tokens.size())
                break;
            machine = tokens[i + 1];
            i += 2;
        } else {
            ++i;
        }
        CNetrcEntry entry;
        while (i < tokens.size() && tokens[i] != "machine" && tokens[i] != "default") {
            const std::string_view key = tokens[i];
            if (key == "macdef")
                break; // a macro runs to the next empty line; nothing of ours follows it
            if (i + 1 < tokens.size() && (key == "login" || key == "password" || key == "account")) {
                if (key == "login")
                    entry.m_strLogin = tokens[i + 1];
                else if (key == "password")
                    entry.m_password.emplace(tokens[i + 1]);
                // Key and value are passed over together, so a password that reads "machine" or
                // "default" does not start a new entry. The value of "account" is skipped in the
                // same way.
                i += 2;
            } else {
                ++i;
            }
        }
        // An empty strUser accepts any login, which is how NetrcUser finds a name.
        if (!strUser.empty() && entry.m_strLogin != strUser)
            continue;
        if (!bDefault && machine == strHost)
            return entry;
        // A default is only remembered, so a fitting machine entry further down still wins; of
        // several fitting defaults the first is kept.
        if (bDefault && !fallback)
            fallback = std::move(entry);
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
    // Tested before the file is read, so nothing from a refused file gets into the result.
    if (IsReadableByOthers(strPath)) {
        lookup.m_strError = strPath + " can be read by other users: not used (chmod 600 " + strPath + ")";
        return lookup;
    }
    CSecret text;
    // A file that cannot be read leaves the entry empty and sets no error, just like a missing
    // one.
    if (ReadSecretFile(strPath, text))
        lookup.m_entry = FindNetrcEntry(text.View(), strHost, strUser);
    return lookup;
}
