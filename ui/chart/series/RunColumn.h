// The run beside each point of a series: an index into the series' table of runs, two bytes a
// point while the series has seen at most 65,536 runs and four after that (widened once, in
// place of the narrow column). Positions and their meaning are the caller's; memory as PageArray.
#pragma once

#include "PageArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace chart {

class RunColumn {
public:
    static constexpr std::size_t kNarrowRuns =
        std::size_t{1} + std::numeric_limits<std::uint16_t>::max();

    bool wide() const noexcept { return wide_; }

    std::uint32_t operator[](std::size_t i) const noexcept {
        return wide_ ? wideRuns_[i] : narrowRuns_[i];
    }
    void set(std::size_t i, std::uint32_t run) noexcept {
        if (wide_)
            wideRuns_[i] = run;
        else
            narrowRuns_[i] = static_cast<std::uint16_t>(run);
    }

    // The entries as R, which must be the width in use: std::uint32_t when wide(), else
    // std::uint16_t.
    template <class R> R* data() noexcept {
        if constexpr (sizeof(R) == sizeof(std::uint32_t))
            return wideRuns_.data();
        else
            return narrowRuns_.data();
    }

    // The column of the width in use, for loops that call f with its pointer.
    template <class F> decltype(auto) visit(F&& f) {
        return wide_ ? f(wideRuns_.data()) : f(narrowRuns_.data());
    }
    template <class F> decltype(auto) visit(F&& f) const {
        return wide_ ? f(static_cast<const std::uint32_t*>(wideRuns_.data()))
                     : f(static_cast<const std::uint16_t*>(narrowRuns_.data()));
    }

    void reserveSpace(std::size_t limit, std::size_t front = 0) noexcept {
        if (wide_)
            wideRuns_.reserveSpace(limit, front);
        else
            narrowRuns_.reserveSpace(limit, front);
    }
    std::size_t frontRoom() const noexcept {
        return wide_ ? wideRuns_.frontRoom() : narrowRuns_.frontRoom();
    }
    void growFront(std::size_t n) noexcept {
        if (wide_)
            wideRuns_.growFront(n);
        else
            narrowRuns_.growFront(n);
    }
    void reserve(std::size_t n) {
        if (wide_)
            wideRuns_.reserve(n);
        else
            narrowRuns_.reserve(n);
    }
    void prepare(std::size_t n) noexcept {
        if (wide_)
            wideRuns_.prepare(n);
        else
            narrowRuns_.prepare(n);
    }
    void discardFrom(std::size_t n) noexcept {
        if (wide_)
            wideRuns_.discardFrom(n);
        else
            narrowRuns_.discardFrom(n);
    }
    void discardBefore(std::size_t n) noexcept {
        if (wide_)
            wideRuns_.discardBefore(n);
        else
            narrowRuns_.discardBefore(n);
    }
    std::size_t capacity() const noexcept {
        return wide_ ? wideRuns_.capacity() : narrowRuns_.capacity();
    }

    // Moves count entries from `from` one place up, as an insertion before them does.
    void shiftUp(std::size_t from, std::size_t count) noexcept {
        visit(
            [&](auto* runs) { std::memmove(runs + from + 1, runs + from, count * sizeof(*runs)); });
    }

    // Takes four bytes an entry from now on, keeping the first n entries; `limit` and `front` as
    // for reserveSpace. Throws std::bad_alloc with the column as it was.
    void widen(std::size_t n, std::size_t limit, std::size_t front = 0) {
        if (wide_)
            return;
        PageArray<std::uint32_t> wider;
        wider.reserveSpace(limit, front);
        wider.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            wider[i] = narrowRuns_[i];
        wideRuns_ = std::move(wider);
        narrowRuns_.release();
        wide_ = true;
    }

    void release() noexcept {
        narrowRuns_.release();
        wideRuns_.release();
        wide_ = false;
    }

    // Bytes of the pages that n entries occupy.
    static std::size_t bytesFor(std::size_t n, bool wide) {
        return n * (wide ? sizeof(std::uint32_t) : sizeof(std::uint16_t));
    }

private:
    PageArray<std::uint16_t> narrowRuns_;
    PageArray<std::uint32_t> wideRuns_;
    bool wide_ = false;
};

} // namespace chart
