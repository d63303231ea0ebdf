// The error codes that file and graphics operations return and the error box reports.
#pragma once

#include <cstdint>

using ErrorCode = std::uint8_t;

namespace error {
constexpr ErrorCode kNone = 0;
constexpr ErrorCode kMemory = 1;
constexpr ErrorCode kXmsMemory = 2;
constexpr ErrorCode kDiskRead = 3;
constexpr ErrorCode kDiskWrite = 4;
constexpr ErrorCode kNotPcx = 5;
constexpr ErrorCode kNotValueFile = 6;
constexpr ErrorCode kNoVesa = 9;
constexpr ErrorCode kVesaMode = 10;
}  // namespace error
