/*
 * Turns a server's capability listing, fed in line by line, into flags, a version number and a
 * list of keywords. AddLine splits a line into words, and the first word decides what the others
 * mean. HasList answers callers and also keeps duplicates out while the list is filled. No line
 * clears what an earlier one set, so a new listing needs a fresh object.
 */
#include "nntp/Capabilities.h"

#include <algorithm>
#include <charconv>

#include "nntp/NntpText.h"

namespace {

// A server's listing is outside input: keep a sane number of LIST keywords.
constexpr std::size_t MAX_LIST_KEYWORDS = 256;

// The words are views into line, so they must not outlive its text; a run of separators gives no
// empty word.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        const std::size_t nStart = i;
        while (i < line.size() && !IsSpace(line[i]))
            ++i;
        if (i > nStart)
            words.push_back(line.substr(nStart, i - nStart));
    }
    return words;
}

bool SameKeyword(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII letters are folded, so the locale has no say in the result.
               const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return upper(x) == upper(y);
           });
}

std::string Upper(std::string_view word)
{
    std::string str(word);
    for (char& c : str) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return str;
}

} // namespace

bool CCapabilities::HasList(std::string_view keyword) const
{
    return std::any_of(m_listKeywords.begin(), m_listKeywords.end(),
                       [&](const std::string& str) { return SameKeyword(str, keyword); });
}

void CCapabilities::AddLine(std::string_view line)
{
    const std::vector<std::string_view> words = Words(line);
    if (words.empty())
        return;
    const std::string_view label = words[0];
    if (SameKeyword(label, "VERSION")) {
        for (std::size_t i = 1; i < words.size(); ++i) {
            int nVersion = 0;
            const auto [pEnd, error] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), nVersion);
            // The whole word must be a number: "VERSION 2 3x" gives 2, because parsing 3x stops
            // before its end.
            if (error == std::errc() && pEnd == words[i].data() + words[i].size())
                m_nVersion = std::max(m_nVersion, nVersion);
        }
    } else if (SameKeyword(label, "READER")) {
        m_bReader = true;
    } else if (SameKeyword(label, "MODE-READER")) {
        m_bModeReader = true;
    } else if (SameKeyword(label, "STARTTLS")) {
        m_bStartTls = true;
    } else if (SameKeyword(label, "AUTHINFO")) {
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (SameKeyword(words[i], "USER"))
                m_bAuthInfoUser = true;
        }
    } else if (SameKeyword(label, "LIST")) {
        // The limit counts the keywords stored from all LIST lines together; a repeated one takes
        // no room.
        for (std::size_t i = 1; i < words.size() && m_listKeywords.size() < MAX_LIST_KEYWORDS; ++i) {
            if (!HasList(words[i]))
                m_listKeywords.push_back(Upper(words[i]));
        }
    }
}
