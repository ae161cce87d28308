// The rows of a sweep, each a run: its number, its five texts (Edit1 to Edit5: N, C, D, ph, t)
// and, for a run taken from a session that was cancelled or stopped by the budget, where its
// replay stops. The texts of all rows are kept in one string, so a long sweep costs little more
// than its input.
#pragma once

#include "PerformRun.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SweepRows {
public:
    void add(std::uint64_t number, const std::array<std::string_view, 5>& texts,
             std::optional<model::RecordedStop> stop = std::nullopt);

    std::size_t size() const { return numbers_.size(); }
    std::uint64_t number(std::size_t row) const { return numbers_[row]; }
    std::array<std::string, 5> texts(std::size_t row) const;
    std::optional<model::RecordedStop> stop(std::size_t row) const;

    // Keeps only the rows whose run numbers are first to last.
    void select(std::uint64_t first, std::uint64_t last);

private:
    std::string texts_;
    std::vector<std::size_t> ends_; // five a row, into texts_
    std::vector<std::uint64_t> numbers_;
    std::map<std::size_t, model::RecordedStop> stops_;
};
