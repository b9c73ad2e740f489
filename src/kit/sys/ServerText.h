#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How a back end shows text that came from a news server, such as the group names in the
// result list. Servers send names as bytes in whatever encoding their administrators chose:
// today mostly UTF-8 (INN's own files are UTF-8), earlier Latin-1 and its Windows superset.
// The bytes themselves are never changed: sorting compares them and commands send them back.
enum class ETextEncoding { Cp1252, Utf8 };

// The length of the well-formed UTF-8 sequence at str[i] (1 for an ASCII byte), or 0 when the
// bytes there are not one: overlong forms, surrogates and values past U+10FFFF are not.
std::size_t Utf8SequenceLength(std::string_view str, std::size_t i);

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogate halves,
// nothing above U+10FFFF. Pure ASCII is well-formed.
bool IsValidUtf8(std::string_view str);

// Utf8 for well-formed UTF-8, else Cp1252: a Latin-1 name such as "de.rec.m\xFCsik" is almost
// never valid UTF-8 by chance, so it keeps showing as before.
inline ETextEncoding ServerTextEncoding(std::string_view str)
{
    return IsValidUtf8(str) ? ETextEncoding::Utf8 : ETextEncoding::Cp1252;
}

// The program's own 8-bit text is Windows-1252 (kit/ui/Backend.h). The character a byte stands
// for: the five bytes the code page leaves undefined map to the C1 control of the same
// number, as the platform's own conversion does.
char16_t Cp1252ToUnicode(unsigned char by);

// Windows-1252 text as UTF-8, e.g. for what goes to a news server, whose patterns are UTF-8.
std::string Utf8FromCp1252(std::string_view str);
