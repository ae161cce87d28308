// The run's field texts read live from the window's five edits, Edit1 to Edit5 in that order.
#pragma once

#include "FieldTexts.h"

#include <QLineEdit>
#include <array>

class EditFieldTexts : public model::FieldTexts {
public:
    explicit EditFieldTexts(std::array<const QLineEdit*, 5> edits) : edits_(edits) {}

    std::string text(model::Field field) const override {
        return edits_[static_cast<std::size_t>(field)]->text().toStdString();
    }

private:
    std::array<const QLineEdit*, 5> edits_;
};
