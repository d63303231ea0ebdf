// The XMS interface and one block of extended memory read and written like a file.
#pragma once

#include <cstdint>

#include "platform/Xms.h"

namespace graphics {

using XmsMoveRecord = platform::XmsMoveRecord;
static_assert(sizeof(XmsMoveRecord) == 16, "the XMS move record is 16 bytes");

// An XMS driver was found; true until the start-up test fails.
inline bool xmsPresent = true;
// The driver's error code (BL) of the last call that failed; 0 after a call that succeeded.
inline std::uint8_t xmsError = 0;

// Start-up: looks for the driver once and sets xmsPresent.
void XmsInit() noexcept;

// The driver calls. Each clears xmsError first and stores BL when the call fails.
std::uint8_t XmsDetect() noexcept;  // 0 = driver found, 1 = none
std::uint16_t XmsQueryFree() noexcept;
std::uint16_t XmsAllocate(std::uint16_t kb) noexcept;
void XmsFree(std::uint16_t handle) noexcept;
// The conventional side of the move (handle 0) is given as a pointer on this machine.
void XmsMove(const XmsMoveRecord& move, const void* source, void* destination) noexcept;

// Largest free block in KB, 0 without a driver.
std::uint32_t XmsFreeKB() noexcept;

// Invariant: size > 0 exactly while a block is held; position is the offset of the next
// transfer.
struct XmsBlock {
  XmsMoveRecord move;
  std::uint16_t handle = 0;
  std::int32_t size = 0;
  std::int32_t position = 0;

  bool Init() noexcept;  // gives xmsPresent
  void Done() noexcept;
  bool Allocate(std::int32_t bytes) noexcept;  // rounds up to whole KB
  bool Release() noexcept;
  // Moves count bytes at position. The position advances by count rounded up to even (Write)
  // or by count (Read), also when the driver reports a failure.
  bool Write(const void* source, std::uint16_t count) noexcept;
  bool Read(void* destination, std::uint16_t count) noexcept;
  bool Seek(std::int32_t offset) noexcept;  // only offsets inside the block

 private:
  std::uint32_t TailWord(std::uint32_t last) const noexcept;
};

}  // namespace graphics
