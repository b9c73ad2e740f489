// The count parser against a plain reference: leading whitespace, a sign, digits, saturating
// at the limits of 64 bits. And a LIST COUNTS line's split against a plain word-by-word
// one, the input taken as the line.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "nntp/CountsLine.h"
#include "nntp/GroupResult.h"
#include "nntp/NntpText.h"

namespace {

std::int64_t Reference(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    __int128 nValue = 0;
    const __int128 nCap = static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 2;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        nValue = nValue * 10 + (text[i] - '0');
        if (nValue > nCap)
            nValue = nCap; // far enough past either limit
    }
    if (bNegative)
        nValue = -nValue;
    if (nValue > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (nValue < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(nValue);
}

// The LIST COUNTS line's first word and the reference count of its fourth (0 when there is
// none), the words cut at whitespace one byte at a time. False when the line holds no word.
bool ReferenceSplit(std::string_view line, std::string_view& name, std::int64_t& nCount)
{
    std::string_view words[4];
    std::size_t nWords = 0;
    for (std::size_t i = 0; i < line.size() && nWords < 4;) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        std::size_t nEnd = i;
        while (nEnd < line.size() && !IsSpace(line[nEnd]))
            ++nEnd;
        words[nWords++] = line.substr(i, nEnd - i);
        i = nEnd;
    }
    name = words[0];
    nCount = nWords == 4 ? Reference(words[3]) : 0;
    return nWords > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    if (ParseCount(text) != Reference(text))
        std::abort();
    std::string_view name, wordName;
    std::int64_t nCount = -1, nWord = -1;
    const bool bWord = SplitCountsLine(text, name, nCount);
    if (bWord != ReferenceSplit(text, wordName, nWord) || (bWord && (name != wordName || nCount != nWord)))
        std::abort();
    return 0;
}
