// Fuzzes a chart series' point list: single adds, a run's blocks (handed over or written into the
// series' room), second runs interleaving with the first, unsorted blocks, clearing and reads in
// between, against a plain vector that inserts each point by the add-point rule read literally.
// Order, y, colour, labels, the returned positions, the y range and the point budget must agree.
#include "SeriesData.h"
#include "SeriesFullError.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Point {
    double x;
    double y;
    std::string label;
    TColor colour;
};

// The list as the rule states it: append when the list is empty or x is not less than the last
// x; otherwise scan back from the end for the nearest x not greater than x and insert after it,
// or at the front when there is none. The budget refuses a point once the list is full.
class Model {
public:
    explicit Model(std::size_t budget) : budget_(budget) {}

    bool full() const { return points_.size() >= budget_; }

    std::size_t add(double x, double y, const std::string& label, TColor colour) {
        std::size_t position = points_.size();
        if (!points_.empty() && x < points_.back().x) {
            position = 0;
            for (std::size_t k = points_.size(); k-- > 0;) {
                if (points_[k].x <= x) {
                    position = k + 1;
                    break;
                }
            }
        }
        points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(position),
                       Point{x, y, label, colour});
        return position;
    }

    void clear() { points_.clear(); }

    const std::vector<Point>& points() const { return points_; }
    std::size_t budget() const { return budget_; }

private:
    std::size_t budget_;
    std::vector<Point> points_;
};

[[noreturn]] void fail(const char* what, std::size_t index = 0) {
    std::fprintf(stderr, "series order: %s (at %zu)\n", what, index);
    std::abort();
}

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void compare(const chart::SeriesData& data, const Model& model) {
    const std::vector<Point>& want = model.points();
    if (data.size() != want.size())
        fail("sizes differ");
    for (std::size_t k = 0; k < want.size(); ++k) {
        if (!same(data.x(k), want[k].x))
            fail("x differs", k);
        if (!same(data.y(k), want[k].y))
            fail("y differs", k);
        if (data.colour(k) != want[k].colour)
            fail("colour differs", k);
        if (data.label(k) != want[k].label)
            fail("label differs", k);
    }
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    double lowestPositive = lower;
    for (const Point& p : want) {
        if (std::isfinite(p.y)) {
            lower = std::min(lower, p.y);
            upper = std::max(upper, p.y);
            if (p.y > 0)
                lowestPositive = std::min(lowestPositive, p.y);
        }
    }
    const auto range = data.yRange();
    if (range.has_value() != (lower <= upper) ||
        (range && (range->lower != lower || range->upper != upper)))
        fail("y range differs");
    const auto positive = data.positiveYRange();
    if (positive.has_value() != (lowestPositive <= upper) ||
        (positive && (positive->lower != lowestPositive || positive->upper != upper)))
        fail("range of the loads above zero differs");
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : in_(data, size) {}

    bool more() { return in_.remaining_bytes() > 0; }
    template <class T> T between(T low, T high) { return in_.ConsumeIntegralInRange<T>(low, high); }
    TColor colour() { return in_.ConsumeIntegral<TColor>() & 0xFFFFFF; }
    std::string label() { return in_.ConsumeBool() ? in_.ConsumeRandomLengthString(12) : ""; }

    // Mostly a few small step numbers, so that equal x values meet; sometimes any value at all.
    double x(bool nanAllowed) {
        switch (between(0, 9)) {
        case 0:
            return anyDouble(nanAllowed);
        case 1:
            return -0.0;
        default:
            return between(-2, 12);
        }
    }

    double y() { return in_.ConsumeBool() ? anyDouble(true) : between(-1000, 1000) / 8.0; }

private:
    double anyDouble(bool nanAllowed) {
        const double v = std::bit_cast<double>(in_.ConsumeIntegral<std::uint64_t>());
        return std::isnan(v) && !nanAllowed ? std::numeric_limits<double>::infinity() : v;
    }

    FuzzedDataProvider in_;
};

void expectFull(const SeriesFullError& e, const Model& model, std::size_t stored) {
    const std::string text = "A chart holds at most " + std::to_string(model.budget()) +
                             " points per series; the run stopped there";
    if (e.what() != text)
        fail("unexpected message of a full series");
    if (e.stored() != stored)
        fail("a full series miscounts the points it kept");
}

// Adds the block through the batch call, or written into the room the series gives as a run
// writes it, and point by point to the model; the batch keeps what fits and then reports the
// series full, and room is given exactly for a block that fits.
void addBlock(chart::SeriesData& data, Model& model, const std::vector<model::RunPoint>& block,
              TColor colour, bool written) {
    const std::uint64_t revision = data.revision();
    bool fits = true;
    std::size_t added = 0;
    for (const model::RunPoint& p : block) {
        if (model.full()) {
            fits = false;
            break;
        }
        model.add(p.x, p.y, "", colour);
        ++added;
    }
    const model::PointRoom room = written ? data.room(block.size()) : model::PointRoom{};
    if (written && !block.empty() && (room.capacity == block.size()) != fits)
        fail(fits ? "no room for a block that fits" : "room for a block beyond the budget");
    try {
        if (room.capacity > 0) {
            for (std::size_t k = 0; k < block.size(); ++k) {
                room.x[k] = block[k].x;
                room.y[k] = block[k].y;
            }
            data.addWritten(block.size(), colour);
        } else {
            data.add(block, colour);
        }
        if (!fits)
            fail("a block beyond the budget was taken whole");
    } catch (const SeriesFullError& e) {
        if (fits)
            fail("a block within the budget was refused");
        expectFull(e, model, added);
    }
    if ((data.revision() != revision) != (added > 0))
        fail("revision does not follow the change");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Input in(bytes, size);
    Model model(in.between<std::size_t>(0, 48));
    chart::SeriesData data(model.budget());

    int operations = 0;
    while (in.more() && ++operations < 200) {
        switch (in.between(0, 6)) {
        case 0: { // one point, possibly labelled, possibly with no number as its x
            const double x = in.x(true);
            const double y = in.y();
            const std::string label = in.label();
            const TColor colour = in.colour();
            const std::uint64_t revision = data.revision();
            bool added = false;
            try {
                const std::size_t position = data.add(x, y, label, colour);
                if (std::isnan(x) || model.full())
                    fail("a point that has no place was taken");
                if (position != model.add(x, y, label, colour))
                    fail("returned position differs", position);
                added = true;
            } catch (const std::invalid_argument&) {
                if (!std::isnan(x))
                    fail("a number was refused as x");
            } catch (const SeriesFullError& e) {
                if (!model.full())
                    fail("refused below the budget");
                expectFull(e, model, 0);
            }
            if ((data.revision() != revision) != added)
                fail("revision does not follow the change");
            break;
        }
        case 1:   // a run's block: ascending step numbers, some repeated
        case 2: { // a whole second run, delivered in blocks of a few points
            const bool whole = in.between(0, 1) == 1;
            const int steps = in.between(0, whole ? 40 : 20);
            const int blockSize = in.between(1, 8);
            const TColor colour = in.colour();
            const bool written = in.between(0, 1) == 1;
            double x = whole ? 1 : in.x(false);
            std::vector<model::RunPoint> block;
            for (int k = 0; k < steps; ++k) {
                block.push_back({x, in.y()});
                x += in.between(0, 3) == 0 ? 0 : 1;
                if (static_cast<int>(block.size()) == blockSize || k + 1 == steps) {
                    addBlock(data, model, block, colour, written);
                    block.clear();
                }
            }
            break;
        }
        case 3: { // a block in no order
            std::vector<model::RunPoint> block(in.between(0, 12));
            for (model::RunPoint& p : block)
                p = {in.x(false), in.y()};
            const TColor colour = in.colour();
            addBlock(data, model, block, colour, in.between(0, 1) == 1);
            break;
        }
        case 4: { // reading sees a waiting run in its places; merging it moves none
            compare(data, model);
            const std::uint64_t revision = data.revision();
            data.settle();
            if (!data.settled() || data.list().size() != data.size() || data.revision() != revision)
                fail("settling left points out or counted a change");
            compare(data, model);
            break;
        }
        case 5: { // clearing the chart gives the whole budget back
            const std::uint64_t revision = data.revision();
            data.clear();
            model.clear();
            if (data.revision() == revision || !data.empty())
                fail("clearing left points or the same revision");
            break;
        }
        default: { // bounds, over the list and a waiting run alike
            const double x = in.x(false);
            std::size_t below = 0;
            std::size_t notAbove = 0;
            for (const Point& p : model.points()) {
                below += p.x < x;
                notAbove += p.x <= x;
            }
            if (data.lowerBound(x) != below || data.upperBound(x) != notAbove)
                fail("bounds differ");
            break;
        }
        }
    }
    compare(data, model);
    return 0;
}
