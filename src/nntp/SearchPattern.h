#pragma once
#include <string>
#include <string_view>
#include <vector>

// Why a search text cannot be sent.
enum class EPatternError {
    None,
    UnclosedBracket, // a '[' without its ']': servers silently match nothing
    OnlyNegations,   // every pattern of a comma list starts with '!': nothing can match
};

// The wildmat (RFC 3977 4.2) a search text goes to the server as, so that it matches
// anywhere in a group's name. Text without a comma is wrapped once ("comp" -> "*comp*").
// In a comma list each pattern is wrapped on its own, after a leading '!' ("linux,!*bin*" ->
// "*linux*,!*bin*"), where it does not already start or end with '*'; empty patterns of a
// list are dropped. A comma inside brackets or after a backslash is part of its pattern.
struct CSearchPattern {
    std::string m_strWildmat;
    EPatternError m_eError = EPatternError::None; // m_strWildmat is empty unless None
    // The wrapped patterns of a comma list that include groups (no '!'), each a wildmat of its
    // own: for servers that cannot take a comma list. Empty exactly for a text without a comma.
    std::vector<std::string> m_positives;
};

CSearchPattern MakeSearchPattern(std::string_view text);

// One line for the user on a text that was refused.
std::string DescribePatternError(EPatternError eError);
