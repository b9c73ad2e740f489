#include "kit/ServerText.h"

bool IsValidUtf8(std::string_view str)
{
    std::size_t i = 0;
    while (i < str.size()) {
        const unsigned char lead = static_cast<unsigned char>(str[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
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
            return false;
        }
        if (str.size() - i < nLength)
            return false;
        for (std::size_t k = 1; k < nLength; ++k) {
            const unsigned char next = static_cast<unsigned char>(str[i + k]);
            if (k == 1 ? (next < lowest || next > highest) : (next < 0x80 || next > 0xBF))
                return false;
        }
        i += nLength;
    }
    return true;
}
