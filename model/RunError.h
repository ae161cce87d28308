// Base of every error that ends a contamination run; what() is the text shown to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace model {

class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace model
