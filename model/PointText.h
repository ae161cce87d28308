// The texts a point's step and load take in CSV output: the step as a whole number, the load in
// the shortest text that reads back to exactly the same double. Every CSV writer uses these.
#pragma once

#include <cstddef>
#include <string>

namespace model {

// Room that is always enough for one of the texts.
inline constexpr std::size_t kPointTextChars = 32;

// Write the text at `first`, which has kPointTextChars free, and return its end.
// A step that is not a whole number (never so for a run's points) gets the shortest text too.
char* writeStepText(char* first, double step) noexcept;
char* writeLoadText(char* first, double load) noexcept;

std::string stepText(double step);
std::string loadText(double load);

} // namespace model
