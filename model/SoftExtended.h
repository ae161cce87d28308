// The x87 extended format computed in software, for machines without an x87: a 64-bit
// significand, the x87 exponent range with its subnormals, round to nearest even. Finite values
// only; where the x87 would raise invalid, division by zero or overflow, it throws ArithmeticError.
#pragma once

#include "ArithmeticError.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>

namespace model {

class SoftExtended {
public:
    // A normal value's leading bit has a weight from 2^kMinExponent to 2^kMaxExponent; below that
    // the quantum stays 2^(kMinExponent - 63), the x87's gradual underflow.
    static constexpr int kMinExponent = -16382;
    static constexpr int kMaxExponent = 16383;

    constexpr SoftExtended() = default; // +0

    // Exact, as loading a double onto the x87 is. The double must be finite.
    SoftExtended(double v) {
        assert(std::isfinite(v));
        const auto bits = std::bit_cast<std::uint64_t>(v);
        negative_ = bits >> 63;
        const int field = static_cast<int>(bits >> 52) & 0x7ff;
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (field == 0) {
            // Zero or a double subnormal, which is a normal extended value.
            if (fraction != 0) {
                const int shift = std::countl_zero(fraction);
                significand_ = fraction << shift;
                exponent_ = (63 - shift) - 1074;
            }
            return;
        }
        significand_ = (fraction | std::uint64_t{1} << 52) << 11;
        exponent_ = field - 1023;
    }

    // Exact, as loading a 64-bit integer onto the x87 is.
    explicit SoftExtended(std::int64_t v) {
        if (v == 0)
            return;
        negative_ = v < 0;
        const std::uint64_t magnitude =
            negative_ ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
        const int shift = std::countl_zero(magnitude);
        significand_ = magnitude << shift;
        exponent_ = 63 - shift;
    }

    // The value (-1)^negative · significand · 2^(exponent - 63); the significand's top bit must be
    // set, and the value must be one of the format's (exponent within range, and below the normal
    // range no bit under the subnormal quantum).
    static constexpr SoftExtended fromParts(bool negative, std::uint64_t significand,
                                            int exponent) {
        SoftExtended r;
        r.negative_ = negative;
        r.significand_ = significand;
        r.exponent_ = significand == 0 ? 0 : exponent;
        return r;
    }

    constexpr bool negative() const noexcept { return negative_; }
    constexpr std::uint64_t significand() const noexcept { return significand_; } // 0 for zero
    constexpr int exponent() const noexcept { return exponent_; }

    // Rounds to double once, as storing an x87 value to a double does; throws on overflow.
    [[gnu::always_inline]] double toDouble() const {
        if (significand_ == 0)
            return negative_ ? -0.0 : 0.0;
        const Rounded r = round<53, -1022, 1023>(exponent_, U128(significand_) << 64);
        std::uint64_t bits = std::uint64_t{negative_} << 63;
        if (r.significand == 0)
            return std::bit_cast<double>(bits);
        if (r.exponent >= -1022)
            bits |= std::uint64_t(r.exponent + 1023) << 52 |
                    (r.significand >> 11 & ((std::uint64_t{1} << 52) - 1));
        else
            bits |= r.significand >> (-1011 - r.exponent); // a subnormal: the quantum 2^-1074
        return std::bit_cast<double>(bits);
    }

    [[gnu::always_inline]] friend SoftExtended operator+(SoftExtended a, SoftExtended b) {
        return sum(a, b);
    }
    [[gnu::always_inline]] friend SoftExtended operator-(SoftExtended a, SoftExtended b) {
        b.negative_ = !b.negative_;
        return sum(a, b);
    }

    [[gnu::always_inline]] friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
        const bool negative = a.negative_ != b.negative_;
        if (a.significand_ == 0 || b.significand_ == 0)
            return zero(negative);
        // Exact: at most 128 bits.
        U128 p = U128(a.significand_) * b.significand_;
        int exponent = a.exponent_ + b.exponent_ + 1; // the weight of bit 127
        if (!(p >> 127)) {
            p <<= 1;
            --exponent;
        }
        return pack(negative, round<64, kMinExponent, kMaxExponent>(exponent, p));
    }

    [[gnu::always_inline]] friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
        if (b.significand_ == 0)
            throw ArithmeticError(a.significand_ == 0 ? ArithmeticError::Kind::InvalidOperation
                                                      : ArithmeticError::Kind::DivisionByZero);
        const bool negative = a.negative_ != b.negative_;
        if (a.significand_ == 0)
            return zero(negative);
        // Halving a dividend that is not below the divisor keeps the quotient to 64 bits; the
        // remainder gives the next bit and whether anything is left below it.
        const bool halve = a.significand_ >= b.significand_;
        const std::uint64_t d = b.significand_;
        const std::uint64_t high = halve ? a.significand_ >> 1 : a.significand_;
        const std::uint64_t low = halve ? a.significand_ << 63 : 0;
        std::uint64_t quotient, remainder;
        divide(high, low, d, quotient, remainder);
        const bool next = remainder >= d - remainder; // twice the remainder reaches the divisor
        const bool rest = next ? remainder != d - remainder : remainder != 0;
        const U128 q = U128(quotient) << 64 | U128(next) << 63 | U128(rest);
        const int exponent = a.exponent_ - b.exponent_ - (halve ? 0 : 1);
        return pack(negative, round<64, kMinExponent, kMaxExponent>(exponent, q));
    }

    friend SoftExtended fabs(SoftExtended a) {
        a.negative_ = false;
        return a;
    }

private:
    __extension__ typedef unsigned __int128 U128;

    struct Rounded {
        std::uint64_t significand; // top bit set, or 0 when the result rounds to zero
        int exponent;
    };

    static constexpr SoftExtended zero(bool negative) {
        SoftExtended r;
        r.negative_ = negative;
        return r;
    }

    static SoftExtended pack(bool negative, Rounded r) {
        return fromParts(negative, r.significand, r.exponent);
    }

    static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

    // (high·2^64 + low) / d for high < d, so that the quotient fits 64 bits: one instruction on
    // x86-64, where the compiler's general 128-bit division would be a library call.
    static void divide(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                       std::uint64_t& quotient, std::uint64_t& remainder) {
#if defined(__x86_64__)
        __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(d));
#else
        const U128 n = U128(high) << 64 | low;
        quotient = static_cast<std::uint64_t>(n / d);
        remainder = static_cast<std::uint64_t>(n - U128(quotient) * d);
#endif
    }

    static int bitWidth(U128 v) {
        const auto high = static_cast<std::uint64_t>(v >> 64);
        return high ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v));
    }

    // Rounds sig · 2^(exponent - 127), sig's bit 127 set and any nonzero bits below it already
    // folded into its lowest bit, to Precision bits, ties to even; throws when the result is
    // beyond MaxExponent.
    template <int Precision, int MinExponent, int MaxExponent>
    [[gnu::always_inline]] static Rounded round(int exponent, U128 sig) {
        static_assert(Precision > 1 && Precision <= 64);
        if (exponent < MinExponent) [[unlikely]]
            return roundBelowNormal<Precision, MinExponent>(exponent, sig);
        const auto high = static_cast<std::uint64_t>(sig >> 64);
        const auto low = static_cast<std::uint64_t>(sig);
        std::uint64_t kept = high >> (64 - Precision);
        // Whether to round up is as good as random: bitwise, so that it costs no branch.
        bool up;
        if constexpr (Precision == 64) {
            up = (low > kTop) | ((low == kTop) & (kept & 1));
        } else {
            constexpr std::uint64_t half = std::uint64_t{1} << (63 - Precision);
            const std::uint64_t rest = high & ((half << 1) - 1);
            up = (rest > half) | ((rest == half) & ((low != 0) | (kept & 1)));
        }
        kept += up;
        if (kept == 0 || kept >> (Precision - 1) > 1) [[unlikely]] {
            // Carried into a new leading bit: the significand is a power of two.
            kept = std::uint64_t{1} << (Precision - 1);
            ++exponent;
        }
        if (exponent > MaxExponent) [[unlikely]]
            throw ArithmeticError(ArithmeticError::Kind::Overflow);
        return {kept << (64 - Precision), exponent};
    }

    // Below MinExponent the quantum stays that of the smallest normal, so fewer bits are kept.
    template <int Precision, int MinExponent>
    [[gnu::noinline]] static Rounded roundBelowNormal(int exponent, U128 sig) {
        const int keep = Precision - (MinExponent - exponent);
        if (keep < 0)
            return {0, 0}; // below half the smallest subnormal
        const int drop = 128 - keep;
        U128 kept = drop == 128 ? 0 : sig >> drop;
        const U128 half = U128(1) << (drop - 1);
        const U128 rest = sig & ((half << 1) - 1);
        if (rest > half || (rest == half && (kept & 1)))
            ++kept;
        if (kept == 0)
            return {0, 0};
        // kept · 2^(exponent - keep + 1), which rounding up may have carried one bit wider,
        // up to the smallest normal.
        const int width = bitWidth(kept);
        return {static_cast<std::uint64_t>(kept) << (64 - width), exponent - keep + width};
    }

    [[gnu::always_inline]] static SoftExtended sum(SoftExtended a, SoftExtended b) {
        if (b.significand_ == 0)
            return a.significand_ != 0 ? a : zero(a.negative_ && b.negative_);
        if (a.significand_ == 0)
            return b;
        if (a.exponent_ < b.exponent_ ||
            (a.exponent_ == b.exponent_ && a.significand_ < b.significand_))
            std::swap(a, b);
        // a at bits 126..63 leaves a bit for the carry; b is aligned below it, and what it loses
        // past bit 0 is folded into bit 0, far below where the sum is rounded.
        const U128 x = U128(a.significand_) << 63;
        U128 y = U128(b.significand_) << 63;
        const int shift = a.exponent_ - b.exponent_;
        if (shift < 64) [[likely]]
            y >>= shift; // loses no bit
        else
            y = shift >= 127 ? 1 : y >> shift | U128((y << (128 - shift)) != 0);
        U128 s;
        int lead; // the zero bits above the result's leading one
        if (a.negative_ == b.negative_) {
            s = x + y; // the leading one at bit 127 or 126
            lead = static_cast<int>(!(s >> 127));
        } else {
            s = x - y;
            if (s == 0)
                return zero(false); // exact cancellation gives +0 when rounding to nearest
            lead = 128 - bitWidth(s);
        }
        return pack(a.negative_,
                    round<64, kMinExponent, kMaxExponent>(a.exponent_ + 1 - lead, s << lead));
    }

    std::uint64_t significand_ = 0;
    std::int32_t exponent_ = 0;
    bool negative_ = false;
};

} // namespace model
