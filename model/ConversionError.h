// A field text that is not a whole number in the accepted forms; the message quotes the text, and
// field() names the input field it came from once the run that read it has said so.
#pragma once

#include "FieldTexts.h"
#include "RunError.h"

#include <optional>
#include <string_view>

namespace model {

class ConversionError : public RunError {
public:
    explicit ConversionError(std::string_view text)
        : RunError("'" + std::string(text) + "' is not a valid integer value") {}

    std::optional<Field> field() const noexcept { return field_; }
    void setField(Field field) noexcept { field_ = field; }

private:
    std::optional<Field> field_;
};

} // namespace model
