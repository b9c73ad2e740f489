#pragma once
#include <string>
#include <string_view>

// Byte rules for text read from or sent to the news server.

// Whitespace as the C locale has it; bytes of 0x80 and above never are.
inline bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// True when the text can go into a command line: a CR, LF or NUL would end the line early
// and let the text inject commands of its own.
inline bool IsSendableText(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}
