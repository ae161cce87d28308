// Colours of the program's palette as 0xRRGGBB values; the model tags each point with one.
#pragma once

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clYellow = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
