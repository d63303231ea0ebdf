// The Sphere style's geometry: rotation matrices and the mapping of a screen pixel through a
// rotated sphere onto the complex plane.
#pragma once

#include <array>
#include <cstdint>

#include "engine/iterate/Complex.h"

namespace engine {

using Matrix3 = std::array<std::array<Extended, 3>, 3>;

// Rows (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a) with a = degrees * pi / 180.
Matrix3 RotationX(Extended degrees) noexcept;
// Rows (cos a, 0, sin a), (0, 1, 0), (-sin a, 0, cos a).
Matrix3 RotationY(Extended degrees) noexcept;
// b_i = M_i1 a1 + M_i2 a2 + M_i3 a3.
void ApplyMatrix(const Matrix3& m, Extended a1, Extended a2, Extended a3, Extended& b1,
                 Extended& b2, Extended& b3) noexcept;

// The sphere's placement for one drawing, taken from the current fractal.
struct SphereGeometry {
  std::int32_t halfWidth = 0;
  std::int32_t halfHeight = 0;
  std::int32_t radius = 0;
  Extended centreX = 0.0L;
  Extended centreY = 0.0L;
  Extended scale = 0.0L;  // one radius in plane units
  Matrix3 rx{};
  Matrix3 ry{};
};

// False when the pixel lies off the sphere. Otherwise (x, y) is the plane point seen there: the
// hemisphere facing the viewer, rotated about Y and then X, projected stereographically from
// (0, 0, 1). The sphere's centre shows the window's centre; screen rows grow downwards while
// plane y grows upwards, as in the other styles.
bool SphereMap(const SphereGeometry& sphere, std::int32_t px, std::int32_t py, Extended& x,
               Extended& y) noexcept;
// The same for pictures beyond the screen's 16-bit coordinates.
bool SphereMapWide(const SphereGeometry& sphere, std::int64_t px, std::int64_t py, Extended& x,
                   Extended& y) noexcept;

}  // namespace engine
