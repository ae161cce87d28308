#include "StrToInt.h"

#include "ConversionError.h"
#include "PrintableText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct Conversion {
    std::string text;
    std::optional<std::int32_t> value; // empty: the text is rejected
};

void PrintTo(const Conversion& c, std::ostream* os) {
    *os << '"' << test_text::printable(c.text) << '"';
}

class StrToIntTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(StrToIntTest, ConvertsOrRejectsQuotingTheText) {
    const Conversion& c = GetParam();
    if (c.value) {
        EXPECT_EQ(model::strToInt(c.text), *c.value);
        return;
    }
    try {
        const std::int32_t v = model::strToInt(c.text);
        ADD_FAILURE() << "accepted as " << v;
    } catch (const model::ConversionError& e) {
        // The whole text, past any NUL in it.
        EXPECT_EQ(e.message(), "'" + c.text + "' is not a valid integer value");
    }
}

constexpr std::int32_t kMin = INT32_MIN;
constexpr std::int32_t kMax = INT32_MAX;

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(
        // Decimal, blanks and signs.
        Conversion{"0", 0}, Conversion{"42", 42}, Conversion{" 42", 42}, Conversion{"    -42", -42},
        Conversion{"+42", 42}, Conversion{"-0", 0}, Conversion{"000000000000000000042", 42},
        Conversion{"2147483647", kMax}, Conversion{"+2147483647", kMax},
        Conversion{"-2147483648", kMin}, Conversion{"2147483648", {}},
        Conversion{"-2147483649", {}}, Conversion{"+2147483648", {}},
        Conversion{"99999999999999999999999", {}},
        // Hex after each prefix, up to FFFFFFFF as two's complement, a sign before the prefix.
        Conversion{"$2A", 42}, Conversion{"x2a", 42}, Conversion{"X2A", 42}, Conversion{"0x2A", 42},
        Conversion{"0X2a", 42}, Conversion{" $2A", 42}, Conversion{"$0", 0},
        Conversion{"0x0000000000FF", 255}, Conversion{"$7FFFFFFF", kMax},
        Conversion{"$80000000", kMin}, Conversion{"$FFFFFFFF", -1}, Conversion{"0xfffffffe", -2},
        Conversion{"-$2A", -42}, Conversion{"+0x10", 16}, Conversion{"-$FFFFFFFF", 1},
        Conversion{"-0x80000000", kMin}, Conversion{"$100000000", {}},
        Conversion{"$FFFFFFFFFFFFFFFFF1", {}},
        // A prefix without digits, a sign in the wrong place, other characters.
        Conversion{"$", {}}, Conversion{"x", {}}, Conversion{"0x", {}}, Conversion{"-0X", {}},
        Conversion{"$-1", {}}, Conversion{"0x+1", {}}, Conversion{"$G", {}}, Conversion{"00x1", {}},
        Conversion{"0b101", {}}, Conversion{"+-1", {}}, Conversion{"--1", {}},
        Conversion{"- 1", {}}, Conversion{"+", {}},
        // Nothing after the digits, and only U+0020 counts as a leading blank.
        Conversion{"42 ", {}}, Conversion{"4 2", {}}, Conversion{"42abc", {}},
        Conversion{"4.5", {}}, Conversion{"1e3", {}}, Conversion{"\t42", {}},
        Conversion{"\n42", {}},
        Conversion{"\xC2\xA0"
                   "42",
                   {}},
        Conversion{"abc", {}}, Conversion{"", {}}, Conversion{"   ", {}},
        // A NUL ends nothing: the digits after it still follow the digits.
        Conversion{std::string("12\0"
                               "34",
                               5),
                   {}},
        Conversion{std::string("\0", 1), {}}, Conversion{std::string(" 7\0", 3), {}}));

} // namespace
