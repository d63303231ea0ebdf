// The XMS driver (INT 2Fh 4300h/4310h and the driver entry point).
#pragma once

#include <cstdint>

namespace platform {

// Every call gives AX and, when AX is 0, the driver's error code in BL.
struct XmsReply {
  std::uint16_t ax = 0;
  std::uint8_t bl = 0;
};

bool XmsDriverInstalled() noexcept;  // 4300h gives 80h
XmsReply XmsQueryFree() noexcept;    // 08h: AX = largest free block in KB
XmsReply XmsAllocate(std::uint16_t kb, std::uint16_t& handle) noexcept;  // 09h
XmsReply XmsFree(std::uint16_t handle) noexcept;                         // 0Ah

// 0Bh: moves `length` bytes. A handle of 0 stands for conventional memory; on this machine the
// conventional side is given as a pointer, the other side by handle and offset.
XmsReply XmsMoveToBlock(std::uint16_t handle, std::uint32_t offset, const void* source,
                        std::uint32_t length) noexcept;
XmsReply XmsMoveFromBlock(std::uint16_t handle, std::uint32_t offset, void* destination,
                          std::uint32_t length) noexcept;

}  // namespace platform
