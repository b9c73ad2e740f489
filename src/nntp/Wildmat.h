#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a group name matches a wildmat (RFC 3977 4.2, with INN's sets): '*' any run of
// characters, '?' one character (a whole UTF-8 sequence), "[abc]" one of a set ("[!abc]"
// none of it, "a-z" ranges), '\' makes the next byte plain; ',' separates patterns and a
// leading '!' negates one: the rightmost pattern that matches decides, and a name no pattern
// matches does not match. Used where a server cannot take a comma list itself.
bool WildmatMatches(std::string_view wildmat, std::string_view name);

// Splits a wildmat at the commas that separate its patterns: not a comma inside a set, nor one
// after a backslash. A set's first ']' (after an optional '!') is a member, as in INN's
// wildmat. False when a '[' has no ']' (servers then match nothing).
bool SplitWildmat(std::string_view wildmat, std::vector<std::string_view>& patterns);

// A wildmat split once, for matching it against many names (a listing's every line).
// bIgnoreCase matches ASCII letters in either case, in the text and in sets alike.
class CWildmat {
public:
    explicit CWildmat(std::string_view wildmat, bool bIgnoreCase = false);

    // As WildmatMatches. With a description, each pattern matches when it matches the name or
    // the description, and the rightmost that matches decides as before: "linux,!*bin*"
    // leaves out a group whose name or description mentions "bin".
    bool Matches(std::string_view name, std::optional<std::string_view> description = std::nullopt) const;

    // True when a pattern starts with '!': a description can then exclude a name that
    // matches on its own.
    bool HasNegations() const { return m_bNegations; }

private:
    struct CPattern {
        std::size_t m_nStart; // in m_strWildmat, after the '!'
        std::size_t m_nLength;
        bool m_bNegated;
        std::string m_strNeedle; // bytes every text it matches holds (folded when ignoring case)
        std::size_t m_nScan;     // the needle's byte looked for first: its least common
    };
    std::string m_strWildmat;
    std::vector<CPattern> m_patterns;
    bool m_bIgnoreCase;
    bool m_bValid = false;
    bool m_bNegations = false;
};
