#include "RunSplit.h"

#include <algorithm>

namespace chart::run_split {

namespace {

// Below this many points a stretch, handing it to a thread costs more than it saves.
constexpr std::size_t kLeastStretch = 1 << 14;

} // namespace

Parts split(const SeriesPoints& list, const RunColumn& runs, std::span<const std::uint32_t> partOf,
            std::size_t parts, FrameThreads& threads) {
    const std::size_t n = list.size();
    const std::size_t stretches = std::clamp<std::size_t>(n / kLeastStretch, 1, threads.count());
    const auto first = [n, stretches](std::size_t s) { return s * n / stretches; };
    // Entry (stretch, part): first the points of the part in the stretch, then where they go.
    std::vector<std::size_t> place(stretches * parts, 0);
    runs.visit([&](const auto* run) {
        threads.run(stretches, [&](std::size_t s) {
            std::size_t* counts = place.data() + s * parts;
            for (std::size_t i = first(s); i < first(s + 1); ++i)
                if (const std::uint32_t p = partOf[run[i]]; p != kLeftOut)
                    ++counts[p];
        });
    });
    Parts out;
    out.parts.resize(parts);
    std::size_t total = 0;
    for (std::size_t p = 0; p < parts; ++p) {
        out.parts[p].keysFrom = total;
        for (std::size_t s = 0; s < stretches; ++s) {
            const std::size_t count = place[s * parts + p];
            place[s * parts + p] = total;
            total += count;
        }
        out.parts[p].count = total - out.parts[p].keysFrom;
    }
    // The memory is taken here, while no other thread writes to fresh pages: each mapping made
    // changes the process' memory map, which holds up their page faults.
    out.keys.reserve(total);
    for (std::size_t p = 0; p < parts; ++p) {
        out.parts[p].y.reserve(out.parts[p].count);
        out.parts[p].colour.reserve(out.parts[p].count);
    }
    // Their pages are written for the first time on every thread.
    threads.run(parts, [&](std::size_t p) {
        out.parts[p].y.resize(out.parts[p].count);
        out.parts[p].colour.resize(out.parts[p].count);
    });
    runs.visit([&](const auto* run) {
        threads.run(stretches, [&](std::size_t s) {
            std::size_t* next = place.data() + s * parts;
            double* const x = out.keys.data();
            for (std::size_t i = first(s); i < first(s + 1); ++i) {
                const std::uint32_t p = partOf[run[i]];
                if (p == kLeftOut)
                    continue;
                Part& part = out.parts[p];
                const std::size_t k = next[p]++;
                x[k] = list.x[i];
                part.y[k - part.keysFrom] = list.y[i];
                part.colour[k - part.keysFrom] = list.colour[i];
            }
        });
    });
    return out;
}

} // namespace chart::run_split
