// A floating-point fault met by a run's formula: invalid operation, division by zero or overflow.
#pragma once

#include "RunError.h"

namespace model {

class ArithmeticError : public RunError {
public:
    enum class Kind { InvalidOperation, DivisionByZero, Overflow };

    explicit ArithmeticError(Kind kind) : RunError(messageFor(kind)), kind_(kind) {}

    Kind kind() const noexcept { return kind_; }

    static const char* messageFor(Kind kind) noexcept {
        switch (kind) {
        case Kind::InvalidOperation:
            return "Invalid floating point operation";
        case Kind::DivisionByZero:
            return "Floating point division by zero";
        case Kind::Overflow:
            return "Floating point overflow";
        }
        return "Floating point error";
    }

private:
    Kind kind_;
};

} // namespace model
