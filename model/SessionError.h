// A session that cannot be read or written; the message says what is wrong, without the file's
// name, which the caller adds.
#pragma once

#include <stdexcept>
#include <string>

namespace model {

class SessionError : public std::runtime_error {
public:
    explicit SessionError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace model
