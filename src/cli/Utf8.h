#pragma once
#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at text[i] (1 for an ASCII byte), or 0 when the
// bytes there are not one: overlong forms, surrogates and values past U+10FFFF are invalid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
