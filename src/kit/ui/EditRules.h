#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The typing rules of edit boxes, the same in every back end: a back end asks these before a
// typed or pasted text gets into a box.

// What a single-line box keeps of a text put into it (typed, pasted or set): everything up to
// the first CR, LF or NUL. So a line end or zero byte can never reach the program's commands.
std::string FirstLine(std::string_view strText);

// Whether the character ch may be typed into an edit box of style dwStyle: nothing into an
// ES_READONLY box, only the digits '0'..'9' into an ES_NUMBER box, any other character
// (CR, LF and NUL excepted for a single-line box) elsewhere.
bool AcceptsTypedChar(std::uint32_t dwStyle, char ch);
