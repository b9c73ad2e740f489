/*
 * Validates one UTF-8 sequence by decoding it: the lead byte sets the length and the smallest code
 * allowed, then each following byte adds six bits. The index must lie inside the text, since the
 * first byte is read unchecked.
 */
#include "cli/Utf8.h"

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[n]); };
    const unsigned char c = byte(i);
    std::size_t nLength;
    unsigned nMinimum;
    unsigned nCode;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        nLength = 2, nMinimum = 0x80, nCode = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        nLength = 3, nMinimum = 0x800, nCode = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        nLength = 4, nMinimum = 0x10000, nCode = c & 0x07;
    } else {
        return 0;
    }
    if (i + nLength > text.size())
        return 0;
    for (std::size_t n = 1; n < nLength; ++n) {
        if ((byte(i + n) & 0xC0) != 0x80)
            return 0;
        nCode = (nCode << 6) | (byte(i + n) & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, and is rejected.
    if (nCode < nMinimum || (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF)
        return 0;
    return nLength;
}
