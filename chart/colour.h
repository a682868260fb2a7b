#pragma once

#include <cstdint>

namespace chart {

/// An RGB colour, 8 bits a component.
struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour clWhite{255, 255, 255};  ///< chart field, label background
inline constexpr Colour clBlue{0, 0, 255};       ///< grid, axes, frame
inline constexpr Colour clRed{255, 0, 0};        ///< curve points
inline constexpr Colour clBlack{0, 0, 0};        ///< the pen of a new canvas; label text

}  // namespace chart
