#include "graphics/XmsBlock.h"

#include <cstring>

namespace graphics {

namespace {

bool Record(platform::XmsReply reply) {
  xmsError = reply.ax == 0 ? reply.bl : 0;
  return reply.ax != 0;
}

// One move between the block and conventional memory; the length must be even.
bool MoveToBlock(std::uint16_t handle, std::uint32_t offset, const void* source,
                 std::uint32_t length) {
  XmsMoveRecord move;
  move.length = length;
  move.destinationHandle = handle;
  move.destinationOffset = offset;
  graphics::XmsMove(move, source, nullptr);
  return xmsError == 0;
}

bool MoveFromBlock(std::uint16_t handle, std::uint32_t offset, void* destination,
                   std::uint32_t length) {
  XmsMoveRecord move;
  move.length = length;
  move.sourceHandle = handle;
  move.sourceOffset = offset;
  graphics::XmsMove(move, nullptr, destination);
  return xmsError == 0;
}

}  // namespace

void XmsInit() noexcept {
  xmsPresent = XmsDetect() == 0;
}

std::uint8_t XmsDetect() noexcept {
  xmsError = 0;
  return platform::XmsDriverInstalled() ? 0 : 1;
}

std::uint16_t XmsQueryFree() noexcept {
  const platform::XmsReply reply = platform::XmsQueryFree();
  Record(reply);
  return reply.ax;
}

std::uint16_t XmsAllocate(std::uint16_t kb) noexcept {
  std::uint16_t handle = 0;
  return Record(platform::XmsAllocate(kb, handle)) ? handle : 0;
}

void XmsFree(std::uint16_t handle) noexcept {
  Record(platform::XmsFree(handle));
}

void XmsMove(const XmsMoveRecord& move, const void* source, void* destination) noexcept {
  Record(platform::XmsMove(move, source, destination));
}

std::uint32_t XmsFreeKB() noexcept {
  return xmsPresent ? XmsQueryFree() : 0;
}

bool XmsBlock::Init() noexcept {
  size = 0;
  position = 0;
  return xmsPresent;
}

void XmsBlock::Done() noexcept {
  Release();
}

bool XmsBlock::Allocate(std::int32_t bytes) noexcept {
  if (!xmsPresent || size != 0) return false;
  // A block of no bytes could never be released (size 0 means "no block"), and the driver takes
  // at most 65535 KB in one call.
  if (bytes <= 0) return false;
  const std::int64_t kb = (std::int64_t{bytes} + 1023) / 1024;
  if (kb > 0xFFFF) return false;
  const std::uint16_t newHandle = XmsAllocate(static_cast<std::uint16_t>(kb));
  if (xmsError != 0) return false;
  handle = newHandle;
  size = static_cast<std::int32_t>(kb * 1024);
  position = 0;
  return true;
}

bool XmsBlock::Release() noexcept {
  if (!xmsPresent || size <= 0) return false;
  XmsFree(handle);
  size = 0;
  position = 0;
  return xmsError == 0;
}

// The block offset of the word that holds byte `last` for an odd count's last byte: the word
// starting there, or the block's last word when that one would run past the end.
std::uint32_t XmsBlock::TailWord(std::uint32_t last) const noexcept {
  const auto blockSize = static_cast<std::uint32_t>(size);
  return last + 2 <= blockSize ? last : blockSize - 2;
}

// The driver moves even lengths only. An odd count moves its even part directly and its last
// byte through a word of the block, read and written back, so neither side is touched beyond
// the count.
bool XmsBlock::Write(const void* source, std::uint16_t count) noexcept {
  if (std::int64_t{position} + count > size) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(source);
  const std::uint32_t start = static_cast<std::uint32_t>(position);
  const std::uint32_t even = count & ~1u;
  bool ok = even == 0 || MoveToBlock(handle, start, bytes, even);
  if ((count & 1u) != 0) {
    const std::uint32_t last = start + count - 1;
    const std::uint32_t word = TailWord(last);
    std::uint8_t pair[2] = {0, 0};
    ok = MoveFromBlock(handle, word, pair, 2) && ok;
    pair[last - word] = bytes[count - 1];
    ok = MoveToBlock(handle, word, pair, 2) && ok;
  }
  position += static_cast<std::int32_t>((count + 1u) & ~1u);
  if (!ok && xmsError == 0) xmsError = 0xA7;
  return ok;
}

bool XmsBlock::Read(void* destination, std::uint16_t count) noexcept {
  if (!xmsPresent || std::int64_t{position} + count > size) return false;
  auto* bytes = static_cast<std::uint8_t*>(destination);
  const std::uint32_t start = static_cast<std::uint32_t>(position);
  const std::uint32_t even = count & ~1u;
  bool ok = even == 0 || MoveFromBlock(handle, start, bytes, even);
  if ((count & 1u) != 0) {
    const std::uint32_t last = start + count - 1;
    const std::uint32_t word = TailWord(last);
    std::uint8_t pair[2] = {0, 0};
    ok = MoveFromBlock(handle, word, pair, 2) && ok;
    bytes[count - 1] = pair[last - word];
  }
  position += count;
  if (!ok && xmsError == 0) xmsError = 0xA7;
  return ok;
}

bool XmsBlock::Seek(std::int32_t offset) noexcept {
  if (offset < 0 || offset >= size) return false;
  position = offset;
  return true;
}

}  // namespace graphics
