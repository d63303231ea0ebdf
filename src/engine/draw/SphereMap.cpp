/*
 * Finds the plane point that a pixel shows on a rotated sphere. The rotation builders make the
 * matrices a caller stores in the geometry; the mapping then only reads them. A pixel offset is
 * scaled to the unit sphere, lifted to its depth, turned by ry and then rx, and projected. Both
 * matrices must be filled first, since zero matrices send each pixel on the sphere to the centre
 * point.
 */
#include "engine/draw/SphereMap.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {
Extended Radians(Extended degrees) noexcept {
  return degrees * std::numbers::pi_v<Extended> / 180.0L;
}
}  // namespace

Matrix3 RotationX(Extended degrees) noexcept {
  const Extended a = Radians(degrees);
  const Extended c = std::cos(a), s = std::sin(a);
  return Matrix3{{{1.0L, 0.0L, 0.0L}, {0.0L, c, s}, {0.0L, -s, c}}};
}

Matrix3 RotationY(Extended degrees) noexcept {
  const Extended a = Radians(degrees);
  const Extended c = std::cos(a), s = std::sin(a);
  return Matrix3{{{c, 0.0L, s}, {0.0L, 1.0L, 0.0L}, {-s, 0.0L, c}}};
}

void ApplyMatrix(const Matrix3& m, Extended a1, Extended a2, Extended a3, Extended& b1,
                 Extended& b2, Extended& b3) noexcept {
  const Extended r1 = m[0][0] * a1 + m[0][1] * a2 + m[0][2] * a3;
  const Extended r2 = m[1][0] * a1 + m[1][1] * a2 + m[1][2] * a3;
  const Extended r3 = m[2][0] * a1 + m[2][1] * a2 + m[2][2] * a3;
  b1 = r1;
  b2 = r2;
  b3 = r3;
}

bool SphereMap(const SphereGeometry& sphere, std::int32_t px, std::int32_t py, Extended& x,
               Extended& y) noexcept {
  // Pixel coordinates are taken as the 16-bit values a screen position fits in.
  return SphereMapWide(sphere, static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), x, y);
}

bool SphereMapWide(const SphereGeometry& sphere, std::int64_t px, std::int64_t py, Extended& x,
                   Extended& y) noexcept {
  const std::int64_t dx = px - static_cast<std::int64_t>(sphere.halfWidth);
  const std::int64_t dy = py - static_cast<std::int64_t>(sphere.halfHeight);
  const std::int64_t r = sphere.radius;
  // The radius is a divisor below, so a sphere without extent counts as missed.
  if (r <= 0) return false;
  if (dx * dx + dy * dy > r * r) return false;
  const Extended u = static_cast<Extended>(dx) / static_cast<Extended>(r);
  const Extended v = static_cast<Extended>(dy) / static_cast<Extended>(r);
  // The minus picks the hemisphere facing the viewer. At the rim rounding can leave the difference
  // just below 0, and fabs keeps the root from becoming NaN.
  const Extended w = -std::sqrt(std::fabs(1.0L - (u * u + v * v)));
  Extended u1 = 0.0L, v1 = 0.0L, w1 = 0.0L;
  ApplyMatrix(sphere.ry, u, v, w, u1, v1, w1);
  Extended u2 = 0.0L, v2 = 0.0L, w2 = 0.0L;
  ApplyMatrix(sphere.rx, u1, v1, w1, u2, v2, w2);
  // This is the projection pole, where 1 - w2 would divide by 0.
  if (w2 == 1.0L) {
    x = sphere.centreX;
    y = sphere.centreY;
    return true;
  }
  // Unrotated, the pixel one radius right of the middle has u2 = 1 and w2 = 0, giving centreX +
  // scale.
  x = u2 / (1.0L - w2) * sphere.scale + sphere.centreX;
  // Pixels below the centre (v > 0) show smaller y, as rows do in the flat styles.
  y = sphere.centreY - v2 / (1.0L - w2) * sphere.scale;
  return true;
}

}  // namespace engine
