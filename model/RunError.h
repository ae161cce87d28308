// Base of every error that ends a contamination run. message() is the whole text shown to the
// user, NUL characters included; what() is the same text as a C string, so it ends at a NUL.
#pragma once

#include <stdexcept>
#include <string>

namespace model {

class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message)
        : std::runtime_error(message), message_(message) {}

    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

} // namespace model
