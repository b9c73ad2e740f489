#include "kit/sys/ServerText.h"

namespace {

// The well-formed UTF-8 sequences by their lead byte: the sequence's length and the range its
// first continuation byte may take (the narrower ranges rule out overlong forms, surrogates
// and values past U+10FFFF); every further byte is 80..BF.
struct CUtf8Lead {
    unsigned char m_first, m_last; // the lead bytes
    std::size_t m_nLength;
    unsigned char m_lowest, m_highest; // the first continuation byte
};
constexpr CUtf8Lead UTF8_LEADS[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

} // namespace

std::size_t Utf8SequenceLength(std::string_view str, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(str[i]);
    if (lead < 0x80)
        return 1;
    for (const CUtf8Lead& range : UTF8_LEADS) {
        if (lead < range.m_first || lead > range.m_last)
            continue;
        if (str.size() - i < range.m_nLength)
            return 0;
        for (std::size_t k = 1; k < range.m_nLength; ++k) {
            const unsigned char next = static_cast<unsigned char>(str[i + k]);
            const bool bFirst = k == 1;
            if (next < (bFirst ? range.m_lowest : 0x80) || next > (bFirst ? range.m_highest : 0xBF))
                return 0;
        }
        return range.m_nLength;
    }
    return 0;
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
