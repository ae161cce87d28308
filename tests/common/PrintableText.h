// A text as test names and failure messages show it: byte for byte, but with every control
// character, DEL and byte of a non-ASCII character written as \xNN, so that a list of tests
// stays one name a line and shows what each case holds.
#pragma once

#include <string>
#include <string_view>

namespace test_text {

inline std::string printable(std::string_view text) {
    constexpr const char* kHex = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '"')
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        else
            shown += c;
    }
    return shown;
}

} // namespace test_text
