// Field texts that never change: the inputs of a benchmark run.
#pragma once

#include "FieldTexts.h"

#include <array>
#include <string>

class FixedFields : public model::FieldTexts {
public:
    explicit FixedFields(std::array<std::string, 5> texts) : texts_(std::move(texts)) {}

    std::string text(model::Field field) const override {
        return texts_[static_cast<std::size_t>(field)];
    }

private:
    std::array<std::string, 5> texts_;
};
