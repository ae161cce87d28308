/*
 * Escapes bytes below 0x20 and 0x7f as \x with two lowercase hex digits, a newline as \x0a, and
 * copies other bytes unchanged.
 */
#include "Shown.h"

std::string shown(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            constexpr const char* kHex = "0123456789abcdef";
            result += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        } else {
            result += c;
        }
    }
    return result;
}
