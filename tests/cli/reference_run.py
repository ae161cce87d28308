"""An independent reference of the contamination run in exact rational arithmetic.

Every operation is computed exactly with Fraction and then rounded to the x87 extended format
(64-bit significand, round to nearest even, exponents of the x87 range, denormals included), and
every assignment rounds that result once more to an IEEE double. It shares no code with the
program: it is written from the recurrence itself, so that agreement to the last bit says that the
program's floating-point evaluation is the one the formulas prescribe.
"""

from fractions import Fraction

INVALID = "Invalid floating point operation"
DIVISION_BY_ZERO = "Floating point division by zero"
OVERFLOW = "Floating point overflow"


class Fault(Exception):
    """An arithmetic fault; str() is the message the program reports."""


def _floor_log2(a):
    """floor(log2(a)) for a positive Fraction."""
    n, d = a.numerator, a.denominator
    e = n.bit_length() - d.bit_length()
    # 2^e <= a holds, or a lies just below it, in which case the exponent is one less.
    if (n << -e if e < 0 else n) < (d << e if e > 0 else d):
        e -= 1
    return e


def _round(x, precision, min_exponent, max_exponent):
    if x == 0:
        return Fraction(0)
    a = abs(x)
    # Below the smallest normal exponent the quantum stays fixed: gradual underflow.
    quantum = max(_floor_log2(a), min_exponent) - (precision - 1)
    scaled = a / Fraction(2) ** quantum
    r = round(scaled)  # Fraction rounds a half to even
    result = r * Fraction(2) ** quantum
    if result >= Fraction(2) ** (max_exponent + 1):
        raise Fault(OVERFLOW)
    return result if x > 0 else -result


def ext(x):
    """Rounds an exact value to the x87 extended format."""
    return _round(x, 64, -16382, 16383)


def dbl(x):
    """Rounds an exact value to an IEEE double, as an assignment does."""
    return _round(x, 53, -1022, 1023)


def add(a, b):
    return ext(a + b)


def sub(a, b):
    return ext(a - b)


def mul(a, b):
    return ext(a * b)


def div(a, b):
    if b == 0:
        raise Fault(INVALID if a == 0 else DIVISION_BY_ZERO)
    return ext(a / b)


RATE = ext(Fraction(1, 10000))
TWO_THIRDS = ext(Fraction(2, 3))
ONE_THIRD = ext(Fraction(1, 3))
COEFFICIENT_STEP = ext(Fraction(1, 100))
SOLUBLE_COEFFICIENT_START = Fraction(0)
STEP_BASE = 1


def step_size(n):
    # q^n = e^(n ln q); the step base is 1, for which that is exactly 1 at every n.
    return ext(Fraction(STEP_BASE) ** n)


def run(n_text, c_text, d_text, ph_text, t_text):
    """Yields (phase, step, load) for every point in the order the run adds them, the load a
    Fraction equal to a double; raises Fault where the run ends with an arithmetic error."""
    C, D, ph, t = (Fraction(int(v)) for v in (c_text, d_text, ph_text, t_text))
    A = Fraction(2)
    B = Fraction(1)
    K = dbl(mul(RATE, t))
    ph = dbl(ph * 10)
    N = Fraction(int(n_text))
    S = dbl(mul(TWO_THIRDS, N))
    W = dbl(mul(ONE_THIRD, N))
    E = SOLUBLE_COEFFICIENT_START

    i = 1
    while D > 1 and S > 0:
        S = dbl(sub(S, mul(mul(add(mul(abs(sub(D, C)), E), div(i, D)), t), K)))
        yield "soluble", i, S
        D = dbl(sub(D, step_size(i)))
        C = dbl(add(C, step_size(i)))
        E = dbl(add(E, COEFFICIENT_STEP))
        i += 1

    j = 1
    while ph > 1 and W > 0:
        W = dbl(sub(W, mul(mul(add(mul(abs(sub(ph, A)), B), div(j, ph)), K), t)))
        yield "suspended", j, W
        ph = dbl(sub(ph, step_size(j)))
        A = dbl(add(A, step_size(j)))
        B = dbl(sub(B, COEFFICIENT_STEP))
        j += 1

    m = 1
    C, D, ph = (Fraction(int(v)) for v in (c_text, d_text, ph_text))
    E = Fraction(0)
    B = Fraction(0)
    while D > 1 and ph > 1 and N > 0:
        X1 = mul(abs(sub(mul(mul(D, ph), t), mul(C, ph))), mul(E, t))
        X2 = dbl(mul(abs(sub(mul(mul(mul(K, ph), D), t), mul(A, D))), mul(B, t)))
        N = dbl(sub(N, div(mul(add(add(X2, X1), mul(D, A)), K), t)))
        yield "total", m, N
        size = mul(step_size(m), K)
        ph = dbl(sub(ph, size))
        D = dbl(sub(D, size))
        E = dbl(add(E, COEFFICIENT_STEP))
        B = dbl(add(B, COEFFICIENT_STEP))
        m += 1
