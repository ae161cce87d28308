#include "RunSplit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace chart::run_split {

namespace {

// Below this many points a stretch, handing it to a thread costs more than it saves.
constexpr std::size_t kLeastStretch = 1 << 14;

// The list cut into as many stretches as there are threads, none shorter than kLeastStretch.
// A pass takes a stretch's end once, before its loop: the loops store values of the cut's type,
// so an end worked out in the loop's condition would be worked out again at every point.
struct Stretches {
    std::size_t n;
    std::size_t count;

    Stretches(std::size_t points, const FrameThreads& threads)
        : n(points), count(std::clamp<std::size_t>(points / kLeastStretch, 1, threads.count())) {}
    std::size_t first(std::size_t s) const { return s * n / count; }
};

} // namespace

Parts split(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint32_t> partOf,
            std::size_t parts, FrameThreads& threads, bool colours) {
    const Stretches cut(list.size(), threads);
    const std::size_t stretches = cut.count;
    // Entry (stretch, part): first the points of the part in the stretch, then where in the part
    // they go. Each thread counts into a row of its own and writes it back once: the rows of a
    // few parts share cache lines, which a count of every point would bounce between the threads.
    std::vector<std::size_t> place(stretches * parts, 0);
    runs.visit([&](const auto* run) {
        threads.run(stretches, [&](std::size_t s) {
            std::vector<std::size_t> counts(parts, 0);
            for (std::size_t i = cut.first(s), end = cut.first(s + 1); i < end; ++i)
                if (const std::uint32_t p = partOf[run[i]]; p != kLeftOut)
                    ++counts[p];
            std::copy(counts.begin(), counts.end(),
                      place.begin() + static_cast<std::ptrdiff_t>(s * parts));
        });
    });
    Parts out;
    out.parts.resize(parts);
    for (std::size_t p = 0; p < parts; ++p) {
        std::size_t total = 0;
        for (std::size_t s = 0; s < stretches; ++s)
            total += std::exchange(place[s * parts + p], total);
        out.parts[p].count = total;
        if (total > out.parts[out.longest].count)
            out.longest = p;
    }
    Part& longest = out.parts[out.longest];
    // The memory is taken here, while no other thread writes to fresh pages: each mapping made
    // changes the process' memory map, which holds up their page faults.
    for (Part& part : out.parts) {
        part.y.reserve(part.count);
        if (colours)
            part.colour.reserve(part.count);
    }
    longest.keys.reserve(longest.count);
    // Their pages are written for the first time on every thread.
    threads.run(parts, [&](std::size_t p) {
        out.parts[p].y.resize(out.parts[p].count);
        if (colours)
            out.parts[p].colour.resize(out.parts[p].count);
        if (p == out.longest)
            longest.keys.resize(longest.count);
    });
    // A pass over each stretch's points that go to a part, each with its place in its part. Where
    // `take` says whether a point's part differs, entry (stretch, part) of `differs` says whether
    // any did; each thread marks a row of its own and writes it back once.
    std::vector<std::uint8_t> differs(stretches * parts, 0);
    const auto walk = [&](const auto& take) {
        constexpr bool marks =
            std::is_same_v<decltype(take(0U, std::size_t{}, std::size_t{})), bool>;
        runs.visit([&](const auto* run) {
            threads.run(stretches, [&](std::size_t s) {
                const auto row = place.begin() + static_cast<std::ptrdiff_t>(s * parts);
                std::vector<std::size_t> next(row, row + static_cast<std::ptrdiff_t>(parts));
                std::vector<std::uint8_t> mine(marks ? parts : 0, 0);
                for (std::size_t i = cut.first(s), end = cut.first(s + 1); i < end; ++i) {
                    const std::uint32_t p = partOf[run[i]];
                    if (p == kLeftOut)
                        continue;
                    if constexpr (marks)
                        mine[p] |= take(p, next[p]++, i) ? 1 : 0;
                    else
                        take(p, next[p]++, i);
                }
                std::copy(mine.begin(), mine.end(),
                          differs.begin() + static_cast<std::ptrdiff_t>(s * parts));
            });
        });
    };
    walk([&](std::uint32_t p, std::size_t k, std::size_t i) {
        Part& part = out.parts[p];
        part.y[k] = list.y[i];
        if (colours)
            part.colour[k] = list.colour[i];
        if (p == out.longest)
            longest.keys[k] = list.x[i];
    });
    // Which parts' keys differ from the longest one's, bit for bit, once all of those are written.
    if (std::none_of(out.parts.begin(), out.parts.end(),
                     [&longest](const Part& part) { return part.count > 0 && &part != &longest; }))
        return out;
    walk([&](std::uint32_t p, std::size_t k, std::size_t i) {
        return p != out.longest && std::bit_cast<std::uint64_t>(list.x[i]) !=
                                       std::bit_cast<std::uint64_t>(longest.keys[k]);
    });
    std::vector<std::uint8_t> own(parts, 0);
    bool anyOwn = false;
    for (std::size_t p = 0; p < parts; ++p) {
        for (std::size_t s = 0; s < stretches; ++s)
            own[p] |= differs[s * parts + p];
        out.parts[p].sharesLongest = p != out.longest && own[p] == 0;
        anyOwn |= own[p] != 0;
    }
    if (!anyOwn)
        return out;
    // The keys of the parts of their own, in a pass of their own.
    for (std::size_t p = 0; p < parts; ++p)
        if (own[p])
            out.parts[p].keys.reserve(out.parts[p].count);
    threads.run(parts, [&](std::size_t p) {
        if (own[p])
            out.parts[p].keys.resize(out.parts[p].count);
    });
    walk([&](std::uint32_t p, std::size_t k, std::size_t i) {
        if (own[p])
            out.parts[p].keys[k] = list.x[i];
    });
    return out;
}

Kept countKept(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint8_t> kept,
               FrameThreads& threads) {
    const Stretches cut(list.size(), threads);
    Kept out;
    out.first.assign(cut.count, 0);
    // Each stretch's first colour of a kept point, and whether its others are the same.
    std::vector<TColor> colour(cut.count, 0);
    std::vector<std::uint8_t> several(cut.count, 0);
    runs.visit([&](const auto* run) {
        threads.run(cut.count, [&](std::size_t s) {
            std::size_t n = 0;
            TColor first = 0;
            bool more = false;
            for (std::size_t i = cut.first(s), end = cut.first(s + 1); i < end; ++i) {
                if (!kept[run[i]])
                    continue;
                if (n == 0)
                    first = list.colour[i];
                more |= list.colour[i] != first;
                ++n;
            }
            out.first[s] = n;
            colour[s] = first;
            several[s] = more ? 1 : 0;
        });
    });
    std::optional<TColor> one;
    for (std::size_t s = 0; s < cut.count; ++s) {
        const std::size_t n = std::exchange(out.first[s], out.count);
        out.count += n;
        if (n == 0)
            continue;
        out.oneColour &= several[s] == 0 && (!one || *one == colour[s]);
        one = colour[s];
    }
    out.colour = one.value_or(0);
    return out;
}

void copyKept(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint8_t> kept,
              const Kept& count, double* x, double* y, FrameThreads& threads) {
    const Stretches cut(list.size(), threads);
    runs.visit([&](const auto* run) {
        threads.run(cut.count, [&](std::size_t s) {
            std::size_t k = count.first[s];
            for (std::size_t i = cut.first(s), end = cut.first(s + 1); i < end; ++i) {
                if (!kept[run[i]])
                    continue;
                x[k] = list.x[i];
                y[k] = list.y[i];
                ++k;
            }
        });
    });
}

} // namespace chart::run_split
