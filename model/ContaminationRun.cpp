#include "ContaminationRun.h"

#include "ConversionError.h"
#include "PointBuffer.h"
#include "RunCancelled.h"
#include "RunPhases.h"
#include "SoftArithmetic.h"
#include "StepLimitError.h"
#include "StrToInt.h"
#include "X87Arithmetic.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace model {

namespace {

constexpr std::int64_t kLastStep = std::numeric_limits<std::int32_t>::max();

// Runs a block of steps again from its start with every operation checked: the fault that the
// block reported throws at the operation that raised it, after the points before it have reached
// the series.
template <class Arithmetic, class Phase>
[[gnu::noinline]] Phase replay(Phase phase, PointBuffer& out, std::size_t steps) {
    std::size_t k = 0;
    try {
        for (; k < steps; ++k)
            out.put(k, phase.template advance<Arithmetic, typename Arithmetic::Checked>());
    } catch (...) {
        out.deliver(k);
        throw;
    }
    return phase;
}

// A phase that ran to its end: its last quantities, and the points of the run so far.
template <class Phase> struct Ran {
    Phase phase;
    std::int64_t points;
};

// Runs a phase in blocks of steps. A block runs unchecked; the x87's flags, sticky over the whole
// block, tell afterwards whether any of its operations faulted, and only then is the block
// replayed with checks. So a fault still ends the run at its own step, at the cost of one flag
// test per block rather than per step. The soft type throws at the fault instead, which the
// replay of the block turns into the same ending. `points` is what the run delivered before the
// phase, for the progress it reports.
template <class Arithmetic, class Phase>
Ran<Phase> runPhase(Phase phase, ResultSeries& series, TColor colour, int number,
                    const ProgressHook& hook, std::int64_t points) {
    PointBuffer out(series, colour);
    for (;;) {
        const Phase start = phase;
        Arithmetic::clearFaults();
        std::size_t steps = 0;
        bool more = true;
        bool thrown = false;
        try {
            // The block's room only once it has a point: a phase that takes no step asks the
            // series for nothing.
            if ((more = phase.test())) {
                out.open();
                do {
                    // Counted before the step: a step that throws is the one the replay redoes.
                    const std::size_t k = steps++;
                    out.put(k, phase.template advance<Arithmetic, typename Arithmetic::Fast>());
                    if (phase.counter() > kLastStep) [[unlikely]]
                        break;
                } while (steps < PointBuffer::kCapacity && (more = phase.test()));
            }
        } catch (const ArithmeticError&) {
            thrown = true;
        }
        if (thrown || Arithmetic::faultRaised()) [[unlikely]] {
            // Through a temporary, so that phase never has its address taken and its quantities
            // can stay in registers.
            const Phase replayed = replay<Arithmetic>(start, out, steps);
            phase = replayed;
        }
        out.deliver(steps);
        points += static_cast<std::int64_t>(steps);
        if (phase.counter() > kLastStep)
            throw StepLimitError(number);
        if (!more)
            return {phase, points};
        if (hook && !hook(RunProgress{number, phase.counter() - 1, phase.fraction(), points}))
            throw RunCancelled();
    }
}

template <class Arithmetic>
void runIn(const FieldTexts& fields, ResultSeries& soluble, ResultSeries& suspended,
           ResultSeries& total, const ProgressHook& hook) {
    using T = typename Arithmetic::Fast;
    // A text that fails to convert names its field, so that the window can point the user to it.
    auto read = [&fields](Field field) -> double {
        try {
            return strToInt(fields.text(field));
        } catch (ConversionError& error) {
            error.setField(field);
            throw;
        }
    };

    double C = read(Field::Edit2);
    double D = read(Field::Edit3);
    double ph = read(Field::Edit4);
    const double t = read(Field::Edit5);

    const double A = 2.0;
    const double B = 1.0;
    const double K = toDouble(T(Arithmetic::kRate) * T(t));
    ph = ph * 10;

    const double N = read(Field::Edit1);
    const double S = toDouble(T(Arithmetic::kTwoThirds) * T(N));
    const double W = toDouble(T(Arithmetic::kOneThird) * T(N));

    const auto phase1 = runPhase<Arithmetic>(
        SolublePhase{S, D, C, ContaminationRun::kSolubleCoefficientStart, 1, t, K, D, S}, soluble,
        clRed, 1, hook, 0);

    const auto phase2 = runPhase<Arithmetic>(SuspendedPhase{W, ph, A, B, 1, t, K, ph, W}, suspended,
                                             clGreen, 2, hook, phase1.points);

    // Phase 3 takes C, D and ph from the fields again; A keeps what phase 2 made of it.
    C = read(Field::Edit2);
    D = read(Field::Edit3);
    ph = read(Field::Edit4);
    const double span = K > 0 ? (std::min(D, ph) - 1) / K : 0.0;
    runPhase<Arithmetic>(TotalPhase{N, D, ph, 0.0, 0.0, 1, C, phase2.phase.A, t, K, N, span}, total,
                         clBlue, 3, hook, phase2.points);
}

} // namespace

void ContaminationRun::run(const ProgressHook& hook, Arithmetic arithmetic) {
    switch (arithmetic) {
    case Arithmetic::X87Extended:
#if CONTAMINATION_HAS_X87_EXTENDED
        return runIn<X87Arithmetic>(fields_, soluble_, suspended_, total_, hook);
#else
        throw std::invalid_argument("this machine has no x87 extended arithmetic");
#endif
    case Arithmetic::SoftExtended:
        return runIn<SoftArithmetic>(fields_, soluble_, suspended_, total_, hook);
    }
}

} // namespace model
