// The software extended type: known values and faults on every machine, and on an x87 machine
// every operation against the x87 itself over millions of random operands.

#include "SoftExtended.h"

#include "Arithmetic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#if CONTAMINATION_HAS_X87_EXTENDED
#include "CheckedExtended.h"
#endif

namespace {

using model::ArithmeticError;
using model::SoftExtended;
using Kind = ArithmeticError::Kind;

// The exponent is the weight of the leading bit, so a value is significand / 2^63 times
// 2^exponent: 1.0 is kTop with exponent 0, and 3.0 is 0xc000000000000000 with exponent 1.
SoftExtended parts(bool negative, std::uint64_t significand, int exponent) {
    return SoftExtended::fromParts(negative, significand, exponent);
}

// Gives every bit of the value, so comparing two descriptions is stricter than comparing the
// numbers: it tells -0 from +0, which == on floating-point values does not.
std::string describe(const SoftExtended& v) {
    std::ostringstream s;
    s << (v.negative() ? "-" : "+") << "0x" << std::hex << v.significand() << std::dec << "p"
      << v.exponent();
    return s.str();
}

// A result or the fault that ended the operation.
struct Outcome {
    // When a fault is set, the other members keep their defaults, so two outcomes with the same
    // fault compare equal.
    std::optional<Kind> fault;
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << (o.fault ? ArithmeticError::messageFor(*o.fault)
                    : describe(parts(o.negative, o.significand, o.exponent)));
}

// The operation is passed in unevaluated so that its fault is thrown inside the try. The exponent
// of a zero is replaced by 0, since it carries no value and must not cause a mismatch; the sign of
// a zero is kept.
Outcome outcome(const std::function<SoftExtended()>& op) {
    try {
        const SoftExtended v = op();
        return {{}, v.negative(), v.significand(), v.significand() ? v.exponent() : 0};
    } catch (const ArithmeticError& e) {
        return {e.kind()};
    }
}

// The leading bit of the 64-bit significand. Unlike in a double it is stored explicitly, and it is
// set in normal values.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
const SoftExtended kLargest = parts(false, ~std::uint64_t{0}, SoftExtended::kMaxExponent);
// The lowest bit a subnormal can have, written in normalised form: the leading bit is set and the
// exponent goes 63 below that of the smallest normal value.
const SoftExtended kSmallestSubnormal = parts(false, kTop, SoftExtended::kMinExponent - 63);

// A double has 53 significant bits and a counter at most 64, so both fit without rounding. The
// largest double therefore shows 53 ones followed by 11 zero bits, which is where the ending f800
// comes from.
TEST(SoftExtended, ConvertsDoublesAndCountersExactly) {
    EXPECT_EQ(describe(SoftExtended(1.0)), "+0x8000000000000000p0");
    EXPECT_EQ(describe(SoftExtended(-0.0)), "-0x0p0");
    EXPECT_EQ(describe(SoftExtended(std::numeric_limits<double>::denorm_min())),
              "+0x8000000000000000p-1074");
    EXPECT_EQ(describe(SoftExtended(std::numeric_limits<double>::max())),
              "+0xfffffffffffff800p1023");
    EXPECT_EQ(describe(SoftExtended(std::int64_t{-3})), "-0xc000000000000000p1");
    // The magnitude 2^63 has no positive counterpart in a signed 64-bit integer, so a conversion
    // that simply negated the counter would overflow here.
    EXPECT_EQ(describe(SoftExtended(std::numeric_limits<std::int64_t>::min())),
              "-0x8000000000000000p63");
    // The counter is 2^31 - 1, that is 31 ones. Moved up to the leading bit they read fffffffe
    // followed by zeros, and the leading one has the weight 2^30.
    EXPECT_EQ(describe(SoftExtended(std::int64_t{2147483647})), "+0xfffffffe00000000p30");
    for (const double d : {0.1, -1e-310, 1e300, 5e-324, -2.5})
        EXPECT_EQ(SoftExtended(d).toDouble(), d);
}

TEST(SoftExtended, RoundsEachResultToNearestEven) {
    const SoftExtended one(1.0);
    // 1/3 and 2/3 to 64 bits, checked against exact fractions.
    EXPECT_EQ(describe(one / SoftExtended(3.0)), "+0xaaaaaaaaaaaaaaabp-2");
    // The quotient's bits go on as 1010 after the 64th, which is more than half a unit, so the
    // last digit a rounds up to b.
    EXPECT_EQ(describe(SoftExtended(2.0) / SoftExtended(3.0)), "+0xaaaaaaaaaaaaaaabp-1");
    // Here the digits go on with 3d7, less than half a unit, so the result is cut off and ends in
    // a.
    EXPECT_EQ(describe(one / SoftExtended(100.0)), "+0xa3d70a3d70a3d70ap-7");
    // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: even wins; 1 + 3·2^-64 rounds up to even.
    EXPECT_EQ(describe(one + parts(false, kTop, -64)), "+0x8000000000000000p0");
    EXPECT_EQ(describe(one + parts(false, kTop | kTop >> 1, -63)), "+0x8000000000000002p0");
    // A sum that carries into a new leading bit, and one that cancels to +0.
    EXPECT_EQ(describe(parts(false, ~std::uint64_t{0}, 0) + parts(false, kTop, -63)),
              "+0x8000000000000000p1");
    // The sign of a zero follows the rules for rounding to nearest: equal values subtract to +0
    // even when both are negative, two negative zeros add to -0, and a product takes its sign from
    // both factors, so -3 times 0 is -0.
    EXPECT_EQ(describe(SoftExtended(-2.5) - SoftExtended(-2.5)), "+0x0p0");
    EXPECT_EQ(describe(SoftExtended(-0.0) + SoftExtended(-0.0)), "-0x0p0");
    EXPECT_EQ(describe(SoftExtended(-3.0) * SoftExtended(0.0)), "-0x0p0");
    EXPECT_EQ(describe(fabs(SoftExtended(-3.0))), "+0xc000000000000000p1");
}

TEST(SoftExtended, UnderflowsGradually) {
    // Half the smallest subnormal is a tie with 0; a bit more rounds to the smallest subnormal.
    const SoftExtended half(0.5);
    EXPECT_EQ(describe(kSmallestSubnormal * half), "+0x0p0");
    EXPECT_EQ(describe(kSmallestSubnormal * SoftExtended(0.75)), describe(kSmallestSubnormal));
    // One and a half units lie midway between one and two. Two is even, so the result is twice the
    // smallest subnormal, which raises the exponent from -16445 to -16444.
    EXPECT_EQ(describe(kSmallestSubnormal * SoftExtended(-1.5)), "-0x8000000000000000p-16444");
    // A normal value with a zero last bit, halved, becomes a subnormal without loss.
    // A quarter of it falls on a tie between two subnormals.
    const SoftExtended normal = parts(false, ~std::uint64_t{1}, SoftExtended::kMinExponent);
    // The significand has 63 ones and a zero. One step below the normal range 63 bits remain, just
    // enough for the ones.
    EXPECT_EQ(describe(normal * half), "+0xfffffffffffffffep-16383");
    // Two steps below, only 62 bits remain, so the last of the 63 ones is exactly half a unit. The
    // 62 ones kept are odd, so the tie rounds up and carries through them all to a new leading
    // bit.
    EXPECT_EQ(describe(normal * SoftExtended(0.25)), "+0x8000000000000000p-16383");
}

// Doubles next to the largest are 2^971 apart, so adding 2^970 lands on the midpoint, and the tie
// would go to 2^1024, which a double cannot hold. The negative zero is compared by its bits,
// because == takes -0 and +0 as equal.
TEST(SoftExtended, RoundsToDoubleWithItsRange) {
    // Below the midpoint between the largest double and 2^1024 stays; the midpoint overflows.
    const SoftExtended largest(std::numeric_limits<double>::max());
    EXPECT_EQ((largest + parts(false, ~std::uint64_t{0}, 968)).toDouble(),
              std::numeric_limits<double>::max());
    EXPECT_THROW((largest + parts(false, kTop, 970)).toDouble(), ArithmeticError);
    // Subnormal doubles: half the smallest is a tie with 0, a bit more rounds up, and the sign of
    // a zero survives.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parts(true, kTop, -1075).toDouble()),
              std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(parts(false, kTop | 1, -1075).toDouble(), 5e-324);
    // This is 1.5 times the smallest double, a tie between one and two units that goes to the even
    // two, 1e-323.
    EXPECT_EQ(parts(false, kTop | kTop >> 1, -1074).toDouble(), 1e-323);
    // A value far below the range of a double becomes 0 without a fault; underflow is not among
    // the faults raised.
    EXPECT_EQ(kSmallestSubnormal.toDouble(), 0.0);
}

TEST(SoftExtended, RaisesTheThreeFaults) {
    const SoftExtended zero(0.0), one(1.0);
    // The operation is stored, not its result, so that nothing is thrown while the table is being
    // built.
    struct Case {
        const char* name;
        std::function<SoftExtended()> op;
        Kind fault;
    };
    // Zero by zero is an invalid operation, not a division by zero, so an implementation has to
    // tell the two apart. The conversion to double is wrapped back into a SoftExtended only to fit
    // the type of the table. The lambdas hold references to the locals above and run before these
    // go away.
    for (const Case& c : {
             Case{"0/0", [&] { return zero / zero; }, Kind::InvalidOperation},
             Case{"1/0", [&] { return one / zero; }, Kind::DivisionByZero},
             Case{"-1/-0", [&] { return SoftExtended(-1.0) / SoftExtended(-0.0); },
                  Kind::DivisionByZero},
             Case{"max*2", [&] { return kLargest * SoftExtended(2.0); }, Kind::Overflow},
             Case{"max+max", [&] { return kLargest + kLargest; }, Kind::Overflow},
             Case{"-max-max", [&] { return SoftExtended(0.0) - kLargest - kLargest; },
                  Kind::Overflow},
             Case{"max/0.5", [&] { return kLargest / SoftExtended(0.5); }, Kind::Overflow},
             Case{"to double", [&] { return SoftExtended((kLargest * one).toDouble()); },
                  Kind::Overflow},
         }) {
        // All cases share the line of one check, so the name is needed to tell which of them
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.op), Outcome{c.fault});
    }
    // Rounding up to the largest value does not overflow; the next step does.
    EXPECT_EQ(describe(kLargest + kSmallestSubnormal), describe(kLargest));
    // The addend is half a unit of the largest value's last place. The largest value ends in a
    // one, so the tie rounds up to even, carries out of the 64 bits and passes the highest
    // exponent.
    EXPECT_EQ(
        outcome([&] { return kLargest + parts(false, kTop, SoftExtended::kMaxExponent - 64); }),
        Outcome{Kind::Overflow});
}

TEST(SoftExtended, IsTheBuildsArithmeticWhereThereIsNoX87) {
    const model::Arithmetic build = model::buildArithmetic();
    EXPECT_TRUE(model::isAvailable(build));
    EXPECT_EQ(model::isAvailable(model::Arithmetic::X87Extended),
              bool(CONTAMINATION_HAS_X87_EXTENDED));
    // The choice is checked only where there is no x87. With one, either arithmetic may be the
    // build's as far as this test goes.
    if (!CONTAMINATION_HAS_X87_EXTENDED) {
        EXPECT_EQ(build, model::Arithmetic::SoftExtended);
    }
    EXPECT_STREQ(model::arithmeticName(model::Arithmetic::X87Extended), "x87 extended");
    EXPECT_STREQ(model::arithmeticName(model::Arithmetic::SoftExtended), "soft extended");
}

#if CONTAMINATION_HAS_X87_EXTENDED

// The x87 format's fields: significand with its explicit leading bit, then sign and exponent.
SoftExtended fromX87(long double v) {
    // Only ten bytes of the long double carry the value: eight of significand, then two of sign
    // and exponent. The rest is padding and is not read.
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::memcpy(&significand, &v, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    const bool negative = signExponent >> 15;
    const int field = signExponent & 0x7fff;
    // Zero has to leave first: counting its leading zeros gives 64, and a shift by 64 is
    // undefined.
    if (significand == 0)
        return parts(negative, 0, 0);
    // A subnormal has the smallest exponent but no leading bit, so it is shifted up and the
    // exponent lowered to match. The significand 1 moves 63 places and gives kSmallestSubnormal.
    if (field == 0) {
        const int shift = std::countl_zero(significand);
        return parts(negative, significand << shift, SoftExtended::kMinExponent - shift);
    }
    // The stored exponent is biased by 16383, so field 1 stands for -16382, the smallest normal
    // exponent.
    return parts(negative, significand, field - 16383);
}

// The reverse of fromX87. The field must fit in 15 bits so as not to touch the sign, and unless it
// is 0 the significand needs its leading bit, or the x87 treats the operand as invalid.
long double x87(std::uint64_t significand, int field, bool negative) {
    long double v = 0;
    const std::uint16_t signExponent = static_cast<std::uint16_t>(negative << 15 | field);
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &signExponent, 2);
    return v;
}

// The x87 counterpart of outcome. Both must treat zeros alike, or equal results would be reported
// as mismatches.
Outcome x87Outcome(const std::function<long double()>& op) {
    try {
        const SoftExtended v = fromX87(op());
        return {{}, v.negative(), v.significand(), v.significand() ? v.exponent() : 0};
    } catch (const ArithmeticError& e) {
        return {e.kind()};
    }
}

// Random x87 values weighted towards where rounding is delicate: significands with long runs of
// equal bits, exponents at the ends of the range and around zero, subnormals, zeros.
class RandomExtended {
public:
    // The generator's sequence is fixed by the C++ standard, so a given seed repeats the same
    // operands and a reported mismatch can be reproduced.
    explicit RandomExtended(std::uint64_t seed) : bits_(seed) {}

    // Half of the draws fall in the default case, with exponents from -70 to 69, where two
    // operands often overlap. Subnormals and zeros, the 80 lowest fields, the 80 highest and the
    // full normal range get an eighth each. Field 32767 is left out, as it encodes infinities and
    // NaNs.
    long double any() {
        const bool negative = bits_() & 1;
        int field;
        switch (bits_() % 8) {
        case 0:
            field = 0; // zero or subnormal
            break;
        case 1:
            field = 1 + static_cast<int>(bits_() % 80);
            break;
        case 2:
            field = 32766 - static_cast<int>(bits_() % 80);
            break;
        case 3:
            field = 1 + static_cast<int>(bits_() % 32766);
            break;
        default:
            field = 16383 - 70 + static_cast<int>(bits_() % 140);
            break;
        }
        // The this-> is needed because the new local variable hides the method of the same name.
        std::uint64_t significand = this->significand();
        // A denormal shifts its significand right by 1 to 64 places, in two steps since one shift
        // by 64 is undefined.
        if (field == 0)
            significand = bits_() % 4 == 0 ? 0 : significand >> (bits_() % 64) >> 1;
        return x87(significand, field, negative);
    }

    // A value near v: its exponent give or take a few, its significand give or take a little.
    long double near(long double v) {
        // Operands of nearly equal size make subtraction cancel most of its leading bits and bring
        // quotients close to 1, which independent draws would rarely do. A zero has no
        // neighbourhood to draw from, so it falls back to any, as does a quarter of the other
        // calls.
        const SoftExtended s = fromX87(v);
        if (s.significand() == 0 || bits_() % 4 == 0)
            return any();
        const int field =
            std::clamp(s.exponent() + 16383 + static_cast<int>(bits_() % 5) - 2, 1, 32766);
        // The offset runs from -1000 to 1000 and may wrap around. Setting the leading bit
        // afterwards makes a valid normal significand in that case too.
        std::uint64_t significand = s.significand() + (bits_() % 2001) - 1000;
        significand |= kTop;
        return x87(significand, field, bits_() & 1);
    }

    std::uint64_t raw() { return bits_(); }

private:
    std::uint64_t significand() {
        switch (bits_() % 4) {
        case 0: { // a run of ones or zeros with a few bits at the end
            const int run = static_cast<int>(bits_() % 64);
            const std::uint64_t tail = bits_() % 16;
            // With run at 60 and tail at 5, the ones give f000000000000005. The shift is at most
            // 63, so the leading bit stays set. Such patterns put results on or right beside a
            // tie, where rounding errors show.
            return (bits_() & 1 ? ~std::uint64_t{0} << run : kTop) | tail;
        }
        default:
            return bits_() | kTop;
        }
    }

    std::mt19937_64 bits_;
};

constexpr int kOperations = 1'000'000;

// Plain function pointers suffice, since the lambdas in the table below capture nothing and
// convert to them.
struct BinaryOperation {
    const char* name;
    long double (*x87)(long double, long double);
    SoftExtended (*soft)(SoftExtended, SoftExtended);
};

void PrintTo(const BinaryOperation& op, std::ostream* os) {
    *os << op.name;
}

class AgainstX87 : public ::testing::TestWithParam<BinaryOperation> {};

TEST_P(AgainstX87, EveryResultAndFaultMatches) {
    const BinaryOperation& op = GetParam();
    RandomExtended random(20240611);
    int mismatches = 0;
    // Stops after five mismatches, so that a broken operation does not print a million lines.
    for (int k = 0; k < kOperations && mismatches < 5; ++k) {
        const long double a = random.any();
        // About half of the pairs are related in size, the others independent.
        const long double b = random.raw() % 2 ? random.near(a) : random.any();
        // CheckedExtended reports a fault as the same ArithmeticError, so faults are compared as
        // well as values.
        const Outcome expected = x87Outcome([&] { return op.x87(a, b); });
        const Outcome actual = outcome([&] { return op.soft(fromX87(a), fromX87(b)); });
        if (actual != expected) {
            ++mismatches;
            ADD_FAILURE() << describe(fromX87(a)) << " " << op.name << " " << describe(fromX87(b))
                          << ": x87 " << ::testing::PrintToString(expected) << ", soft "
                          << ::testing::PrintToString(actual);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, AgainstX87,
    ::testing::Values(
        BinaryOperation{"+",
                        [](long double a, long double b) {
                            return (model::CheckedExtended(a) + model::CheckedExtended(b)).value();
                        },
                        [](SoftExtended a, SoftExtended b) { return a + b; }},
        BinaryOperation{"-",
                        [](long double a, long double b) {
                            return (model::CheckedExtended(a) - model::CheckedExtended(b)).value();
                        },
                        [](SoftExtended a, SoftExtended b) { return a - b; }},
        BinaryOperation{"*",
                        [](long double a, long double b) {
                            return (model::CheckedExtended(a) * model::CheckedExtended(b)).value();
                        },
                        [](SoftExtended a, SoftExtended b) { return a * b; }},
        BinaryOperation{"/",
                        [](long double a, long double b) {
                            return (model::CheckedExtended(a) / model::CheckedExtended(b)).value();
                        },
                        [](SoftExtended a, SoftExtended b) { return a / b; }}),
    [](const auto& info) {
        // Test names may not contain operator signs, so each sign is turned into a word.
        return std::string(info.param.name[0] == '+'   ? "Add"
                           : info.param.name[0] == '-' ? "Subtract"
                           : info.param.name[0] == '*' ? "Multiply"
                                                       : "Divide");
    });

TEST(SoftExtendedAgainstX87, RoundingToDoubleMatches) {
    RandomExtended random(7);
    int mismatches = 0;
    for (int k = 0; k < kOperations && mismatches < 5; ++k) {
        // Exponents from below the double subnormals to beyond the largest double.
        const int field = 16383 - 1140 + static_cast<int>(random.raw() % 2170);
        std::uint64_t significand = random.raw() | kTop;
        // A double keeps 53 of the 64 bits and drops the lowest 11. In half of the draws these are
        // set to 0x400, exactly half a unit, or to 0, which is exact; ties would otherwise turn up
        // only once in about 2048 draws.
        if (random.raw() % 2)
            significand = (significand & ~std::uint64_t{0x7ff}) | (random.raw() % 2 ? 0x400 : 0);
        const long double v = x87(significand, field, random.raw() & 1);
        std::optional<Kind> x87Fault, softFault;
        double x87Value = 0, softValue = 0;
        try {
            x87Value = model::CheckedExtended(v).toDouble();
        } catch (const ArithmeticError& e) {
            x87Fault = e.kind();
        }
        try {
            softValue = fromX87(v).toDouble();
        } catch (const ArithmeticError& e) {
            softFault = e.kind();
        }
        // Comparing bits also catches a zero with the wrong sign. After a fault both values are
        // still 0, so the faults alone decide.
        if (x87Fault != softFault ||
            std::bit_cast<std::uint64_t>(x87Value) != std::bit_cast<std::uint64_t>(softValue)) {
            ++mismatches;
            ADD_FAILURE() << describe(fromX87(v)) << ": x87 " << x87Value << ", soft " << softValue;
        }
    }
}

TEST(SoftExtendedAgainstX87, ConversionsMatch) {
    RandomExtended random(11);
    int mismatches = 0;
    for (int k = 0; k < kOperations && mismatches < 5; ++k) {
        double d = std::bit_cast<double>(random.raw());
        // Random bits can form an infinity or a NaN, which are not meant to be converted here.
        // They are replaced by a multiple of 2^-1060 from 0 to 999, that is, by zero or a
        // subnormal double.
        if (!std::isfinite(d))
            d = 0x1p-1060 * static_cast<double>(random.raw() % 1000);
        // The random shift spreads the counters over all magnitudes; without it nearly all would
        // be close to the limits of 64 bits.
        const auto n = static_cast<std::int64_t>(random.raw() >> (random.raw() % 64));
        const std::int64_t counter = random.raw() % 2 ? n : -n;
        if (describe(SoftExtended(d)) != describe(fromX87(d)) ||
            describe(SoftExtended(counter)) !=
                describe(fromX87(static_cast<long double>(counter)))) {
            ++mismatches;
            ADD_FAILURE() << d << " or " << counter;
        }
    }
}

#endif

} // namespace
