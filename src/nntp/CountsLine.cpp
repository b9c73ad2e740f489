#include "nntp/CountsLine.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Bits for the bytes of a line of 16 to 63 bytes, bit i for byte i: blanks (' '), and every
// byte below '!' (the other whitespace and the control bytes). Only the line's own bytes are
// read: its last 16 as one piece ending where it ends.
void LineBits(std::string_view line, std::uint64_t& nBlanks, std::uint64_t& nLow)
{
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i topBit = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i bang = _mm_set1_epi8(static_cast<char>('!' ^ 0x80));
    nBlanks = 0;
    nLow = 0;
    const auto add = [&](std::size_t nAt) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + nAt));
        const auto bits = [](__m128i mask) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))};
        };
        nBlanks |= bits(_mm_cmpeq_epi8(bytes, blank)) << nAt;
        // "Below '!'" unsigned, as a signed comparison of the bytes with their top bit turned.
        nLow |= bits(_mm_cmplt_epi8(_mm_xor_si128(bytes, topBit), bang)) << nAt;
    };
    std::size_t nAt = 0;
    for (; nAt + 16 <= line.size(); nAt += 16)
        add(nAt);
    if (nAt < line.size())
        add(line.size() - 16);
}
#endif

} // namespace

bool SplitCountsLineByWords(std::string_view line, std::string_view& name, std::int64_t& nCount)
{
    const auto skipSpaces = [&](std::size_t i) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        return i;
    };
    const auto skipWord = [&](std::size_t i) {
        while (i < line.size() && !IsSpace(line[i]))
            ++i;
        return i;
    };
    std::size_t i = skipSpaces(0);
    if (i == line.size())
        return false;
    const std::size_t nNameEnd = WordEnd(line, i); // names are long: eight bytes at a time
    name = line.substr(i, nNameEnd - i);
    i = skipWord(skipSpaces(skipWord(skipSpaces(nNameEnd)))); // high, then low
    i = skipSpaces(i);
    nCount = CountIn(line, i, skipWord(i));
    return true;
}


bool SplitCountsLine(std::string_view line, std::string_view& name, std::int64_t& nCount)
{
#if defined(__SSE2__)
    if (line.size() >= 16 && line.size() < 64) {
        std::uint64_t nBlanks;
        std::uint64_t nLow;
        LineBits(line, nBlanks, nLow);
        // The usual shape: no byte below '!' but blanks, none first, never two together. The
        // words are then the runs between the blanks, and the blanks' bits tell where.
        if (nLow == nBlanks && (nBlanks & 1) == 0 && (nBlanks & (nBlanks >> 1)) == 0) {
            if (nBlanks == 0) {
                name = line;
                nCount = 0;
                return true;
            }
            name = line.substr(0, static_cast<std::size_t>(std::countr_zero(nBlanks)));
            std::uint64_t nAfter = nBlanks & (nBlanks - 1); // the blank before high gone
            nAfter &= nAfter - 1;                            // and the one before low
            if (nAfter == 0) {
                nCount = 0; // no fourth word
                return true;
            }
            const std::size_t nStart = static_cast<std::size_t>(std::countr_zero(nAfter)) + 1;
            nAfter &= nAfter - 1;
            const std::size_t nEnd = nAfter != 0 ? static_cast<std::size_t>(std::countr_zero(nAfter)) : line.size();
            nCount = CountIn(line, nStart, nEnd);
            return true;
        }
    }
#endif
    return SplitCountsLineByWords(line, name, nCount);
}
