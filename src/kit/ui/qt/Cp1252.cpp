/*
 * Converts text between Qt's UTF-16 strings and Windows-1252 bytes, one character to one byte.
 * Both encoders walk the string through the same loop, so a plain string and a secret receive
 * identical bytes. Server text is decoded as UTF-8 when the check says so, otherwise byte by byte
 * through the table.
 */
#include "kit/ui/qt/Cp1252.h"

#include "kit/sys/ServerText.h"

namespace {

char ByteOf(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    // Only the bytes 0x80 to 0x9F need the table, which is searched in reverse: U+20AC is found at
    // 0x80. A character with no match there, such as U+0080, ends as '?'.
    for (unsigned by = 0x80; by < 0xA0; ++by)
        if (Cp1252ToUnicode(static_cast<unsigned char>(by)) == ch)
            return static_cast<char>(by);
    return '?';
}

// Hands each character's byte to fnByte.
template <class FByte>
void ForEachCp1252Byte(const QString& str, FByte fnByte)
{
    for (qsizetype i = 0; i < str.size(); ++i) {
        const char16_t ch = str[i].unicode();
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
        strResult.append(QChar(Cp1252ToUnicode(by)));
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
    // The UTF-16 length is an upper bound: a surrogate pair counts as two units but yields one
    // byte.
    secret.Reserve(secret.Size() + static_cast<std::size_t>(str.size())); // one block, never grown
    ForEachCp1252Byte(str, [&](char by) { secret.Append(by); });
}

QString FromServerText(std::string_view str)
{
    if (ServerTextEncoding(str) == ETextEncoding::Utf8)
        return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
    return FromCp1252(str);
}
