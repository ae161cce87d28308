// The soft arithmetic against the x87, where there is one: whole runs over a table of edge inputs
// and a seeded sweep of random ones, and single steps of each phase from random working
// quantities, which reach what the field texts cannot (division by zero, loads that overflow or
// are subnormal when rounded to double). Points, quantities and errors must match to the bit.

#include "Arithmetic.h"

#if CONTAMINATION_HAS_X87_EXTENDED

#include "ArithmeticError.h"
#include "ContaminationRun.h"
#include "FixedFieldTexts.h"
#include "RunCancelled.h"
#include "RunError.h"
#include "RunPhases.h"
#include "SoftArithmetic.h"
#include "X87Arithmetic.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using model::Arithmetic;

// Every point's bits and colour, in order.
class PointLog : public model::ResultSeries {
public:
    std::size_t addPoint(double x, double y, std::string_view, TColor colour) override {
        points.push_back(
            {std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y), colour});
        return points.size() - 1;
    }
    void addPoints(std::span<const model::RunPoint> block, TColor colour) override {
        for (const model::RunPoint& p : block)
            addPoint(p.x, p.y, {}, colour);
    }

    struct Point {
        std::uint64_t x, y;
        TColor colour;
        bool operator==(const Point&) const = default;
    };
    std::vector<Point> points;
};

struct Outcome {
    PointLog soluble, suspended, total;
    std::string error; // empty when the run ended normally
};

// A phase that has not ended after its first block of steps is stopped there.
Outcome runIn(Arithmetic arithmetic, const std::vector<std::string>& texts) {
    Outcome o;
    const model::FixedFieldTexts fields({texts[0], texts[1], texts[2], texts[3], texts[4]});
    try {
        model::ContaminationRun(fields, o.soluble, o.suspended, o.total)
            .run([](const model::RunProgress&) { return false; }, arithmetic);
    } catch (const model::RunError& e) {
        o.error = e.what();
    }
    return o;
}

std::size_t points(const Outcome& o) {
    return o.soluble.points.size() + o.suspended.points.size() + o.total.points.size();
}

// Both arithmetics' runs of the same texts, and where they part, if they do.
struct Comparison {
    Outcome x87;
    std::string mismatch;
};

Comparison compare(const std::vector<std::string>& texts) {
    Comparison c{runIn(Arithmetic::X87Extended, texts), {}};
    const Outcome soft = runIn(Arithmetic::SoftExtended, texts);
    std::string where;
    for (std::size_t k = 0; k < texts.size(); ++k)
        where += (k ? " " : "") + texts[k];
    if (c.x87.error != soft.error) {
        c.mismatch = where + ": x87 \"" + c.x87.error + "\", soft \"" + soft.error + "\"";
        return c;
    }
    const PointLog* pairs[3][2] = {{&c.x87.soluble, &soft.soluble},
                                   {&c.x87.suspended, &soft.suspended},
                                   {&c.x87.total, &soft.total}};
    for (int phase = 0; phase < 3; ++phase) {
        const auto& a = pairs[phase][0]->points;
        const auto& b = pairs[phase][1]->points;
        const std::string at = where + ": phase " + std::to_string(phase + 1);
        if (a.size() != b.size()) {
            c.mismatch = at + " x87 " + std::to_string(a.size()) + " points, soft " +
                         std::to_string(b.size());
            return c;
        }
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!(a[k] == b[k])) {
                c.mismatch = at + " point " + std::to_string(k) + " x87 " +
                             std::to_string(std::bit_cast<double>(a[k].y)) + ", soft " +
                             std::to_string(std::bit_cast<double>(b[k].y));
                return c;
            }
    }
    return c;
}

TEST(ArithmeticDifferential, EdgeInputsGiveTheSameRuns) {
    const std::vector<std::vector<std::string>> cases{
        {"300", "100", "90", "5", "10"},         // the start-up texts
        {"300", "100", "90", "5", "0"},          // t = 0: invalid operation in phase 3
        {"300", "100", "90", "5", "-10"},        // phase 3 never ends
        {"300", "100", "1", "5", "10"},          // D = 1
        {"300", "100", "90", "0", "10"},         // ph = 0
        {"300", "100", "90", "1", "10"},         // ph = 1
        {"0", "100", "90", "5", "10"},           // no load
        {"-2147483648", "100", "90", "5", "10"}, // negative load
        {"2147483647", "-2147483648", "12", "3", "2147483647"},
        {"2147483647", "2147483647", "4000", "400", "-2147483648"},
        {"1", "0", "2", "1", "1"},      // smallest loads and bounds
        {"1000", "7", "25", "3", "37"}, // the soluble load runs out
        {"5", "3", "4", "2", "7"},      // a long total phase
        {"3000", "100", "50", "5", "-2000000000"},
        {"123", "-50", "40", "4", "-3"},
        {"2147483647", "0", "2147483647", "2147483647", "1"}, // stopped after a block
        {"7", "1", "3000", "300", "2147483647"},
    };
    for (const auto& texts : cases)
        EXPECT_EQ(compare(texts).mismatch, "");
}

// A value of the kind a field might hold: mostly small, now and then at the ends of the range.
std::int64_t fieldValue(std::mt19937_64& bits, std::int64_t smallRange) {
    switch (bits() % 40) {
    case 0:
        return static_cast<std::int32_t>(bits()); // anywhere in the 32-bit range
    case 1:
        return bits() % 2 ? 2147483647 : -2147483647 - 1;
    default:
        return static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(2 * smallRange + 1)) -
               smallRange;
    }
}

TEST(ArithmeticDifferential, RandomInputsGiveTheSameRuns) {
    // D and ph stay small and t mostly positive, so that most runs end by themselves within a
    // few thousand steps; the rest stop after a block.
    constexpr int kRuns = 100'000;
    std::mt19937_64 bits(31337);
    int mismatches = 0, faults = 0, stopped = 0;
    std::size_t steps = 0;
    for (int k = 0; k < kRuns && mismatches < 5; ++k) {
        const std::uint64_t kind = bits() % 50;
        const std::int64_t t = kind < 5    ? 0
                               : kind == 5 ? fieldValue(bits, 60)
                                           : 1 + static_cast<std::int64_t>(bits() % 60);
        const std::vector<std::string> texts{
            std::to_string(fieldValue(bits, 5000)),
            std::to_string(fieldValue(bits, 300)),
            std::to_string(bits() % 8 == 0 ? fieldValue(bits, 10) : bits() % 300),
            std::to_string(bits() % 8 == 0 ? fieldValue(bits, 10) : bits() % 30),
            std::to_string(t),
        };
        const Comparison c = compare(texts);
        if (!c.mismatch.empty()) {
            ++mismatches;
            ADD_FAILURE() << c.mismatch;
        }
        faults += c.x87.error.find("floating point") != std::string::npos;
        stopped += c.x87.error == model::RunCancelled().what();
        steps += points(c.x87);
    }
    // The sweep must reach runs that fault and runs that the block bound stops.
    EXPECT_GT(faults, kRuns / 50);
    EXPECT_GT(stopped, kRuns / 200);
    std::printf("%d runs, %zu points each way, %d faulted, %d stopped\n", kRuns, steps, faults,
                stopped);
}

// Single steps from random working quantities, which no field text gives.
double anyDouble(std::mt19937_64& bits) {
    switch (bits() % 8) {
    case 0:
        return std::bit_cast<double>(bits() & 0x800fffffffffffff); // subnormal or zero
    case 1:
        return (bits() % 2 ? 1 : -1) * std::numeric_limits<double>::max() /
               static_cast<double>(1 + bits() % 4);
    case 2:
        return static_cast<double>(static_cast<std::int64_t>(bits() % 7) - 3);
    case 3: {
        const double v = std::bit_cast<double>(bits());
        return std::isfinite(v) ? v : 0.0;
    }
    case 4: // around the double subnormals, where a product lands below them
        return std::ldexp(static_cast<double>(bits() % 1000) + 1, -520 - int(bits() % 30)) *
               (bits() % 2 ? 1 : -1);
    default:
        return std::ldexp(static_cast<double>(static_cast<std::int32_t>(bits())),
                          int(bits() % 60) - 40);
    }
}

std::int64_t anyCounter(std::mt19937_64& bits) {
    return bits() % 4 == 0 ? 0 : static_cast<std::int64_t>(bits() % 3000000000u);
}

template <class Phase> struct StepOutcome {
    Phase phase;
    model::RunPoint point{};
    std::string error;
};

template <class Arithmetic, class T, class Phase> StepOutcome<Phase> step(Phase phase) {
    StepOutcome<Phase> o{phase, {}, {}};
    try {
        o.point = o.phase.template advance<Arithmetic, T>();
    } catch (const model::ArithmeticError& e) {
        o.error = e.what();
    }
    return o;
}

template <class Phase> std::vector<std::uint64_t> bitsOf(const StepOutcome<Phase>& o) {
    std::vector<std::uint64_t> words(sizeof(Phase) / 8 + 2);
    std::memcpy(words.data(), &o.phase, sizeof(Phase));
    words[words.size() - 2] = std::bit_cast<std::uint64_t>(o.point.x);
    words[words.size() - 1] = std::bit_cast<std::uint64_t>(o.point.y);
    return words;
}

template <class Phase>
void compareSteps(const char* name, Phase (*make)(std::mt19937_64&), std::uint64_t seed) {
    constexpr int kSteps = 200'000;
    std::mt19937_64 bits(seed);
    int mismatches = 0;
    std::map<std::string, int> errors;
    int subnormal = 0;
    for (int k = 0; k < kSteps && mismatches < 5; ++k) {
        const Phase start = make(bits);
        const auto checked = step<model::X87Arithmetic, model::CheckedExtended>(start);
        const auto soft = step<model::SoftArithmetic, model::SoftExtended>(start);
        bool same = checked.error == soft.error && bitsOf(checked) == bitsOf(soft);
        if (checked.error.empty()) {
            // The unchecked x87 step computes the same, and raises no fault flag.
            model::X87Arithmetic::clearFaults();
            const auto fast = step<model::X87Arithmetic, long double>(start);
            same = same && bitsOf(fast) == bitsOf(checked) && !model::X87Arithmetic::faultRaised();
            subnormal += std::fpclassify(checked.point.y) == FP_SUBNORMAL;
        }
        ++errors[checked.error];
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << name << " step " << k << ": x87 \"" << checked.error << "\" "
                          << checked.point.y << ", soft \"" << soft.error << "\" " << soft.point.y;
        }
    }
    // Every fault the x87 can raise, and subnormal loads, come up.
    for (const char* e : {"", "Invalid floating point operation", "Floating point division by zero",
                          "Floating point overflow"})
        EXPECT_GT(errors[e], 100) << name << ": \"" << e << "\"";
    EXPECT_GT(subnormal, 100) << name;
}

TEST(ArithmeticDifferential, SolubleStepsMatch) {
    compareSteps<model::SolublePhase>(
        "soluble",
        [](std::mt19937_64& b) {
            return model::SolublePhase{anyDouble(b),
                                       anyDouble(b),
                                       anyDouble(b),
                                       anyDouble(b),
                                       anyCounter(b),
                                       anyDouble(b),
                                       anyDouble(b),
                                       0,
                                       0};
        },
        1);
}

TEST(ArithmeticDifferential, SuspendedStepsMatch) {
    compareSteps<model::SuspendedPhase>(
        "suspended",
        [](std::mt19937_64& b) {
            return model::SuspendedPhase{anyDouble(b),
                                         anyDouble(b),
                                         anyDouble(b),
                                         anyDouble(b),
                                         anyCounter(b),
                                         anyDouble(b),
                                         anyDouble(b),
                                         0,
                                         0};
        },
        2);
}

TEST(ArithmeticDifferential, TotalStepsMatch) {
    compareSteps<model::TotalPhase>(
        "total",
        [](std::mt19937_64& b) {
            return model::TotalPhase{anyDouble(b),
                                     anyDouble(b),
                                     anyDouble(b),
                                     anyDouble(b),
                                     anyDouble(b),
                                     anyCounter(b),
                                     anyDouble(b),
                                     anyDouble(b),
                                     anyDouble(b),
                                     anyDouble(b),
                                     0,
                                     0};
        },
        3);
}

} // namespace

#endif
