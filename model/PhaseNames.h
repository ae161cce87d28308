// The three phases of a run by the names the CSV output and session files give them, in run order;
// a phase's index is its number less one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace model {

inline constexpr std::size_t kPhaseCount = 3;
inline constexpr std::array<std::string_view, kPhaseCount> kPhaseNames = {"soluble", "suspended",
                                                                          "total"};

} // namespace model
