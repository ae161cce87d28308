// Converts a field text to a signed 32-bit integer, or throws ConversionError quoting the text.
// Accepted: leading blanks, an optional sign, then decimal digits in range or, after "$", "x" or
// "0x" (either case), hex digits up to FFFFFFFF read as a 32-bit two's-complement value.
#pragma once

#include <cstdint>
#include <string_view>

namespace model {

std::int32_t strToInt(std::string_view text);

} // namespace model
