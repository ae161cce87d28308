// Splits a series' ordered list into the points of each of its runs, on the frame threads: each
// part holds its points in list order, as one walk appending every point to its run's part would.
// Picks out the points of some runs the same way, into room the caller gives.
#pragma once

#include "FrameThreads.h"
#include "RunColumn.h"
#include "SeriesPoints.h"
#include "TColor.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace chart::run_split {

// The part of a run whose points go to none.
inline constexpr std::uint32_t kLeftOut = std::numeric_limits<std::uint32_t>::max();

// A run's loads and, if asked for, colours (which the caller may move away), how many points it
// has, and its keys unless they begin those of the longest part.
struct Part {
    std::vector<double> y;
    std::vector<TColor> colour;
    std::vector<double> keys;
    std::size_t count = 0;
    // Its keys are the first `count` of the longest part's, bit for bit, and not kept twice.
    bool sharesLongest = false;

    std::size_t size() const { return count; }
};

// The parts, and which holds the most points (the first of them on a tie). Runs mostly share
// their steps, so most parts share the longest one's keys, which are then written only once.
struct Parts {
    std::vector<Part> parts;
    std::size_t longest = 0;

    std::span<const double> keysOf(std::size_t p) const {
        const Part& part = parts[p];
        return {part.sharesLongest ? parts[longest].keys.data() : part.keys.data(), part.count};
    }
};

// The points of `list`, whose run column is `runs`, go to part partOf[run] of `parts`, or to
// none where that is kLeftOut; partOf has an entry for every run index the column holds. Each
// thread counts a stretch of the list, then copies it to where the stretches before it end; the
// keys of a part that does not share the longest one's are copied in a pass of their own. The
// parts take the points' colours only with `colours`: those of a list of one colour are known.
// Throws std::bad_alloc with nothing made.
Parts split(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint32_t> partOf,
            std::size_t parts, FrameThreads& threads, bool colours = true);

// The points of a list that some runs keep, counted on the threads: how many each stretch of the
// list holds and where they begin among all, and whether they are all of one colour.
struct Kept {
    std::vector<std::size_t> first;
    std::size_t count = 0;
    bool oneColour = true;
    TColor colour = 0;
};

// The points of `list` whose run's entry of `kept` (one for every run index the column holds) is
// non-zero.
Kept countKept(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint8_t> kept,
               FrameThreads& threads);
// Copies the points that `count` counted, in list order, to x and y, which have room for them
// and whose pages each thread writes first.
void copyKept(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint8_t> kept,
              const Kept& count, double* x, double* y, FrameThreads& threads);

} // namespace chart::run_split
