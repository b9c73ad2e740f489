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

// The count's word from nStart: a few plain digits ended by whitespace or the line's end are
// read here, any other word as ParseCount reads it.
std::int64_t CountAt(std::string_view line, std::size_t nStart)
{
    std::int64_t nValue = 0;
    std::size_t i = nStart;
    for (; i < line.size() && i - nStart < 18 && static_cast<unsigned char>(line[i] - '0') < 10; ++i)
        nValue = nValue * 10 + (line[i] - '0');
    if (i > nStart && (i == line.size() || IsSpace(line[i])))
        return nValue;
    return ParseCount(line.substr(nStart, WordEnd(line, nStart) - nStart));
}

} // namespace

bool SplitCountsLine(std::string_view line, std::string_view& name, std::int64_t& nCount)
{
    const std::size_t nSize = line.size();
    // Where the word after position i starts. Words are nearly always parted by one blank,
    // which costs one look here.
    const auto nextWord = [&](std::size_t i) {
        if (i + 1 < nSize && line[i] == ' ' && !IsSpace(line[i + 1]))
            return i + 1;
        while (i < nSize && IsSpace(line[i]))
            ++i;
        return i;
    };
    std::size_t i = 0;
    while (i < nSize && IsSpace(line[i]))
        ++i;
    if (i == nSize)
        return false;
    const std::size_t nNameEnd = WordEnd(line, i);
    name = line.substr(i, nNameEnd - i);
    i = nextWord(WordEnd(line, nextWord(nNameEnd))); // past the high mark to the low mark
    i = nextWord(WordEnd(line, i));                  // past the low mark to the count
    nCount = i < nSize ? CountAt(line, i) : 0;
    return true;
}
