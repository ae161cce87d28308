// The run's speed on long phases against the same recurrence written bare: the inputs make phase
// 1 and phase 2 take 20 million steps each (t = 0 keeps both loads constant), and phase 3 ends at
// once on its invalid operation.

#include "ArithmeticError.h"
#include "ContaminationRun.h"
#include "FixedFieldTexts.h"
#include "SummarySeries.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t kN = 300, kC = 100, kD = 20000000, kPh = 2000000, kT = 0;

struct Inputs {
    double N, C, D, ph, t;
};
volatile Inputs inputs{kN, kC, kD, kPh, kT};

// The recurrence alone: the same formulas at extended precision, each result rounded to double
// on assignment, and the same loop tests; no conversion, no fault checks, no points delivered.
// One function a phase, as the run has, so that each loop gets the registers to itself.
struct Soluble {
    double S, D, C, E;
    std::int32_t i;
};
struct Suspended {
    double W, ph, A, B;
    std::int32_t j;
};
struct Total {
    double N, D, ph, E, B;
    std::int32_t m;
};

[[gnu::noinline]] Soluble bareSoluble(Soluble p, double t, double K, long double step) {
    double S = p.S, D = p.D, C = p.C, E = p.E;
    std::int32_t i = p.i;
    while (D > 1 && S > 0) {
        S = static_cast<double>(S - ((std::fabs(static_cast<long double>(D) - C) * E +
                                      static_cast<long double>(i) / D) *
                                     t) *
                                        static_cast<long double>(K));
        D = static_cast<double>(D - step);
        C = static_cast<double>(C + step);
        E = static_cast<double>(E + 0.01L);
        ++i;
    }
    return {S, D, C, E, i};
}

[[gnu::noinline]] Suspended bareSuspended(Suspended p, double t, double K, long double step) {
    double W = p.W, ph = p.ph, A = p.A, B = p.B;
    std::int32_t j = p.j;
    while (ph > 1 && W > 0) {
        W = static_cast<double>(W - ((std::fabs(static_cast<long double>(ph) - A) * B +
                                      static_cast<long double>(j) / ph) *
                                     K) *
                                        static_cast<long double>(t));
        ph = static_cast<double>(ph - step);
        A = static_cast<double>(A + step);
        B = static_cast<double>(B - 0.01L);
        ++j;
    }
    return {W, ph, A, B, j};
}

[[gnu::noinline]] Total bareTotal(Total p, double C, double A, double t, double K,
                                  long double step) {
    double N = p.N, D = p.D, ph = p.ph, E = p.E, B = p.B;
    std::int32_t m = p.m;
    while (D > 1 && ph > 1 && N > 0) {
        const long double X1 =
            std::fabs(static_cast<long double>(D) * ph * t - static_cast<long double>(C) * ph) *
            (static_cast<long double>(E) * t);
        const double X2 = static_cast<double>(
            std::fabs(static_cast<long double>(K) * ph * D * t - static_cast<long double>(A) * D) *
            (static_cast<long double>(B) * t));
        N = static_cast<double>(N - ((X2 + X1 + static_cast<long double>(D) * A) * K) / t);
        ph = static_cast<double>(ph - step * K);
        D = static_cast<double>(D - step * K);
        E = static_cast<double>(E + 0.01L);
        B = static_cast<double>(B + 0.01L);
        ++m;
    }
    return {N, D, ph, E, B, m};
}

struct BareRun {
    Soluble soluble;
    Suspended suspended;
    Total total;

    // The last total step meets 0/0 and is no point: a load that is not a number.
    std::int64_t steps() const {
        return (soluble.i - 1) + (suspended.j - 1) + (total.m - 1) - std::isnan(total.N);
    }
};

BareRun bareRun() {
    // Read through a volatile object so that the compiler cannot fold the inputs into the
    // loops. (DoNotOptimize on a modifiable double miscompiles with this g++: its "+m,r"
    // operand comes back as garbage.)
    const double N = inputs.N, C = inputs.C, D = inputs.D, ph = inputs.ph, t = inputs.t;
    const double K = static_cast<double>(0.0001L * t);
    const long double step = std::exp(0 * std::log(1.0L));
    const double S = static_cast<double>(2.0L / 3.0L * N);
    const double W = static_cast<double>(1.0L / 3.0L * N);

    const Soluble soluble = bareSoluble({S, D, C, 0.0, 1}, t, K, step);
    const Suspended suspended = bareSuspended({W, ph * 10, 2.0, 1.0, 1}, t, K, step);
    const Total total = bareTotal({N, D, ph, 0.0, 0.0, 1}, C, suspended.A, t, K, step);
    return {soluble, suspended, total};
}

void BareRecurrence(benchmark::State& state) {
    std::int64_t steps = 0;
    for (auto _ : state) {
        const BareRun run = bareRun();
        benchmark::DoNotOptimize(run.soluble);
        benchmark::DoNotOptimize(run.suspended);
        benchmark::DoNotOptimize(run.total);
        steps += run.steps();
    }
    state.SetItemsProcessed(steps);
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}

void ContaminationRun(benchmark::State& state, model::Arithmetic arithmetic) {
    if (!model::isAvailable(arithmetic)) {
        state.SkipWithError("this machine has no such arithmetic");
        return;
    }
    const model::FixedFieldTexts fields({std::to_string(kN), std::to_string(kC), std::to_string(kD),
                                         std::to_string(kPh), std::to_string(kT)});
    // Checked on the first pass: the run computes what the bare recurrence does.
    const BareRun bare = bareRun();
    std::int64_t steps = 0;
    for (auto _ : state) {
        model::SummarySeries soluble, suspended, total;
        try {
            model::ContaminationRun(fields, soluble, suspended, total).run({}, arithmetic);
            state.SkipWithError("the run should end with an invalid operation");
        } catch (const model::ArithmeticError&) {
        }
        benchmark::DoNotOptimize(suspended.last());
        const auto points =
            static_cast<std::int64_t>(soluble.count() + suspended.count() + total.count());
        if (steps == 0 &&
            (points != bare.steps() || !soluble.last() || soluble.last()->y != bare.soluble.S ||
             !suspended.last() || suspended.last()->y != bare.suspended.W))
            state.SkipWithError("the run and the bare recurrence disagree");
        steps += points;
    }
    state.SetItemsProcessed(steps);
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BareRecurrence)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ContaminationRun, x87, model::Arithmetic::X87Extended)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ContaminationRun, soft, model::Arithmetic::SoftExtended)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
