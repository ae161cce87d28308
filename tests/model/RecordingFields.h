// Field texts for a run under test: the window's start-up texts unless a test sets others, and a
// log of every read, so that the order the run reads and converts the fields can be checked.
#pragma once

#include "FieldTexts.h"

#include <array>
#include <string>
#include <vector>

class RecordingFields : public model::FieldTexts {
public:
    std::string text(model::Field field) const override {
        reads.push_back(field);
        return texts[static_cast<std::size_t>(field)];
    }

    void set(model::Field field, std::string text) {
        texts[static_cast<std::size_t>(field)] = std::move(text);
    }

    // Edit1 to Edit5: initial contamination, C, D, ph, t.
    std::array<std::string, 5> texts{"300", "100", "90", "5", "10"};
    mutable std::vector<model::Field> reads;
};
