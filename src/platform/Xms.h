// The XMS driver (INT 2Fh 4300h/4310h and the driver entry point).
#pragma once

#include <cstdint>

namespace platform {

// Every call gives AX and, when AX is 0, the driver's error code in BL (80h not implemented,
// A0h no free memory, A1h no free handle, A2h invalid handle, A3h/A5h invalid source/destination
// handle, A4h/A6h invalid source/destination offset, A7h invalid length).
struct XmsReply {
  std::uint16_t ax = 0;
  std::uint8_t bl = 0;
};

// The driver's move structure, 16 bytes as the driver reads it. A handle of 0 stands for
// conventional memory, whose real-mode address (offset word, then segment word) the offset field
// would hold; on this machine the conventional side is handed to XmsMove as a pointer and that
// offset field is not read.
#pragma pack(push, 1)
struct XmsMoveRecord {
  std::uint32_t length = 0;  // must be even
  std::uint16_t sourceHandle = 0;
  std::uint32_t sourceOffset = 0;
  std::uint16_t destinationHandle = 0;
  std::uint32_t destinationOffset = 0;
};
#pragma pack(pop)
static_assert(sizeof(XmsMoveRecord) == 16, "the XMS move structure is 16 bytes");

bool XmsDriverInstalled() noexcept;  // 4300h gives 80h
XmsReply XmsQueryFree() noexcept;    // 08h: AX = largest free block in KB
XmsReply XmsAllocate(std::uint16_t kb, std::uint16_t& handle) noexcept;  // 09h
XmsReply XmsFree(std::uint16_t handle) noexcept;                         // 0Ah

// 0Bh: moves record.length bytes. `source` is read when the source handle is 0, `destination`
// is written when the destination handle is 0; the other pointer may be null.
XmsReply XmsMove(const XmsMoveRecord& record, const void* source, void* destination) noexcept;

}  // namespace platform
