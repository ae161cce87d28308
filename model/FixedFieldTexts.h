// Field texts given once, in the window's order Edit1 to Edit5 (initial contamination, C, D, ph,
// t): the inputs of a run from the command line or a benchmark.
#pragma once

#include "FieldTexts.h"

#include <array>
#include <string>

namespace model {

class FixedFieldTexts : public FieldTexts {
public:
    explicit FixedFieldTexts(std::array<std::string, 5> texts) : texts_(std::move(texts)) {}

    std::string text(Field field) const override { return texts_[static_cast<std::size_t>(field)]; }

private:
    std::array<std::string, 5> texts_;
};

} // namespace model
