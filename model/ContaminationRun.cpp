#include "ContaminationRun.h"

#include "CheckedExtended.h"
#include "PointBuffer.h"
#include "RunCancelled.h"
#include "StepLimitError.h"
#include "StrToInt.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

static_assert(LDBL_MANT_DIG == 64, "the run computes in the x87 extended format");

namespace model {

namespace {

// Constants of the formulas, each the extended value nearest to it.
constexpr long double kRate = 0.0001L;
constexpr long double kTwoThirds = 2.0L / 3.0L;
constexpr long double kOneThird = 1.0L / 3.0L;
constexpr long double kCoefficientStep = 0.01L;

// Every operation of a step is written once over a number type T: long double for the fast path,
// and CheckedExtended to find the operation that faulted. Operands are taken left to right as the
// formulas read, so both evaluate the same operations in the same order.
using std::fabs;

double toDouble(long double v) {
    return static_cast<double>(v);
}
double toDouble(CheckedExtended v) {
    return v.toDouble();
}

template <class T> T ext(double v) {
    return T(v);
}
template <class T> T ext(std::int64_t counter) {
    return T(static_cast<long double>(counter));
}

// Step sizes q^n = e^(n ln q). With the step base 1, ln q is zero and every power is exactly 1,
// so the run picks UnitStep once instead of calling the exponential on every step.
struct UnitStep {
    long double operator()(std::int64_t) const { return 1.0L; }
};
struct PowerStep {
    long double lnq;
    long double operator()(std::int64_t n) const {
        return std::exp(static_cast<long double>(n) * lnq);
    }
};

double share(double done, double whole) {
    return whole > 0 ? std::clamp(done / whole, 0.0, 1.0) : 0.0;
}

// The working quantities of one phase and one step of it. The counter is kept wider than the
// 32 bits it may use so that the step which would carry it past them can be told, not wrapped.
struct SolublePhase {
    double S, D, C, E;
    std::int64_t i;
    double t, K, D0, S0;

    bool test() const { return D > 1 && S > 0; }
    template <class T, class Step> void advance(RunPoint& point, Step step) {
        S = toDouble(
            ext<T>(S) -
            ((fabs(ext<T>(D) - ext<T>(C)) * ext<T>(E) + ext<T>(i) / ext<T>(D)) * ext<T>(t)) *
                ext<T>(K));
        point = RunPoint{static_cast<double>(i), S};
        const T size = T(step(i));
        D = toDouble(ext<T>(D) - size);
        C = toDouble(ext<T>(C) + size);
        E = toDouble(ext<T>(E) + T(kCoefficientStep));
        ++i;
    }
    std::int64_t counter() const { return i; }
    double fraction() const { return std::max(share(D0 - D, D0 - 1), share(S0 - S, S0)); }
};

struct SuspendedPhase {
    double W, ph, A, B;
    std::int64_t j;
    double t, K, ph0, W0;

    bool test() const { return ph > 1 && W > 0; }
    template <class T, class Step> void advance(RunPoint& point, Step step) {
        W = toDouble(
            ext<T>(W) -
            ((fabs(ext<T>(ph) - ext<T>(A)) * ext<T>(B) + ext<T>(j) / ext<T>(ph)) * ext<T>(K)) *
                ext<T>(t));
        point = RunPoint{static_cast<double>(j), W};
        const T size = T(step(j));
        ph = toDouble(ext<T>(ph) - size);
        A = toDouble(ext<T>(A) + size);
        B = toDouble(ext<T>(B) - T(kCoefficientStep));
        ++j;
    }
    std::int64_t counter() const { return j; }
    double fraction() const { return std::max(share(ph0 - ph, ph0 - 1), share(W0 - W, W0)); }
};

struct TotalPhase {
    double N, D, ph, E, B;
    std::int64_t m;
    double C, A, t, K, N0, span;

    bool test() const { return D > 1 && ph > 1 && N > 0; }
    template <class T, class Step> void advance(RunPoint& point, Step step) {
        // X1 stays at extended precision; X2 is rounded to double like any assigned quantity.
        const T X1 = fabs(ext<T>(D) * ext<T>(ph) * ext<T>(t) - ext<T>(C) * ext<T>(ph)) *
                     (ext<T>(E) * ext<T>(t));
        const double X2 =
            toDouble(fabs(ext<T>(K) * ext<T>(ph) * ext<T>(D) * ext<T>(t) - ext<T>(A) * ext<T>(D)) *
                     (ext<T>(B) * ext<T>(t)));
        N = toDouble(ext<T>(N) -
                     ((ext<T>(X2) + X1 + ext<T>(D) * ext<T>(A)) * ext<T>(K)) / ext<T>(t));
        point = RunPoint{static_cast<double>(m), N};
        const T size = T(step(m)) * ext<T>(K);
        ph = toDouble(ext<T>(ph) - size);
        D = toDouble(ext<T>(D) - size);
        E = toDouble(ext<T>(E) + T(kCoefficientStep));
        B = toDouble(ext<T>(B) + T(kCoefficientStep));
        ++m;
    }
    std::int64_t counter() const { return m; }
    double fraction() const {
        return std::max(share(static_cast<double>(m), span), share(N0 - N, N0));
    }
};

constexpr std::int64_t kLastStep = std::numeric_limits<std::int32_t>::max();
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Runs a block of steps again from its start with every operation checked: the fault that the
// block's flags reported throws at the operation that raised it, after the points before it
// have reached the series.
template <class Phase, class Step>
[[gnu::noinline]] Phase replay(Phase phase, Step step, PointBuffer& out, std::size_t steps) {
    std::size_t k = 0;
    try {
        for (; k < steps; ++k)
            phase.template advance<CheckedExtended>(out[k], step);
    } catch (...) {
        out.deliver(k);
        throw;
    }
    return phase;
}

// Runs a phase in blocks of steps. A block runs unchecked; the floating-point flags, sticky over
// the whole block, tell afterwards whether any of its operations faulted, and only then is the
// block replayed with checks. So a fault still ends the run at its own step, at the cost of one
// flag test per block rather than per step.
template <class Phase, class Step>
Phase runPhase(Phase phase, Step step, PointBuffer& out, int number, const ProgressHook& hook,
               std::int64_t& points) {
    for (;;) {
        const Phase start = phase;
        std::feclearexcept(kFaults);
        std::size_t steps = 0;
        bool more = true;
        while (steps < PointBuffer::kCapacity && (more = phase.test())) {
            phase.template advance<long double>(out[steps++], step);
            if (phase.counter() > kLastStep) [[unlikely]]
                break;
        }
        if (std::fetestexcept(kFaults)) [[unlikely]] {
            // Through a temporary, so that phase never has its address taken and its quantities
            // can stay in registers.
            const Phase replayed = replay(start, step, out, steps);
            phase = replayed;
        }
        out.deliver(steps);
        points += static_cast<std::int64_t>(steps);
        if (phase.counter() > kLastStep)
            throw StepLimitError(number);
        if (!more)
            return phase;
        if (hook && !hook(RunProgress{number, phase.counter() - 1, phase.fraction(), points}))
            throw RunCancelled();
    }
}

template <class Phase>
Phase runPhase(Phase phase, long double lnq, ResultSeries& series, TColor colour, int number,
               const ProgressHook& hook, std::int64_t& points) {
    PointBuffer out(series, colour);
    if (lnq == 0.0L)
        return runPhase(phase, UnitStep{}, out, number, hook, points);
    return runPhase(phase, PowerStep{lnq}, out, number, hook, points);
}

} // namespace

void ContaminationRun::run(const ProgressHook& hook) {
    auto read = [this](Field field) -> double { return strToInt(fields_.text(field)); };

    double C = read(Field::Edit2);
    double D = read(Field::Edit3);
    double ph = read(Field::Edit4);
    const double t = read(Field::Edit5);

    const double A = 2.0;
    const double B = 1.0;
    const double K = toDouble(kRate * t);
    const std::int32_t q = 1;
    const long double lnq = std::log(static_cast<long double>(q));
    ph = ph * 10;

    const double N = read(Field::Edit1);
    const double S = toDouble(kTwoThirds * N);
    const double W = toDouble(kOneThird * N);

    std::int64_t points = 0;

    runPhase(SolublePhase{S, D, C, kSolubleCoefficientStart, 1, t, K, D, S}, lnq, soluble_, clRed,
             1, hook, points);

    const SuspendedPhase suspended = runPhase(SuspendedPhase{W, ph, A, B, 1, t, K, ph, W}, lnq,
                                              suspended_, clGreen, 2, hook, points);

    // Phase 3 takes C, D and ph from the fields again; A keeps what phase 2 made of it.
    C = read(Field::Edit2);
    D = read(Field::Edit3);
    ph = read(Field::Edit4);
    const double span = K > 0 ? (std::min(D, ph) - 1) / K : 0.0;
    runPhase(TotalPhase{N, D, ph, 0.0, 0.0, 1, C, suspended.A, t, K, N, span}, lnq, total_, clBlue,
             3, hook, points);
}

} // namespace model
