// Which encoding a server's bytes are shown in: well-formed UTF-8 as UTF-8, anything else as
// Windows-1252.
#include <gtest/gtest.h>

#include "kit/sys/ServerText.h"

namespace {

struct CUtf8Case {
    const char* m_pszWhat;
    std::string_view m_bytes;
    bool m_bValid;
};

using namespace std::string_view_literals;

// The sv suffix keeps the full length: a plain C string would end "a\0b" after one byte. Some rows
// sit on a limit: F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 would be U+110000.
// C0 AF would decode to 2F, the slash, which has to be written in one byte.
const CUtf8Case UTF8_CASES[] = {
    {"ASCII", "comp.lang.c"sv, true},
    {"empty", ""sv, true},
    {"two bytes", "de.rec.m\xC3\xBCsik"sv, true},
    {"three bytes", "alt.\xE6\x97\xA5\xE6\x9C\xAC"sv, true},
    {"four bytes, U+10FFFF", "x\xF4\x8F\xBF\xBF"sv, true},
    {"Latin-1", "de.rec.m\xFCsik"sv, false},
    {"Windows-1252 euro sign", "\x80"sv, false},
    {"lone continuation byte", "a\xBF"sv, false},
    {"cut short at the end", "alt.\xE6\x97"sv, false},
    {"cut short by ASCII", "\xC3z"sv, false},
    {"overlong slash", "\xC0\xAF"sv, false},
    {"overlong three bytes", "\xE0\x80\xAF"sv, false},
    {"overlong four bytes", "\xF0\x80\x80\xAF"sv, false},
    {"surrogate half", "\xED\xA0\x80"sv, false},
    {"above U+10FFFF", "\xF4\x90\x80\x80"sv, false},
    {"lead byte F5", "\xF5\x80\x80\x80"sv, false},
    {"NUL inside is still UTF-8", "a\0b"sv, true},
};

TEST(ServerTextTest, WellFormedUtf8IsShownAsUtf8AndAllElseAsWindows1252)
{
    for (const CUtf8Case& test : UTF8_CASES) {
        EXPECT_EQ(IsValidUtf8(test.m_bytes), test.m_bValid) << test.m_pszWhat;
        // The encoding must agree with the validity check on each row, so plain ASCII and empty
        // text count as UTF-8, and one bad sequence turns the whole text to Windows-1252.
        EXPECT_EQ(ServerTextEncoding(test.m_bytes),
                  test.m_bValid ? ETextEncoding::Utf8 : ETextEncoding::Cp1252)
            << test.m_pszWhat;
    }
}

} // namespace
