// Fuzzes the field-text conversion against a second, deliberately plain reading of its rules:
// every byte string must give the same value, or the same error quoting the same text.
#include "ConversionError.h"
#include "StrToInt.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    const std::string_view digits = "0123456789abcdef";
    const char lower = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    return static_cast<int>(digits.find(lower));
}

// The rules as a person reads them: the text is blanks, an optional sign, and then one of two
// forms that must run to the end of the text: decimal digits whose value fits a signed 32-bit
// integer, or a prefix ("$", "x", "X", "0x", "0X") and hex digits whose value is at most FFFFFFFF,
// taken as a 32-bit two's-complement number. Everything else is not an integer. Values are
// compared as digit strings without leading zeros, so no arithmetic can overflow here.
std::optional<std::int32_t> readByTheRules(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }

    auto allOf = [](std::string_view digits, bool (*test)(char)) {
        if (digits.empty())
            return false;
        for (char c : digits)
            if (!test(c))
                return false;
        return true;
    };
    auto significant = [](std::string_view digits) {
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return digits;
    };

    if (allOf(rest, isDecimal)) {
        const std::string_view digits = significant(rest);
        const std::string_view limit = negative ? "2147483648" : "2147483647";
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
            return std::nullopt;
        std::int64_t value = 0;
        for (char c : digits)
            value = value * 10 + (c - '0');
        return static_cast<std::int32_t>(negative ? -value : value);
    }

    for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (!rest.starts_with(prefix) || !allOf(rest.substr(prefix.size()), isHex))
            continue;
        const std::string_view digits = significant(rest.substr(prefix.size()));
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t bits = 0;
        for (char c : digits)
            bits = bits * 16 + static_cast<std::uint32_t>(hexValue(c));
        if (negative)
            bits = 0u - bits;
        // Two's complement: the upper half of the range stands for the negative numbers.
        return bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                                   : static_cast<std::int32_t>(static_cast<std::int64_t>(bits) -
                                                               (std::int64_t{1} << 32));
    }
    return std::nullopt;
}

// Printable ASCII as it is, every other byte as \xNN.
std::string escaped(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c >= 0x20 && c < 0x7F && c != '\\' ? std::string(1, static_cast<char>(c)) : hex;
    }
    return out;
}

[[noreturn]] void mismatch(std::string_view text, const std::string& got, const std::string& want) {
    std::fprintf(stderr, "conversion of %zu bytes \"%s\": got %s, the rules give %s\n", text.size(),
                 escaped(text).c_str(), escaped(got).c_str(), escaped(want).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = readByTheRules(text);
    const std::string rejection = "'" + std::string(text) + "' is not a valid integer value";
    try {
        const std::int32_t value = model::strToInt(text);
        if (!expected)
            mismatch(text, "the value " + std::to_string(value), "a conversion error");
        if (value != *expected)
            mismatch(text, "the value " + std::to_string(value),
                     "the value " + std::to_string(*expected));
    } catch (const model::ConversionError& e) {
        if (expected)
            mismatch(text, "a conversion error", "the value " + std::to_string(*expected));
        const std::string message = e.message();
        if (message != rejection)
            mismatch(text, "the message \"" + message + "\"", "\"" + rejection + "\"");
    }
    return 0;
}
