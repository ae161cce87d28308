#include "SeriesSummary.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace chart {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The lowest and highest load seen so far and where they are; on a tie the first place stays, and
// a NaN is never taken, as in the full scan.
struct Extremes {
    double low = kInf;
    double high = -kInf;
    std::size_t lowest;
    std::size_t highest;

    explicit Extremes(std::size_t at) : lowest(at), highest(at) {}

    void takeLow(double v, std::size_t at) {
        if (v < low) {
            low = v;
            lowest = at;
        }
    }
    void takeHigh(double v, std::size_t at) {
        if (v > high) {
            high = v;
            highest = at;
        }
    }
    void take(double v, std::size_t at) {
        takeLow(v, at);
        takeHigh(v, at);
    }
};

std::size_t pageBytes(std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

struct SeriesSummary::Keep {
    StretchRule rule;
    TColor colour;
    double y;

    bool point(TColor c, double v) const { return rule.keeps(colour, y, c, v); }
    // A block goes on with the stretch when it has the stretch's colour (the stretch's first
    // block, which starts where the stretch does: when it has one colour) and no load on the
    // other side of zero.
    bool block(const Node& n, bool first) const {
        return (!rule.oneColour || (first ? !n.mixed() : n.continues())) &&
               (!rule.oneSide || (y <= 0 ? !(n.high > 0) : !(n.low <= 0)));
    }
};

void SeriesSummary::update(std::span<const double> ys, std::span<const TColor> colours,
                           std::size_t from) {
    const std::size_t n = ys.size();
    const double* y = ys.data();
    const TColor* colour = colours.data();
    if (n >= kMaxPositions)
        throw std::length_error("A chart series summary holds fewer than 2^31 points");
    reserve(n);
    // Nothing below allocates: the levels made ready join, and those left over go at the end.
    for (PageArray<Node>& nodes : spare_) {
        levels_.push_back(std::move(nodes));
        counts_.push_back(0);
    }
    spare_.clear();
    from = std::min({from, size_, n});
    size_ = n;
    std::size_t level = 0;
    std::size_t count = (n + kFan - 1) / kFan;
    while (count > 0) {
        PageArray<Node>& nodes = levels_[level];
        nodes.prepare(count);
        counts_[level] = count;
        const std::size_t width = span(level);
        for (std::size_t b = from / width; b < count; ++b) {
            const std::size_t begin = b * width;
            const std::size_t end = std::min(begin + width, n);
            Extremes e(begin);
            bool mixed = false;
            bool continues = false;
            if (level == 0) {
                const TColor first = colour[begin];
                for (std::size_t i = begin; i < end; ++i) {
                    e.take(y[i], i);
                    mixed |= colour[i] != first;
                }
                continues = !mixed && begin > 0 && colour[begin - 1] == first;
            } else {
                const PageArray<Node>& below = levels_[level - 1];
                const std::size_t step = span(level - 1);
                for (std::size_t c = begin; c < end; c += step) {
                    const Node& child = below[c / step];
                    e.takeLow(child.low, child.lowest());
                    e.takeHigh(child.high, child.highest());
                    // One colour throughout: the first child has one, and each later one goes on
                    // with the colour before it.
                    mixed |= c == begin ? child.mixed() : !child.continues();
                    if (c == begin)
                        continues = child.continues();
                }
                continues &= !mixed;
            }
            nodes[b] = {e.low, e.high,
                        static_cast<std::uint32_t>(e.lowest) | (continues ? kFlag : 0),
                        static_cast<std::uint32_t>(e.highest) | (mixed ? kFlag : 0)};
        }
        ++level;
        // The top level is the first with a single node.
        count = count == 1 ? 0 : (count + kFan - 1) / kFan;
    }
    // Levels above the top one are of no use any more (the list shrank, or it was cleared).
    levels_.resize(level);
    counts_.resize(level);
}

void SeriesSummary::reserve(std::size_t n) {
    // The levels it takes, each grown in place; those it lacks are made apart, and join the
    // summary only in update(), where nothing can fail any more.
    std::size_t levels = 0;
    for (std::size_t count = (n + kFan - 1) / kFan; count > 0;
         count = count == 1 ? 0 : (count + kFan - 1) / kFan)
        ++levels;
    levels_.reserve(levels);
    counts_.reserve(levels);
    spare_.reserve(levels - std::min(levels, levels_.size()));
    std::size_t level = 0;
    for (std::size_t count = (n + kFan - 1) / kFan; count > 0;
         count = count == 1 ? 0 : (count + kFan - 1) / kFan, ++level) {
        if (level < levels_.size()) {
            levels_[level].reserve(count); // room only; what the level holds stays
        } else {
            const std::size_t extra = level - levels_.size();
            if (spare_.size() <= extra)
                spare_.emplace_back();
            spare_[extra].reserve(count);
        }
    }
}

void SeriesSummary::clear() noexcept {
    levels_.clear();
    counts_.clear();
    spare_.clear();
    size_ = 0;
}

int SeriesSummary::levelAt(std::size_t p, std::size_t end) const {
    int found = -1;
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        const std::size_t width = span(level);
        if ((p & (width - 1)) != 0 || std::min(p + width, size_) > end)
            break;
        found = static_cast<int>(level);
    }
    return found;
}

std::optional<Stretch> SeriesSummary::wholeStretch(const double* y, const TColor* colour,
                                                   std::size_t from, std::size_t limit,
                                                   const Keep& keep) const {
    // The same cover as the block walk below: the largest aligned blocks that fit, in position
    // order, so that ties go to the same first places. Level -1 stands for single points.
    Extremes e(from);
    std::size_t p = from;
    auto takePoints = [&](std::size_t to) {
        for (; p < to; ++p) {
            if (!keep.point(colour[p], y[p]))
                return false;
            e.take(y[p], p);
        }
        return true;
    };
    // From p (a multiple of the level's span) to `to` (one too, or the end of the list).
    auto takeNodes = [&](std::size_t level, std::size_t to) {
        if (p >= to)
            return true;
        const unsigned shift = kShift * static_cast<unsigned>(level + 1);
        const Node* nodes = levels_[level].data();
        const std::size_t last = (to + span(level) - 1) >> shift;
        for (std::size_t k = p >> shift; k < last; ++k) {
            const Node& n = nodes[k];
            if (!keep.block(n, (k << shift) == from))
                return false;
            e.takeLow(n.low, n.lowest());
            e.takeHigh(n.high, n.highest());
        }
        p = to;
        return true;
    };
    const int top = static_cast<int>(levels_.size()) - 1;
    int level = -1;
    // Up while a block of the next level fits after the blocks of this one that lead to it.
    while (level < top) {
        const std::size_t up = span(static_cast<std::size_t>(level + 1));
        const std::size_t target = (p + up - 1) / up * up;
        if (target >= limit || std::min(target + up, size_) > limit)
            break;
        if (!(level < 0 ? takePoints(target) : takeNodes(static_cast<std::size_t>(level), target)))
            return std::nullopt;
        ++level;
    }
    // Down again: the whole blocks of each level that still fit, then the last few points.
    for (; level >= 0; --level) {
        const std::size_t width = span(static_cast<std::size_t>(level));
        const std::size_t to = limit == size_ ? limit : p + (limit - p) / width * width;
        if (!takeNodes(static_cast<std::size_t>(level), to))
            return std::nullopt;
    }
    if (!takePoints(limit))
        return std::nullopt;
    return Stretch{limit, e.lowest, e.highest};
}

Stretch SeriesSummary::stretch(std::span<const double> ys, std::span<const TColor> colours,
                               std::size_t from, std::size_t limit, StretchRule rule) const {
    const double* y = ys.data();
    const TColor* colour = colours.data();
    const Keep keep{rule, colour[from], y[from]};
    if (limit - from > kFan)
        if (const auto whole = wholeStretch(y, colour, from, limit, keep))
            return *whole;
    Extremes e(from);
    std::size_t p = from;
    while (p < limit) {
        int level = (p & (kFan - 1)) == 0 ? levelAt(p, limit) : -1;
        // Every point before p keeps to the rule: a block that does too belongs to the stretch.
        while (level >= 0 && !keep.block(node(static_cast<std::size_t>(level), p), p == from))
            --level;
        if (level < 0) {
            if (!keep.point(colour[p], y[p]))
                break;
            e.take(y[p], p);
            ++p;
            continue;
        }
        const Node& n = node(static_cast<std::size_t>(level), p);
        e.takeLow(n.low, n.lowest());
        e.takeHigh(n.high, n.highest());
        p = std::min(p + span(static_cast<std::size_t>(level)), size_);
    }
    return Stretch{p, e.lowest, e.highest};
}

void SeriesSummary::prefetch(std::span<const double> ys, std::span<const TColor> colours,
                             std::size_t p, std::size_t reach) const {
    const double* y = ys.data();
    const TColor* colour = colours.data();
    if (p >= size_)
        return;
    // A walk that starts or ends at p reads the points of p's block, and at each level whose
    // blocks are shorter than the stretch, the blocks that share a parent with p's.
    const std::size_t block = p & ~(kFan - 1);
    __builtin_prefetch(y + block);
    __builtin_prefetch(y + block + kFan - 1);
    __builtin_prefetch(colour + block);
    for (std::size_t level = 0; level < levels_.size() && span(level) < reach; ++level) {
        const auto* group = reinterpret_cast<const char*>(
            levels_[level].data() + ((p >> (kShift * (level + 1))) & ~(kFan - 1)));
        for (std::size_t byte = 0; byte < kFan * sizeof(Node); byte += 64)
            __builtin_prefetch(group + byte);
    }
}

std::size_t SeriesSummary::memoryBytes() const {
    std::size_t bytes = 0;
    for (const std::size_t count : counts_)
        bytes += pageBytes(count * sizeof(Node));
    return bytes;
}

} // namespace chart
