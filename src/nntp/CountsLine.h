#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The words of a LIST COUNTS line ("name high low count flags"), read the way a million
// such lines must be: in one pass, without copying.

// Where the run of word bytes from i ends: at the first whitespace byte or the line's end.
std::size_t WordEnd(std::string_view line, std::size_t i);

// The line's first word as the name, its fourth as the count, as NthWord(line, 0) and
// ParseCount(NthWord(line, 3)) would give them. False when the line holds no word.
bool SplitCountsLine(std::string_view line, std::string_view& name, std::int64_t& nCount);
