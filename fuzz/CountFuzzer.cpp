// The count parser against a plain reference: leading whitespace, a sign, digits, saturating
// at the limits of 64 bits. And a LIST COUNTS line's quick split against the word-by-word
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    if (ParseCount(text) != Reference(text))
        std::abort();
    std::string_view quickName, wordName;
    std::int64_t nQuick = -1, nWord = -1;
    const bool bQuick = SplitCountsLine(text, quickName, nQuick);
    if (bQuick != SplitCountsLineByWords(text, wordName, nWord) || (bQuick && (quickName != wordName || nQuick != nWord)))
        std::abort();
    return 0;
}
