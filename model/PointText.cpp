#include "PointText.h"

#include <charconv>
#include <cmath>

namespace model {

namespace {

// Whole numbers within this bound print exactly as integers.
constexpr double kWholeBound = 9.0e18;

} // namespace

char* writeStepText(char* first, double step) noexcept {
    // The shortest text of a whole double may be scientific ("1e+06"); a step reads as a count.
    if (std::abs(step) < kWholeBound && std::trunc(step) == step)
        return std::to_chars(first, first + kPointTextChars, static_cast<long long>(step)).ptr;
    return writeLoadText(first, step);
}

char* writeLoadText(char* first, double load) noexcept {
    return std::to_chars(first, first + kPointTextChars, load).ptr;
}

std::string stepText(double step) {
    char text[kPointTextChars];
    return std::string(text, writeStepText(text, step));
}

std::string loadText(double load) {
    char text[kPointTextChars];
    return std::string(text, writeLoadText(text, load));
}

} // namespace model
