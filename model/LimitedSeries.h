// A result series in front of another that counts the points passed on and passes on at most
// `limit`: the point past it throws LimitReached after those up to it have been stored.
#pragma once

#include "ResultSeries.h"

#include <cstdint>
#include <limits>

namespace model {

class LimitedSeries : public ResultSeries {
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    struct LimitReached {};

    LimitedSeries(ResultSeries& inner, std::uint64_t limit) : inner_(inner), limit_(limit) {}

    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override;
    void addPoints(std::span<const RunPoint> points, TColor colour) override;
    // The inner series' room; of the points written there, those past the limit are not taken.
    PointRoom room(std::size_t count) override { return inner_.room(count); }
    void addWritten(std::size_t count, TColor colour) override;

    // Points the inner series has stored through this one, also when it threw.
    std::uint64_t count() const noexcept { return count_; }
    // Whether this series has thrown LimitReached.
    bool reached() const noexcept { return reached_; }

private:
    // Gives the inner series the first of `count` points that are within the limit, through
    // give(n), and counts them; throws LimitReached after them if they are not all.
    template <class Give> void pass(std::size_t count, const Give& give);

    ResultSeries& inner_;
    std::uint64_t limit_;
    std::uint64_t count_ = 0;
    bool reached_ = false;
};

} // namespace model
