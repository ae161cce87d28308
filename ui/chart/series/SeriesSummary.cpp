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

SeriesSummary::SeriesSummary(std::size_t frontRoom) {
    // The origin a power of 16 at least that far before the first point: until the list grows at
    // its front, its blocks are then those of a summary from position 0.
    std::size_t origin = frontRoom == 0 ? 0 : kFan;
    while (origin != 0 && origin < frontRoom)
        origin <<= kShift;
    if (origin != 0 && origin + frontRoom < kMaxPositions) {
        origin_ = origin;
        reach_ = origin + frontRoom;
    }
    base_ = origin_;
}

void SeriesSummary::update(std::span<const double> ys, std::span<const TColor> colours,
                           std::size_t from, const Spread& spread, FreshPages pages) {
    const std::size_t n = ys.size();
    if (base_ + n >= kMaxPositions)
        throw std::length_error("A chart series summary holds fewer than 2^31 points");
    reserve(n);
    from = std::min({from, size_, n});
    redo(ys, colours, base_, base_ + from, base_ + n, spread, pages);
    size_ = n;
}

void SeriesSummary::updateFront(std::span<const double> ys, std::span<const TColor> colours,
                                std::size_t added, std::size_t changed) {
    const std::size_t n = ys.size();
    reserve(n, added);
    const std::size_t base = base_ - added;
    redo(ys, colours, base, base, base + changed);
    base_ = base;
    size_ = n;
}

std::size_t SeriesSummary::levelsFor(std::size_t first, std::size_t end) {
    if (end <= first)
        return 0;
    // The top level is the first with a single block.
    std::size_t levels = 1;
    while ((first >> (kShift * levels)) != ((end - 1) >> (kShift * levels)))
        ++levels;
    return levels;
}

void SeriesSummary::redo(std::span<const double> ys, std::span<const TColor> colours,
                         std::size_t base, std::size_t from, std::size_t to, const Spread& spread,
                         FreshPages pages) {
    const std::size_t n = ys.size();
    const double* y = ys.data();
    const TColor* colour = colours.data();
    const std::size_t end = base + n;
    const std::size_t known = levels_.size();
    // Nothing below allocates: the levels made ready join, and those left over go at the end.
    for (PageArray<Node>& nodes : spare_) {
        levels_.push_back(std::move(nodes));
        counts_.push_back(0);
    }
    spare_.clear();
    const std::size_t levels = levelsFor(base, end);
    // The blocks that hold a new position, and the block after them, which goes on with the
    // colour of the point before it or not; then their parents, level by level.
    std::size_t lo = from >> kShift;
    std::size_t hi = (n == 0 ? 0 : std::min(to, end - 1)) >> kShift;
    for (std::size_t level = 0; level < levels; ++level) {
        PageArray<Node>& nodes = levels_[level];
        const unsigned shift = kShift * static_cast<unsigned>(level + 1);
        const std::size_t first = base >> shift;
        const std::size_t last = (end - 1) >> shift;
        if (level >= known) {
            lo = first;
            hi = last;
        } else {
            lo = std::max(lo, first);
            hi = std::min(hi, last);
        }
        // Each block reads only the points or the blocks below it, so a level's blocks can be
        // redone in any order, and many are shared out in pieces.
        constexpr std::size_t kPiece = std::size_t{1} << 14;
        const std::size_t blocks = lo <= hi ? hi - lo + 1 : 0;
        const std::size_t pieces = spread ? blocks / kPiece : 0;
        // Fresh pages shared out are made by the threads that write them, all at once: one
        // thread asking for megabytes of them ahead would take longer than the pass itself.
        if (pieces <= 1 && pages == FreshPages::Ahead)
            nodes.prepare(last + 1, first);
        counts_[level] = last + 1;
        const auto block = [&](std::size_t b) {
            const std::size_t begin = std::max(b << shift, base);
            const std::size_t stop = std::min((b + 1) << shift, end);
            Extremes e(begin);
            bool mixed = false;
            bool continues = false;
            if (level == 0) {
                const double* py = y + (begin - base);
                const TColor* pc = colour + (begin - base);
                const std::size_t count = stop - begin;
                const TColor firstColour = pc[0];
                for (std::size_t i = 0; i < count; ++i) {
                    e.take(py[i], begin + i);
                    mixed |= pc[i] != firstColour;
                }
                continues = !mixed && begin > base && pc[-1] == firstColour;
            } else {
                const PageArray<Node>& below = levels_[level - 1];
                const std::size_t firstChild = begin >> (shift - kShift);
                const std::size_t lastChild = (stop - 1) >> (shift - kShift);
                for (std::size_t c = firstChild; c <= lastChild; ++c) {
                    const Node& child = below[c];
                    e.takeLow(child.low, child.lowest());
                    e.takeHigh(child.high, child.highest());
                    // One colour throughout: the first child has one, and each later one goes on
                    // with the colour before it.
                    mixed |= c == firstChild ? child.mixed() : !child.continues();
                }
                continues = below[firstChild].continues() && !mixed;
            }
            nodes[b] = {e.low, e.high,
                        static_cast<std::uint32_t>(e.lowest) | (continues ? kFlag : 0),
                        static_cast<std::uint32_t>(e.highest) | (mixed ? kFlag : 0)};
        };
        if (pieces > 1) {
            spread(pieces, [&](std::size_t k) {
                const std::size_t end = lo + (k + 1) * blocks / pieces;
                for (std::size_t b = lo + k * blocks / pieces; b < end; ++b)
                    block(b);
            });
        } else {
            for (std::size_t b = lo; b < lo + blocks; ++b)
                block(b);
        }
        lo >>= kShift;
        hi >>= kShift;
    }
    // Levels above the top one wait for the list to grow, as far as there is room for them
    // without an allocation; the others are of no use any more (the list shrank).
    for (std::size_t level = levels; level < levels_.size() && spare_.size() < spare_.capacity();
         ++level)
        spare_.push_back(std::move(levels_[level]));
    levels_.resize(levels);
    counts_.resize(levels);
}

void SeriesSummary::reserveLevel(PageArray<Node>& nodes, std::size_t level, std::size_t end) const {
    const unsigned shift = kShift * static_cast<unsigned>(level + 1);
    // Blocks before the list's first are never written: address space, not memory.
    if (base_ > 0 && nodes.capacity() == 0)
        nodes.reserveSpace(((reach_ - 1) >> shift) + 1);
    nodes.reserve(((end - 1) >> shift) + 1);
}

void SeriesSummary::reserve(std::size_t n, std::size_t front) {
    if (n == 0)
        return;
    if (base_ > 0 && size_ == 0 && levels_.empty() && spare_.empty() && addressSpaceLimited())
        base_ = 0;
    if (base_ > 0 && size_ == 0 && levels_.empty() && spare_.empty()) {
        // Room for growing at the front only without a limit on the address space, and where
        // that of every level for all of it is to be had; otherwise the blocks start at the
        // list's first point.
        std::vector<PageArray<Node>> room(levelsFor(0, reach_));
        bool had = true;
        for (std::size_t level = 0; level < room.size(); ++level) {
            const std::size_t nodes = ((reach_ - 1) >> (kShift * (level + 1))) + 1;
            room[level].reserveSpace(nodes);
            had &= room[level].capacity() >= nodes;
        }
        if (had)
            spare_ = std::move(room);
        else
            base_ = 0;
    }
    front = std::min(front, base_);
    const std::size_t start = base_ - front;
    const std::size_t end = start + n;
    // The levels it takes, each grown in place; those it lacks are made apart, and join the
    // summary only in an update, where nothing can fail any more.
    const std::size_t levels = levelsFor(start, end);
    levels_.reserve(levels);
    counts_.reserve(levels);
    spare_.reserve(levels - std::min(levels, levels_.size()));
    for (std::size_t level = 0; level < levels; ++level) {
        if (level < levels_.size()) {
            reserveLevel(levels_[level], level, end); // room only; what the level holds stays
        } else {
            const std::size_t extra = level - levels_.size();
            if (spare_.size() <= extra)
                spare_.emplace_back();
            reserveLevel(spare_[extra], level, end);
        }
    }
    // Every level made ready joins in the update.
    levels_.reserve(levels_.size() + spare_.size());
    counts_.reserve(levels_.size() + spare_.size());
}

void SeriesSummary::clear() noexcept {
    levels_.clear();
    counts_.clear();
    spare_.clear();
    size_ = 0;
    base_ = origin_;
}

int SeriesSummary::levelAt(std::size_t p, std::size_t end) const {
    int found = -1;
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        const std::size_t width = span(level);
        if (((base_ + p) & (width - 1)) != 0 || std::min(p + width, size_) > end)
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
    // From p (on a block of the level) to `to` (on one too, or the end of the list); the
    // positions of the blocks count from the origin, those of the stretch from the first point.
    const std::size_t base = base_;
    auto takeNodes = [&](std::size_t level, std::size_t to) {
        if (p >= to)
            return true;
        const unsigned shift = kShift * static_cast<unsigned>(level + 1);
        const Node* nodes = levels_[level].data();
        const std::size_t last = (base + to + span(level) - 1) >> shift;
        for (std::size_t k = (base + p) >> shift; k < last; ++k) {
            const Node& n = nodes[k];
            if (!keep.block(n, (k << shift) == base + from))
                return false;
            e.takeLow(n.low, n.lowest() - base);
            e.takeHigh(n.high, n.highest() - base);
        }
        p = to;
        return true;
    };
    const int top = static_cast<int>(levels_.size()) - 1;
    int level = -1;
    // Up while a block of the next level fits after the blocks of this one that lead to it.
    while (level < top) {
        const std::size_t up = span(static_cast<std::size_t>(level + 1));
        const std::size_t target = (base + p + up - 1) / up * up - base;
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
        int level = ((base_ + p) & (kFan - 1)) == 0 ? levelAt(p, limit) : -1;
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
        e.takeLow(n.low, n.lowest() - base_);
        e.takeHigh(n.high, n.highest() - base_);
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
    const std::size_t inBlock = (base_ + p) & (kFan - 1);
    const std::size_t block = p - std::min(p, inBlock);
    __builtin_prefetch(y + block);
    __builtin_prefetch(y + block + kFan - 1);
    __builtin_prefetch(colour + block);
    for (std::size_t level = 0; level < levels_.size() && span(level) < reach; ++level) {
        const auto* group = reinterpret_cast<const char*>(
            levels_[level].data() + (((base_ + p) >> (kShift * (level + 1))) & ~(kFan - 1)));
        for (std::size_t byte = 0; byte < kFan * sizeof(Node); byte += 64)
            __builtin_prefetch(group + byte);
    }
}

std::size_t SeriesSummary::memoryBytes() const {
    std::size_t bytes = 0;
    for (std::size_t level = 0; level < counts_.size(); ++level)
        bytes += pageBytes((counts_[level] - (base_ >> (kShift * (level + 1)))) * sizeof(Node));
    return bytes;
}

} // namespace chart
