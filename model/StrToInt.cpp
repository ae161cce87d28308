/*
 * Moves one index through the text, past blanks, a sign and a base prefix, then gathers the digits
 * as an unsigned magnitude and applies the sign last; any other character, a trailing blank
 * included, throws.
 */
#include "StrToInt.h"

#include "ConversionError.h"

#include <cstdint>

namespace model {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t strToInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hex = false;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }

    // Reached by an empty text, or by blanks, a sign or a prefix with no digit after them.
    if (pos == text.size())
        throw ConversionError(text);

    // Both limits fit comfortably in 64 bits, so accumulate there and test after each digit.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? hexDigit(text[pos])
                              : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
        if (digit < 0)
            throw ConversionError(text);
        value = value * base + static_cast<unsigned>(digit);
        // Keeps value within 32 bits before the next digit, so value * base cannot wrap however
        // long the text is.
        if (value > limit)
            throw ConversionError(text);
    }

    const auto bits = static_cast<std::uint32_t>(value);
    // Unsigned negation wraps instead of overflowing: "-2147483648" keeps the bits 80000000, the
    // lowest int, and "-$FFFFFFFF" gives 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

} // namespace model
