/*
 * Turns typed search text into the wildmat sent to the server, or into an error that
 * DescribePatternError puts into words. SplitWildmat finds the commas that separate patterns; one
 * pattern is wrapped whole, while a list is rebuilt pattern by pattern, with its positive patterns
 * also collected on their own.
 */
#include "nntp/SearchPattern.h"

#include <vector>

#include "nntp/Wildmat.h"

namespace {

// True when the pattern ends in a '*' that no backslash makes plain.
bool EndsInStar(std::string_view pattern)
{
    if (pattern.empty() || pattern.back() != '*')
        return false;
    // An even run of backslashes pairs off and leaves the star wild; an odd one escapes it: \* is
    // plain, \\* is not.
    std::size_t nBackslashes = 0;
    for (std::size_t i = pattern.size() - 1; i > 0 && pattern[i - 1] == '\\'; --i)
        ++nBackslashes;
    return nBackslashes % 2 == 0;
}

} // namespace

CSearchPattern MakeSearchPattern(std::string_view text)
{
    CSearchPattern result;
    std::vector<std::string_view> patterns;
    if (!SplitWildmat(text, patterns)) {
        result.m_eError = EPatternError::UnclosedBracket;
        return result;
    }
    // Empty pieces count here, so "comp," takes the list path and fills m_positives. A lone "!bin"
    // becomes "*!bin*", its '!' an ordinary character.
    if (patterns.size() == 1) {
        result.m_strWildmat = "*" + std::string(text) + "*";
        return result;
    }
    bool bAnyPositive = false;
    bool bAny = false;
    for (std::string_view pattern : patterns) {
        if (pattern.empty())
            continue;
        const bool bNegated = pattern.front() == '!';
        if (bNegated)
            pattern.remove_prefix(1);
        bAnyPositive = bAnyPositive || !bNegated;
        std::string strWrapped;
        // A bare "!" is empty by now and becomes "!**", which excludes every group.
        if (pattern.empty() || pattern.front() != '*')
            strWrapped += '*';
        strWrapped += pattern;
        if (!EndsInStar(pattern))
            strWrapped += '*';
        if (bAny)
            result.m_strWildmat += ',';
        bAny = true;
        if (bNegated)
            result.m_strWildmat += '!';
        result.m_strWildmat += strWrapped;
        // The move empties strWrapped, so it must follow the append above.
        if (!bNegated)
            result.m_positives.push_back(std::move(strWrapped));
    }
    if (!bAny) {
        result.m_strWildmat = "**"; // only commas: every group, as an empty text
        result.m_positives.clear();
        return result;
    }
    if (!bAnyPositive) {
        result.m_strWildmat.clear();
        result.m_positives.clear();
        result.m_eError = EPatternError::OnlyNegations;
    }
    return result;
}

std::string DescribePatternError(EPatternError eError)
{
    switch (eError) {
    case EPatternError::None: return {};
    case EPatternError::UnclosedBracket:
        return "the search text has a '[' without its ']': no group name can match it";
    case EPatternError::OnlyNegations:
        return "the search text has only patterns starting with '!': they exclude groups, and "
               "with nothing to include no group can match";
    }
    return {};
}
