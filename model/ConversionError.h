// A field text that is not a whole number in the accepted forms; the message quotes the text.
#pragma once

#include "RunError.h"

#include <string_view>

namespace model {

class ConversionError : public RunError {
public:
    explicit ConversionError(std::string_view text)
        : RunError("'" + std::string(text) + "' is not a valid integer value") {}
};

} // namespace model
