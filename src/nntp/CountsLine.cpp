#include "nntp/CountsLine.h"

#include <bit>
#include <cstring>

#include "nntp/GroupResult.h"
#include "nntp/NntpText.h"

// Where the run of word bytes from i ends: at the first whitespace byte or the line's end.
std::size_t WordEnd(std::string_view line, std::size_t i)
{
    // A listing holds a million words: eight bytes are looked at a time, and the first of
    // them that is ' ' or below (every whitespace byte is) found by its bit, not byte by byte.
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    while (i + 8 <= line.size()) {
        std::uint64_t nBytes;
        std::memcpy(&nBytes, line.data() + i, sizeof nBytes);
        // Exact for the lowest byte it marks (a borrow only runs upward from a marked byte).
        const std::uint64_t nLow = (nBytes - ONES * 0x21) & ~nBytes & HIGHS;
        if (nLow == 0) {
            i += 8;
            continue;
        }
        const std::size_t nAt = i + static_cast<std::size_t>(std::countr_zero(nLow)) / 8;
        if (IsSpace(line[nAt]))
            return nAt;
        i = nAt + 1; // a control byte that is no whitespace belongs to the word
    }
    while (i < line.size() && !IsSpace(line[i]))
        ++i;
    return i;
}

namespace {

// The count's digits in [nStart, nEnd): a few plain digits are read here, anything else as
// ParseCount reads it.
std::int64_t CountIn(std::string_view line, std::size_t nStart, std::size_t nEnd)
{
    std::int64_t nValue = 0;
    std::size_t i = nStart;
    for (; i < nEnd && i - nStart < 18 && static_cast<unsigned char>(line[i] - '0') < 10; ++i)
        nValue = nValue * 10 + (line[i] - '0');
    return i == nEnd && nEnd > nStart ? nValue : ParseCount(line.substr(nStart, nEnd - nStart));
}

} // namespace

bool SplitCountsLine(std::string_view line, std::string_view& name, std::int64_t& nCount)
{
    const auto skipSpaces = [&](std::size_t i) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        return i;
    };
    std::size_t i = skipSpaces(0);
    if (i == line.size())
        return false;
    const std::size_t nNameEnd = WordEnd(line, i);
    name = line.substr(i, nNameEnd - i);
    i = WordEnd(line, skipSpaces(WordEnd(line, skipSpaces(nNameEnd)))); // high, then low
    i = skipSpaces(i);
    nCount = CountIn(line, i, WordEnd(line, i));
    return true;
}

