// A multi-level summary of a series' ordered list, so that a stretch of any length is described
// in about a logarithm of its length: for every block of 16 positions, then of 16 such blocks and
// so on, where its lowest and highest y are and whether it holds a single colour. The list may
// grow at its front too: the blocks are laid out from a fixed origin before its first point, so
// that those of points that stay where they are stay as they are.
#pragma once

#include "PageArray.h"
#include "Spread.h"
#include "TColor.h"
#include "ValueRange.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace chart {

// What ends a stretch before its limit: a change of colour, and a step across zero, from above it
// to at or below it or back (where a logarithmic axis breaks the line). A NaN load goes with
// either side.
struct StretchRule {
    bool oneColour = false;
    bool oneSide = false;

    // Whether a stretch that starts at a point of colour c0 and load y0 takes in one of colour c
    // and load y.
    bool keeps(TColor c0, double y0, TColor c, double y) const {
        return (!oneColour || c == c0) && (!oneSide || (y0 <= 0 ? !(y > 0) : !(y <= 0)));
    }
};

// A stretch from a given start: where it ends, and where its lowest and highest point are.
struct Stretch {
    std::size_t end;
    std::size_t lowest;
    std::size_t highest;
};

class SeriesSummary {
public:
    // Positions a summary can describe; a series must stay below this.
    static constexpr std::size_t kMaxPositions = std::size_t{1} << 31;

    // A summary of a list that grows at its end only; with room for a list that gains up to
    // `frontRoom` positions at its front over its life (till it is cleared), where the address
    // space for that is to be had.
    SeriesSummary() = default;
    explicit SeriesSummary(std::size_t frontRoom);

    // How the pages of blocks written for the first time come: asked for ahead, many at a time,
    // or as each is written. Asking ahead takes fewer system calls for one thread, but holds up
    // the page faults of other threads that write fresh pages meanwhile.
    enum class FreshPages { Ahead, AsWritten };

    // Brings the summary in line with the points' loads and colours, of which those before
    // `from` are the ones it already describes: blocks that end before `from` are kept, the rest
    // are redone. A failed allocation leaves the summary as it was.
    // The blocks of a long stretch are redone in pieces shared out by `spread`, whose threads
    // take their fresh pages as they write them.
    void update(std::span<const double> y, std::span<const TColor> colour, std::size_t from,
                const Spread& spread = {}, FreshPages pages = FreshPages::Ahead);
    // The same after the list gained `added` positions before its first: the first `changed`
    // positions of y (the added ones among them) are new, those after them the ones the summary
    // describes. Needs the room of reserve(y.size(), added) and no more than frontRoom().
    void updateFront(std::span<const double> y, std::span<const TColor> colour, std::size_t added,
                     std::size_t changed);
    // Makes room for a summary of n positions, of which `front` more than now lie before the
    // first, so that such an update needs no memory; a failed allocation leaves the summary as
    // it was.
    void reserve(std::size_t n, std::size_t front = 0);
    void clear() noexcept;

    std::size_t size() const noexcept { return size_; }
    // Positions the list can still gain at its front.
    std::size_t frontRoom() const noexcept { return base_; }

    // The stretch from `from` to `limit`, or to where the rule ends it before, found in one walk
    // over the blocks of the same points' loads and colours; its lowest and highest point are
    // those a scan from `from` finds: the first position of the smallest y below +inf (largest
    // above -inf), or `from` if there is none.
    Stretch stretch(std::span<const double> y, std::span<const TColor> colour, std::size_t from,
                    std::size_t limit, StretchRule rule) const;

    // Asks the memory ahead of time for what a stretch that starts or ends at p reads, when the
    // stretches are about `reach` positions long: a hint only, p may lie anywhere.
    void prefetch(std::span<const double> y, std::span<const TColor> colour, std::size_t p,
                  std::size_t reach) const;

    // The blocks themselves, for searches that walk them: a block of `level` spans span(level)
    // positions, from a position that is a multiple of it counted from the origin (the first and
    // the last block may hold fewer of the list's points); levelAt names the highest level
    // whose block starts at p and ends by `end`, or -1; yBounds gives a block's lowest y below
    // +inf and highest above -inf, nothing for a block with neither.
    std::size_t levels() const noexcept { return levels_.size(); }
    static constexpr std::size_t span(std::size_t level) {
        return std::size_t{1} << (kShift * (level + 1));
    }
    int levelAt(std::size_t p, std::size_t end) const;
    std::optional<ValueRange> yBounds(std::size_t level, std::size_t p) const {
        const Node& n = node(level, p);
        if (n.low > n.high)
            return std::nullopt;
        return ValueRange{n.low, n.high};
    }

    // Memory of the pages the summary has written.
    std::size_t memoryBytes() const;

private:
    static constexpr unsigned kShift = 4;
    static constexpr std::size_t kFan = std::size_t{1} << kShift;
    // Flags in the top bit of the positions, which stay below 2^31.
    static constexpr std::uint32_t kFlag = std::uint32_t{1} << 31;

    struct Node {
        double low;
        double high;
        // The position of the lowest y; kFlag when the block has one colour and it is that of
        // the point before the block, so that a walk through a run of one colour goes over the
        // block without reading a colour.
        std::uint32_t lowestAndContinues;
        // The position of the highest y; kFlag when the block has more than one colour.
        std::uint32_t highestAndMixed;

        std::size_t lowest() const { return lowestAndContinues & ~kFlag; }
        std::size_t highest() const { return highestAndMixed & ~kFlag; }
        bool mixed() const { return (highestAndMixed & kFlag) != 0; }
        bool continues() const { return (lowestAndContinues & kFlag) != 0; }
    };

    // What a stretch from a point keeps to: its colour, and its side of zero.
    struct Keep;

    // stretch() for a stretch that runs to `limit`, level by level in tight loops; nothing when
    // the rule ends it before `limit`, which the block walk then finds.
    std::optional<Stretch> wholeStretch(const double* y, const TColor* colour, std::size_t from,
                                        std::size_t limit, const Keep& keep) const;

    const Node& node(std::size_t level, std::size_t p) const {
        return levels_[level][(base_ + p) >> (kShift * (level + 1))];
    }

    // Redoes the blocks of the list of y.size() positions from `base` on that hold any of the
    // positions [from, to) from the origin, or the one after them, and every block of the levels
    // not there before.
    void redo(std::span<const double> y, std::span<const TColor> colour, std::size_t base,
              std::size_t from, std::size_t to, const Spread& spread = {},
              FreshPages pages = FreshPages::Ahead);
    // Levels that positions [first, end) from the origin take.
    static std::size_t levelsFor(std::size_t first, std::size_t end);
    // Room in a level's nodes for the blocks up to position `end` from the origin.
    void reserveLevel(PageArray<Node>& nodes, std::size_t level, std::size_t end) const;

    std::vector<PageArray<Node>> levels_;
    // Nodes of each level up to its last block (the blocks before the list's first are never
    // written).
    std::vector<std::size_t> counts_;
    // Levels made ready by reserve() above those in use, in order.
    std::vector<PageArray<Node>> spare_;
    std::size_t size_ = 0;
    // Where the list's first position lies from the origin of the blocks: the room at its front.
    std::size_t base_ = 0;
    // base_ of an empty summary, and the positions of any list it describes from the origin.
    std::size_t origin_ = 0;
    std::size_t reach_ = 0;
};

} // namespace chart
