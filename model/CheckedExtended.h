// An extended-precision value whose every operation throws ArithmeticError on an invalid
// operation, a division by zero or an overflow. Slow: used only to name a fault once found.
#pragma once

#include "ArithmeticError.h"

#include <cfenv>
#include <cstdint>

namespace model {

class CheckedExtended {
public:
    CheckedExtended(long double value) : value_(value) {}
    CheckedExtended(double value) : value_(value) {}
    CheckedExtended(std::int32_t value) : value_(value) {}
    explicit CheckedExtended(std::int64_t value) : value_(static_cast<long double>(value)) {}

    long double value() const noexcept { return value_; }

    // Rounds to double, which overflows when the extended value is beyond double's range.
    double toDouble() const {
        volatile long double in = value_;
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile double out = static_cast<double>(in);
        raiseOnFault();
        return out;
    }

    friend CheckedExtended operator+(CheckedExtended a, CheckedExtended b) {
        return apply(a, b, '+');
    }
    friend CheckedExtended operator-(CheckedExtended a, CheckedExtended b) {
        return apply(a, b, '-');
    }
    friend CheckedExtended operator*(CheckedExtended a, CheckedExtended b) {
        return apply(a, b, '*');
    }
    friend CheckedExtended operator/(CheckedExtended a, CheckedExtended b) {
        return apply(a, b, '/');
    }
    friend CheckedExtended fabs(CheckedExtended a) { return a.value_ < 0 ? -a.value_ : a.value_; }

private:
    // The operands pass through volatile objects so that the operation cannot be moved to either
    // side of the flag calls.
    static CheckedExtended apply(CheckedExtended a, CheckedExtended b, char op) {
        volatile long double x = a.value_;
        volatile long double y = b.value_;
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile long double r = 0;
        switch (op) {
        case '+':
            r = x + y;
            break;
        case '-':
            r = x - y;
            break;
        case '*':
            r = x * y;
            break;
        default:
            r = x / y;
            break;
        }
        raiseOnFault();
        return static_cast<long double>(r);
    }

    static void raiseOnFault() {
        const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        std::feclearexcept(FE_ALL_EXCEPT);
        if (raised & FE_INVALID)
            throw ArithmeticError(ArithmeticError::Kind::InvalidOperation);
        if (raised & FE_DIVBYZERO)
            throw ArithmeticError(ArithmeticError::Kind::DivisionByZero);
        if (raised & FE_OVERFLOW)
            throw ArithmeticError(ArithmeticError::Kind::Overflow);
    }

    long double value_;
};

} // namespace model
