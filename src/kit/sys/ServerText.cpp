#include "kit/sys/ServerText.h"

std::size_t Utf8SequenceLength(std::string_view str, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(str[i]);
    if (lead < 0x80)
        return 1;
    // The lead byte gives the length and the range the first continuation byte may take
    // (the narrower ranges rule out overlong forms, surrogates and values past U+10FFFF).
    std::size_t nLength = 0;
    unsigned char lowest = 0x80, highest = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        nLength = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        nLength = 3;
        if (lead == 0xE0)
            lowest = 0xA0;
        else if (lead == 0xED)
            highest = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        nLength = 4;
        if (lead == 0xF0)
            lowest = 0x90;
        else if (lead == 0xF4)
            highest = 0x8F;
    } else {
        return 0;
    }
    if (str.size() - i < nLength)
        return 0;
    for (std::size_t k = 1; k < nLength; ++k) {
        const unsigned char next = static_cast<unsigned char>(str[i + k]);
        if (k == 1 ? (next < lowest || next > highest) : (next < 0x80 || next > 0xBF))
            return 0;
    }
    return nLength;
}

bool IsValidUtf8(std::string_view str)
{
    for (std::size_t i = 0; i < str.size();) {
        const std::size_t nLength = Utf8SequenceLength(str, i);
        if (nLength == 0)
            return false;
        i += nLength;
    }
    return true;
}

namespace {

// 0x80..0x9F are the only bytes that differ from Latin-1.
constexpr char16_t HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

} // namespace

char16_t Cp1252ToUnicode(unsigned char by)
{
    return by >= 0x80 && by < 0xA0 ? HIGH_CONTROLS[by - 0x80] : char16_t(by);
}

std::string Utf8FromCp1252(std::string_view str)
{
    std::string strResult;
    strResult.reserve(str.size());
    for (const char ch : str) {
        const char16_t c = Cp1252ToUnicode(static_cast<unsigned char>(ch));
        if (c < 0x80) {
            strResult += static_cast<char>(c);
        } else if (c < 0x800) {
            strResult += static_cast<char>(0xC0 | (c >> 6));
            strResult += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            strResult += static_cast<char>(0xE0 | (c >> 12));
            strResult += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            strResult += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return strResult;
}
