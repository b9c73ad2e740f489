#pragma once
#include <string_view>

// How a back end shows text that came from a news server, such as the group names in the
// result list. Servers send names as bytes in whatever encoding their administrators chose:
// today mostly UTF-8 (INN's own files are UTF-8), earlier Latin-1 and its Windows superset.
// The bytes themselves are never changed: sorting compares them and commands send them back.
enum class ETextEncoding { Cp1252, Utf8 };

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogate halves,
// nothing above U+10FFFF. Pure ASCII is well-formed.
bool IsValidUtf8(std::string_view str);

// Utf8 for well-formed UTF-8, else Cp1252: a Latin-1 name such as "de.rec.m\xFCsik" is almost
// never valid UTF-8 by chance, so it keeps showing as before.
inline ETextEncoding ServerTextEncoding(std::string_view str)
{
    return IsValidUtf8(str) ? ETextEncoding::Utf8 : ETextEncoding::Cp1252;
}
