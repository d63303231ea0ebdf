// The 80-bit extended real and the guarded conversions every layer uses.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended real");

namespace platform {

using Extended = long double;

constexpr std::size_t kExtendedBytes = 10;

// Files carry an extended real as its 10 significant bytes, little-endian.
inline void StoreExtended(Extended value, std::uint8_t* out) noexcept {
  std::memcpy(out, &value, kExtendedBytes);
}

inline Extended LoadExtended(const std::uint8_t* in) noexcept {
  Extended value = 0.0L;  // clears the padding bytes the copy leaves alone
  std::memcpy(&value, in, kExtendedBytes);
  return value;
}

// Truncation toward zero to a signed 32-bit integer; NaN or a value outside the range gives
// `outOfRange`. Never undefined behaviour.
inline std::int32_t TruncToInt32(Extended value, std::int32_t outOfRange = 0) noexcept {
  if (!(value > -2147483649.0L && value < 2147483648.0L)) return outOfRange;
  return static_cast<std::int32_t>(value);
}

// Truncation toward zero to a signed 64-bit integer, guarded the same way.
inline std::int64_t TruncToInt64(Extended value, std::int64_t outOfRange = 0) noexcept {
  if (!(value > -9223372036854775808.0L && value < 9223372036854775808.0L)) return outOfRange;
  return static_cast<std::int64_t>(value);
}

// The low 16 bits of the value truncated toward zero (as a 16-bit register would keep them);
// NaN or a value beyond the 64-bit range gives `outOfRange`.
inline std::uint16_t TruncToLow16(Extended value, std::uint16_t outOfRange = 0) noexcept {
  if (!(value > -9223372036854775808.0L && value < 9223372036854775808.0L)) return outOfRange;
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

}  // namespace platform
