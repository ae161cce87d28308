/*
 * Packs the texts of all rows end to end and finds them again by their end offsets, five per row.
 */
#include "SweepRows.h"

void SweepRows::add(std::uint64_t number, const std::array<std::string_view, 5>& texts,
                    std::optional<model::RecordedStop> stop) {
    // The size before the push is the new row's index, so this must come first.
    if (stop)
        stops_.emplace(numbers_.size(), std::move(*stop));
    numbers_.push_back(number);
    for (const std::string_view text : texts) {
        texts_ += text;
        ends_.push_back(texts_.size());
    }
}

std::array<std::string, 5> SweepRows::texts(std::size_t row) const {
    std::array<std::string, 5> result;
    // If row 0 holds 10, 2, an empty text, 7 and 5, its ends are 2, 3, 3, 4, 5, and row 1 begins
    // at 5.
    std::size_t begin = row == 0 ? 0 : ends_[5 * row - 1];
    for (std::size_t k = 0; k < 5; ++k) {
        const std::size_t end = ends_[5 * row + k];
        result[k] = texts_.substr(begin, end - begin);
        begin = end;
    }
    return result;
}

std::optional<model::RecordedStop> SweepRows::stop(std::size_t row) const {
    const auto it = stops_.find(row);
    if (it == stops_.end())
        return std::nullopt;
    return it->second;
}

void SweepRows::select(std::uint64_t first, std::uint64_t last) {
    // Rebuilding shifts the row indexes, and the stops move with their rows.
    SweepRows kept;
    for (std::size_t row = 0; row < size(); ++row) {
        if (numbers_[row] < first || numbers_[row] > last)
            continue;
        const std::array<std::string, 5> texts = this->texts(row);
        kept.add(numbers_[row], {texts[0], texts[1], texts[2], texts[3], texts[4]}, stop(row));
    }
    *this = std::move(kept);
}
