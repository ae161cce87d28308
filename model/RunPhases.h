// The three phases of a run: their working quantities, their loop tests and one step of each,
// written once over the number type T of an arithmetic (X87Arithmetic, SoftArithmetic). Operands
// are taken left to right as the formulas read, so every number type evaluates the same
// operations in the same order; each result is rounded to double once, when it is assigned.
#pragma once

#include "ResultSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace model {

template <class T> double toDouble(const T& v) {
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(v);
    else
        return v.toDouble();
}

inline double share(double done, double whole) {
    return whole > 0 ? std::clamp(done / whole, 0.0, 1.0) : 0.0;
}

// The working quantities of a phase and one step of it, which returns the step's point. The
// counter is kept wider than the 32 bits it may use so that the step which would carry it past
// them can be told, not wrapped.
//
// Every step size is q^n = e^(n ln q) for the step base q = 1: ln 1 = 0 and e^0 = 1, so it is
// exactly 1 at every step, and phases 1 and 2 move by 1 and phase 3 by 1·K = K.
struct SolublePhase {
    double S, D, C, E;
    std::int64_t i;
    double t, K, D0, S0;

    bool test() const { return D > 1 && S > 0; }
    template <class Arithmetic, class T> RunPoint advance() {
        using std::fabs;
        const T s = S, d = D, c = C, e = E, n = T(i), tt = t, k = K, one = 1.0;
        S = toDouble(s - ((fabs(d - c) * e + n / d) * tt) * k);
        const RunPoint point{static_cast<double>(i), S};
        D = toDouble(d - one);
        C = toDouble(c + one);
        E = toDouble(e + T(Arithmetic::kCoefficientStep));
        ++i;
        return point;
    }
    std::int64_t counter() const { return i; }
    double fraction() const { return std::max(share(D0 - D, D0 - 1), share(S0 - S, S0)); }
};

struct SuspendedPhase {
    double W, ph, A, B;
    std::int64_t j;
    double t, K, ph0, W0;

    bool test() const { return ph > 1 && W > 0; }
    template <class Arithmetic, class T> RunPoint advance() {
        using std::fabs;
        // p is ph.
        const T w = W, p = ph, a = A, b = B, n = T(j), k = K, tt = t, one = 1.0;
        W = toDouble(w - ((fabs(p - a) * b + n / p) * k) * tt);
        const RunPoint point{static_cast<double>(j), W};
        ph = toDouble(p - one);
        A = toDouble(a + one);
        B = toDouble(b - T(Arithmetic::kCoefficientStep));
        ++j;
        return point;
    }
    std::int64_t counter() const { return j; }
    double fraction() const { return std::max(share(ph0 - ph, ph0 - 1), share(W0 - W, W0)); }
};

struct TotalPhase {
    double N, D, ph, E, B;
    std::int64_t m;
    double C, A, t, K, N0, span;

    bool test() const { return D > 1 && ph > 1 && N > 0; }
    template <class Arithmetic, class T> RunPoint advance() {
        using std::fabs;
        // p is ph.
        const T n = N, d = D, p = ph, e = E, b = B, c = C, a = A, tt = t, k = K;
        // X1 stays at extended precision; X2 is rounded to double like any assigned quantity.
        const T X1 = fabs(d * p * tt - c * p) * (e * tt);
        const double X2 = toDouble(fabs(k * p * d * tt - a * d) * (b * tt));
        N = toDouble(n - ((T(X2) + X1 + d * a) * k) / tt);
        const RunPoint point{static_cast<double>(m), N};
        ph = toDouble(p - k);
        D = toDouble(d - k);
        E = toDouble(e + T(Arithmetic::kCoefficientStep));
        B = toDouble(b + T(Arithmetic::kCoefficientStep));
        ++m;
        return point;
    }
    std::int64_t counter() const { return m; }
    double fraction() const {
        return std::max(share(static_cast<double>(m), span), share(N0 - N, N0));
    }
};

} // namespace model
