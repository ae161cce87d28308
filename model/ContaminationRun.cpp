#include "ContaminationRun.h"

#include "CheckedExtended.h"
#include "PointBuffer.h"
#include "RunCancelled.h"
#include "StepLimitError.h"
#include "StrToInt.h"

#include <algorithm>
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

// Each update formula is written once over a number type T: long double for the fast path, and
// CheckedExtended to find the operation that faulted. Operands are taken left to right as the
// formula reads, so both evaluate the same operations in the same order.
using std::fabs;

template <class T>
T solubleLoad(double S, double D, double C, double E, std::int32_t i, double t, double K) {
    return T(S) - ((fabs(T(D) - T(C)) * T(E) + T(i) / T(D)) * T(t)) * T(K);
}

template <class T>
T suspendedLoad(double W, double ph, double A, double B, std::int32_t j, double K, double t) {
    return T(W) - ((fabs(T(ph) - T(A)) * T(B) + T(j) / T(ph)) * T(K)) * T(t);
}

template <class T> T totalX1(double D, double ph, double t, double C, double E) {
    return fabs(T(D) * T(ph) * T(t) - T(C) * T(ph)) * (T(E) * T(t));
}

template <class T> T totalX2(double K, double ph, double D, double t, double A, double B) {
    return fabs(T(K) * T(ph) * T(D) * T(t) - T(A) * T(D)) * (T(B) * T(t));
}

template <class T> T totalLoad(double N, double X2, T X1, double D, double A, double K, double t) {
    return T(N) - ((T(X2) + X1 + T(D) * T(A)) * T(K)) / T(t);
}

double toDouble(long double v) {
    return static_cast<double>(v);
}
double toDouble(CheckedExtended v) {
    return v.toDouble();
}

// A faulting operation leaves NaN or an infinity that no later operation of these formulas can
// turn finite again (every divisor is a finite variable), so a finite result proves the formula
// ran clean. Only then is the checked evaluation needed, to raise the fault it met.
template <class Fast, class Checked> double evaluate(Fast fast, Checked checked) {
    const double result = fast();
    if (std::isfinite(result)) [[likely]]
        return result;
    return checked();
}

// q^n = e^(n ln q). With the step base 1, ln q is zero and the power is exactly 1 for every n.
long double stepSize(long double lnq, std::int32_t n) {
    return lnq == 0.0L ? 1.0L : std::exp(static_cast<long double>(n) * lnq);
}

void nextStep(std::int32_t& counter, int phase) {
    if (counter == std::numeric_limits<std::int32_t>::max())
        throw StepLimitError(phase);
    ++counter;
}

double share(double done, double whole) {
    return whole > 0 ? std::clamp(done / whole, 0.0, 1.0) : 0.0;
}

// Buffers a phase's points and reports progress each time a block goes to the series.
class PhaseOutput {
public:
    PhaseOutput(ResultSeries& series, TColor colour, int phase, const ProgressHook& hook,
                std::int64_t& points)
        : buffer_(series, colour), phase_(phase), hook_(hook), points_(points) {}

    template <class Fraction> void add(std::int32_t step, double load, Fraction fraction) {
        ++points_;
        if (!buffer_.add(step, load)) [[likely]]
            return;
        buffer_.flush();
        if (hook_ && !hook_(RunProgress{phase_, step, fraction(), points_}))
            throw RunCancelled();
    }

    void flush() { buffer_.flush(); }

private:
    PointBuffer buffer_;
    int phase_;
    const ProgressHook& hook_;
    std::int64_t& points_;
};

// Runs a phase body so that its buffered points reach the series however the phase ends.
template <class Body> void runPhase(PhaseOutput& out, Body body) {
    try {
        body();
    } catch (...) {
        out.flush();
        throw;
    }
    out.flush();
}

} // namespace

void ContaminationRun::run(const ProgressHook& hook) {
    auto read = [this](Field field) -> double { return strToInt(fields_.text(field)); };

    double C = read(Field::Edit2);
    double D = read(Field::Edit3);
    double ph = read(Field::Edit4);
    const double t = read(Field::Edit5);

    double A = 2.0;
    double B = 1.0;
    const double K = toDouble(kRate * t);
    const std::int32_t q = 1;
    const long double lnq = std::log(static_cast<long double>(q));
    ph = ph * 10;

    double N = read(Field::Edit1);
    double S = toDouble(kTwoThirds * N);
    double W = toDouble(kOneThird * N);
    double E = kSolubleCoefficientStart;

    std::int64_t points = 0;

    // Phase 1: soluble substances.
    {
        PhaseOutput out(soluble_, clRed, 1, hook, points);
        const double D0 = D;
        const double S0 = S;
        runPhase(out, [&] {
            std::int32_t i = 1;
            while (D > 1 && S > 0) {
                S = evaluate(
                    [&] { return toDouble(solubleLoad<long double>(S, D, C, E, i, t, K)); },
                    [&] { return toDouble(solubleLoad<CheckedExtended>(S, D, C, E, i, t, K)); });
                out.add(i, S, [&] { return std::max(share(D0 - D, D0 - 1), share(S0 - S, S0)); });
                const long double step = stepSize(lnq, i);
                D = toDouble(D - step);
                C = toDouble(C + step);
                E = toDouble(E + kCoefficientStep);
                nextStep(i, 1);
            }
        });
    }

    // Phase 2: suspended particles.
    {
        PhaseOutput out(suspended_, clGreen, 2, hook, points);
        const double ph0 = ph;
        const double W0 = W;
        runPhase(out, [&] {
            std::int32_t j = 1;
            while (ph > 1 && W > 0) {
                W = evaluate(
                    [&] { return toDouble(suspendedLoad<long double>(W, ph, A, B, j, K, t)); },
                    [&] { return toDouble(suspendedLoad<CheckedExtended>(W, ph, A, B, j, K, t)); });
                out.add(j, W,
                        [&] { return std::max(share(ph0 - ph, ph0 - 1), share(W0 - W, W0)); });
                const long double step = stepSize(lnq, j);
                ph = toDouble(ph - step);
                A = toDouble(A + step);
                B = toDouble(B - kCoefficientStep);
                nextStep(j, 2);
            }
        });
    }

    // Phase 3: the total load, from the parameters as the fields give them again.
    C = read(Field::Edit2);
    D = read(Field::Edit3);
    ph = read(Field::Edit4);
    E = 0.0;
    B = 0.0;
    {
        PhaseOutput out(total_, clBlue, 3, hook, points);
        const double N0 = N;
        const double span = K > 0 ? (std::min(D, ph) - 1) / K : 0.0;
        runPhase(out, [&] {
            std::int32_t m = 1;
            while (D > 1 && ph > 1 && N > 0) {
                N = evaluate(
                    [&] {
                        const long double X1 = totalX1<long double>(D, ph, t, C, E);
                        const double X2 = toDouble(totalX2<long double>(K, ph, D, t, A, B));
                        return toDouble(totalLoad<long double>(N, X2, X1, D, A, K, t));
                    },
                    [&] {
                        const CheckedExtended X1 = totalX1<CheckedExtended>(D, ph, t, C, E);
                        const double X2 = toDouble(totalX2<CheckedExtended>(K, ph, D, t, A, B));
                        return toDouble(totalLoad<CheckedExtended>(N, X2, X1, D, A, K, t));
                    });
                out.add(m, N, [&] { return std::max(share(m, span), share(N0 - N, N0)); });
                const long double step = stepSize(lnq, m) * K;
                ph = toDouble(ph - step);
                D = toDouble(D - step);
                E = toDouble(E + kCoefficientStep);
                B = toDouble(B + kCoefficientStep);
                nextStep(m, 3);
            }
        });
    }
}

} // namespace model
