/*
 * Converts between byte strings and Qt strings in Windows-1252, with one table serving both
 * directions: decoding indexes it by byte, encoding searches it for the character. Decoding gives
 * every byte a character, while a character without a byte becomes '?'. Server text is decoded as
 * UTF-8 or through the table, as ServerTextEncoding decides.
 */
#include "kit/qt/Cp1252.h"

#include <array>

#include "kit/ServerText.h"

namespace {

// 0x80..0x9F are the only bytes that differ from Latin-1.
constexpr std::array<char16_t, 32> HIGH_CONTROLS = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

char ByteOf(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    // U+20AC sits at index 0 and so becomes byte 0x80; U+0080 itself is not in the table and ends
    // as '?'.
    for (std::size_t i = 0; i < HIGH_CONTROLS.size(); ++i)
        if (HIGH_CONTROLS[i] == ch)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Hands each character's byte to fnByte.
template <class FByte>
void ForEachCp1252Byte(const QString& str, FByte fnByte)
{
    for (qsizetype i = 0; i < str.size(); ++i) {
        const char16_t ch = str[i].unicode();
        // A surrogate without its partner skips nothing and gets a '?' of its own.
        if (QChar::isHighSurrogate(ch) && i + 1 < str.size() && str[i + 1].isLowSurrogate())
            ++i; // one character outside the BMP: one '?'
        fnByte(ByteOf(ch));
    }
}

} // namespace

QString FromCp1252(std::string_view str)
{
    QString strResult;
    strResult.reserve(static_cast<qsizetype>(str.size()));
    for (const char ch : str) {
        const unsigned char by = static_cast<unsigned char>(ch);
        strResult.append(QChar(by >= 0x80 && by < 0xA0 ? HIGH_CONTROLS[by - 0x80] : char16_t(by)));
    }
    return strResult;
}

std::string ToCp1252(const QString& str)
{
    std::string strResult;
    strResult.reserve(static_cast<std::size_t>(str.size()));
    ForEachCp1252Byte(str, [&](char by) { strResult += by; });
    return strResult;
}

void AppendCp1252(const QString& str, CSecret& secret)
{
    // Each UTF-16 unit yields at most one byte, so the unit count is room enough.
    secret.Reserve(secret.Size() + static_cast<std::size_t>(str.size())); // one block, never grown
    ForEachCp1252Byte(str, [&](char by) { secret.Append(by); });
}

QString FromServerText(std::string_view str)
{
    if (ServerTextEncoding(str) == ETextEncoding::Utf8)
        return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
    return FromCp1252(str);
}
