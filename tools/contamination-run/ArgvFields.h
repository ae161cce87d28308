// The five command-line texts as the run's field texts, in the window's label order:
// initial contamination (Edit1), C (Edit2), D (Edit3), ph (Edit4), t (Edit5).
#pragma once

#include "FieldTexts.h"

#include <array>
#include <string>

class ArgvFields : public model::FieldTexts {
public:
    explicit ArgvFields(std::array<std::string, 5> texts) : texts_(std::move(texts)) {}

    std::string text(model::Field field) const override {
        return texts_[static_cast<std::size_t>(field)];
    }

private:
    std::array<std::string, 5> texts_;
};
