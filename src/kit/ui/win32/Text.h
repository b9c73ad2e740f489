#pragma once
#include <string>
#include <string_view>

// Text conversions of the win32 back end. The program's texts are Windows-1252 and go to the
// platform's ...A functions as they are; these are for the places that need UTF-16.

// Windows-1252 to UTF-16 (dialog templates are UTF-16).
std::wstring WideFromCp1252(std::string_view strText);

// UTF-16 to Windows-1252; characters the code page cannot hold become '?'.
std::string Cp1252FromWide(std::wstring_view strText);

// UTF-16 to UTF-8; a lone surrogate half becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view strText);

// The text a list row shows for strText, by the kit's rule for a server's bytes
// (ServerTextEncoding): well-formed UTF-8 decoded as UTF-8, anything else as Windows-1252.
std::wstring ListItemWide(std::string_view strText);
