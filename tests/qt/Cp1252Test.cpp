// The back end's code page conversion: Windows-1252 bytes to Unicode and back.
#include <gtest/gtest.h>

#include "kit/ui/qt/Cp1252.h"

namespace {

struct CCharCase {
    unsigned char m_byte;
    char16_t m_ch;
};

const CCharCase CHAR_CASES[] = {
    {0x41, u'A'}, {0x80, u'\u20AC'}, {0x8A, u'\u0160'}, {0x9F, u'\u0178'},
    {0x81, u'\u0081'}, // undefined in the code page: the C1 control of the same number
    {0xA0, u'\u00A0'}, {0xFC, u'\u00FC'}, {0xFF, u'\u00FF'},
};

TEST(Cp1252Test, BytesMapToTheirCharacters)
{
    for (const CCharCase& test : CHAR_CASES) {
        const std::string strByte(1, static_cast<char>(test.m_byte));
        EXPECT_EQ(FromCp1252(strByte), QString(QChar(test.m_ch))) << int(test.m_byte);
        EXPECT_EQ(ToCp1252(QString(QChar(test.m_ch))), strByte) << int(test.m_byte);
    }
}

TEST(Cp1252Test, EveryByteComesBackUnchanged)
{
    std::string strAll;
    for (int n = 0; n < 256; ++n)
        strAll += static_cast<char>(n);
    EXPECT_EQ(ToCp1252(FromCp1252(strAll)), strAll);
}

TEST(Cp1252Test, CharactersOutsideBecomeQuestionMarks)
{
    // One '?' per character, also for one outside the basic plane (two UTF-16 units).
    EXPECT_EQ(ToCp1252(QStringLiteral("a\u03A9b\U0001F600c\u0080")), "a?b?c?");
}

} // namespace
