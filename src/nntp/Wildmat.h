#pragma once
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
