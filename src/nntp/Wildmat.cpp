#include "nntp/Wildmat.h"

#include <cstring>
#include <vector>

namespace {

// The bytes of the character that starts at name[i]: a UTF-8 sequence is one character.
std::size_t CharLength(std::string_view name, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(name[i]);
    std::size_t nLength = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < nLength && i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// Where the set that opens at pattern[i] ('[') ends (at its ']'), or npos.
std::size_t SetEnd(std::string_view pattern, std::size_t i)
{
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '!')
        ++j;
    if (j < pattern.size() && pattern[j] == ']')
        ++j;
    while (j < pattern.size() && pattern[j] != ']')
        ++j;
    return j < pattern.size() ? j : std::string_view::npos;
}

unsigned char FoldCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The other case of an ASCII letter, else the byte itself.
unsigned char OtherCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    return c;
}

// Whether the byte c is in the set pattern[nOpen..nClose] (brackets included).
bool InSet(std::string_view pattern, std::size_t nOpen, std::size_t nClose, unsigned char c)
{
    std::size_t j = nOpen + 1;
    const bool bNegated = pattern[j] == '!';
    if (bNegated)
        ++j;
    bool bFound = false;
    for (std::size_t k = j; k < nClose; ++k) {
        const unsigned char low = static_cast<unsigned char>(pattern[k]);
        if (k + 2 < nClose && pattern[k + 1] == '-') {
            const unsigned char high = static_cast<unsigned char>(pattern[k + 2]);
            bFound = bFound || (c >= low && c <= high);
            k += 2;
        } else {
            bFound = bFound || c == low;
        }
    }
    return bFound != bNegated;
}

// The same ignoring ASCII case: a letter is in the set when either of its cases is ("[A-Z]"
// takes 'q' too).
bool InSet(std::string_view pattern, std::size_t nOpen, std::size_t nClose, unsigned char c, bool bIgnoreCase)
{
    if (!bIgnoreCase || OtherCase(c) == c)
        return InSet(pattern, nOpen, nClose, c);
    // A negated set holds a letter only when it holds neither case of it.
    const bool bNegated = pattern[nOpen + 1] == '!';
    const bool bEither = InSet(pattern, nOpen, nClose, c) != bNegated || InSet(pattern, nOpen, nClose, OtherCase(c)) != bNegated;
    return bEither != bNegated;
}

// One pattern without commas, matched against the whole name; bIgnoreCase folds ASCII
// letters (a description's words come in any case).
bool PatternMatches(std::string_view pattern, std::string_view name, bool bIgnoreCase = false)
{
    std::size_t p = 0, n = 0;
    // The last '*' seen and where in the name its run may grow from: plain backtracking,
    // linear in practice for the patterns people type.
    std::size_t nStarP = std::string_view::npos, nStarN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                nStarP = ++p;
                nStarN = n;
                continue;
            }
            if (c == '?') {
                ++p;
                n += CharLength(name, n);
                continue;
            }
            if (c == '[') {
                const std::size_t nClose = SetEnd(pattern, p);
                if (nClose != std::string_view::npos) {
                    if (InSet(pattern, p, nClose, static_cast<unsigned char>(name[n]), bIgnoreCase)) {
                        p = nClose + 1;
                        ++n;
                        continue;
                    }
                } else if (name[n] == '[') { // no set: a plain bracket
                    ++p;
                    ++n;
                    continue;
                }
            } else {
                std::size_t q = p;
                if (c == '\\' && q + 1 < pattern.size())
                    ++q;
                if (pattern[q] == name[n] ||
                    (bIgnoreCase && FoldCase(static_cast<unsigned char>(pattern[q])) ==
                                        FoldCase(static_cast<unsigned char>(name[n])))) {
                    p = q + 1;
                    ++n;
                    continue;
                }
            }
        }
        if (nStarP == std::string_view::npos)
            return false;
        p = nStarP;
        n = ++nStarN;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The longest run of bytes a pattern matches only as themselves (no '*', '?', set or
// backslash): every name the pattern matches holds it. Folded when bIgnoreCase.
std::string Needle(std::string_view pattern, bool bIgnoreCase)
{
    std::string_view best;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        const bool bPlain = i < pattern.size() && pattern[i] != '*' && pattern[i] != '?' && pattern[i] != '[' &&
                            pattern[i] != '\\';
        if (bPlain)
            continue;
        if (i - nStart > best.size())
            best = pattern.substr(nStart, i - nStart);
        if (i < pattern.size() && pattern[i] == '[') {
            const std::size_t nClose = SetEnd(pattern, i);
            if (nClose != std::string_view::npos)
                i = nClose;
        } else if (i < pattern.size() && pattern[i] == '\\') {
            ++i; // the plain byte after it starts no run: simpler, and never wrong
        }
        nStart = i + 1;
    }
    std::string strNeedle(best);
    if (bIgnoreCase)
        for (char& c : strNeedle)
            c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    return strNeedle;
}

// Bytes from the most common in names and descriptions to the least (about): the needle is
// looked for by its least common byte, which the search then meets least often.
std::size_t Rarity(unsigned char c)
{
    static constexpr std::string_view COMMON = ".etaoinsrlcmhdpugbyfwkv-zxjq0123456789";
    const std::size_t n = COMMON.find(static_cast<char>(c));
    return n == std::string_view::npos ? COMMON.size() : n;
}

bool FoldedEqual(const char* p, std::string_view folded)
{
    for (std::size_t k = 0; k < folded.size(); ++k)
        if (FoldCase(static_cast<unsigned char>(p[k])) != static_cast<unsigned char>(folded[k]))
            return false;
    return true;
}

const char* Find(const char* p, const char* pEnd, char c)
{
    return p < pEnd ? static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(pEnd - p))) : nullptr;
}

// Whether text holds the needle (folded: in either case), as a quick test before the match:
// most names of a listing hold no part of a search text. The needle's least common byte is
// looked for with memchr, in each case, and the needle compared where one is found.
bool HoldsNeedle(std::string_view text, std::string_view needle, std::size_t nScan, bool bIgnoreCase)
{
    if (needle.empty())
        return true;
    if (!bIgnoreCase)
        return text.find(needle) != std::string_view::npos;
    if (needle.size() > text.size())
        return false;
    const char lower = needle[nScan];
    const char upper = static_cast<char>(OtherCase(static_cast<unsigned char>(lower)));
    // The scan byte of the last place the needle can start.
    const char* const pBegin = text.data();
    const char* const pEnd = pBegin + (text.size() - needle.size()) + nScan + 1;
    const char* pLower = Find(pBegin + nScan, pEnd, lower);
    const char* pUpper = upper != lower ? Find(pBegin + nScan, pEnd, upper) : nullptr;
    while (pLower != nullptr || pUpper != nullptr) {
        const bool bLower = pUpper == nullptr || (pLower != nullptr && pLower < pUpper);
        const char* const pAt = bLower ? pLower : pUpper;
        if (FoldedEqual(pAt - nScan, needle))
            return true;
        if (bLower)
            pLower = Find(pAt + 1, pEnd, lower);
        else
            pUpper = Find(pAt + 1, pEnd, upper);
    }
    return false;
}

} // namespace

bool SplitWildmat(std::string_view wildmat, std::vector<std::string_view>& patterns)
{
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < wildmat.size(); ++i) {
        if (wildmat[i] == '\\') {
            ++i; // the next byte is plain
        } else if (wildmat[i] == '[') {
            const std::size_t nClose = SetEnd(wildmat, i);
            if (nClose == std::string_view::npos)
                return false;
            i = nClose;
        } else if (wildmat[i] == ',') {
            patterns.push_back(wildmat.substr(nStart, i - nStart));
            nStart = i + 1;
        }
    }
    patterns.push_back(wildmat.substr(nStart));
    return true;
}

bool WildmatMatches(std::string_view wildmat, std::string_view name)
{
    std::vector<std::string_view> patterns;
    if (!SplitWildmat(wildmat, patterns))
        return false; // as a server treats it: nothing matches
    for (auto it = patterns.rbegin(); it != patterns.rend(); ++it) {
        std::string_view pattern = *it;
        const bool bNegated = !pattern.empty() && pattern.front() == '!';
        if (bNegated)
            pattern.remove_prefix(1);
        if (PatternMatches(pattern, name))
            return !bNegated;
    }
    return false;
}

CWildmat::CWildmat(std::string_view wildmat, bool bIgnoreCase) : m_strWildmat(wildmat), m_bIgnoreCase(bIgnoreCase)
{
    std::vector<std::string_view> patterns;
    m_bValid = SplitWildmat(m_strWildmat, patterns);
    if (!m_bValid)
        return;
    for (std::string_view pattern : patterns) {
        const bool bNegated = !pattern.empty() && pattern.front() == '!';
        if (bNegated)
            pattern.remove_prefix(1);
        m_bNegations = m_bNegations || bNegated;
        std::string strNeedle = Needle(pattern, bIgnoreCase);
        std::size_t nScan = 0;
        for (std::size_t k = 1; k < strNeedle.size(); ++k)
            if (Rarity(static_cast<unsigned char>(strNeedle[k])) > Rarity(static_cast<unsigned char>(strNeedle[nScan])))
                nScan = k;
        m_patterns.push_back({static_cast<std::size_t>(pattern.data() - m_strWildmat.data()), pattern.size(), bNegated,
                              std::move(strNeedle), nScan});
    }
}

bool CWildmat::Matches(std::string_view name, std::optional<std::string_view> description) const
{
    if (!m_bValid)
        return false;
    for (auto it = m_patterns.rbegin(); it != m_patterns.rend(); ++it) {
        const std::string_view pattern = std::string_view(m_strWildmat).substr(it->m_nStart, it->m_nLength);
        const auto matches = [&](std::string_view text) {
            return HoldsNeedle(text, it->m_strNeedle, it->m_nScan, m_bIgnoreCase) &&
                   PatternMatches(pattern, text, m_bIgnoreCase);
        };
        if (matches(name) || (description && matches(*description)))
            return !it->m_bNegated;
    }
    return false;
}
