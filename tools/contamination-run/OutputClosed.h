// Thrown by a writing series when its stream failed, typically because the reader has gone away
// (`| head`) while SIGPIPE is ignored; without it an endless run would write into the void.
#pragma once

#include <stdexcept>

class OutputClosed : public std::runtime_error {
public:
    explicit OutputClosed(int error) : std::runtime_error("output failed"), error_(error) {}

    int error() const noexcept { return error_; }

private:
    int error_;
};
