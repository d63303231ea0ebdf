#include <gtest/gtest.h>

#include <cstring>

#include "platform/MachineReset.h"
#include "platform/Xms.h"

namespace {

TEST(XmsDriver, AllocatesFromTheFreeMemoryAndGivesItBack) {
  platform::detail::ResetXms(true, 100);
  EXPECT_EQ(platform::XmsQueryFree().ax, 100);
  std::uint16_t handle = 0;
  platform::XmsReply reply = platform::XmsAllocate(101, handle);
  EXPECT_EQ(reply.ax, 0);
  EXPECT_EQ(reply.bl, 0xA0);
  ASSERT_EQ(platform::XmsAllocate(60, handle).ax, 1);
  EXPECT_EQ(platform::XmsQueryFree().ax, 40);
  EXPECT_EQ(platform::XmsFree(handle).ax, 1);
  EXPECT_EQ(platform::XmsFree(handle).bl, 0xA2);
  EXPECT_EQ(platform::XmsQueryFree().ax, 100);
}

TEST(XmsDriver, MovesEvenLengthsWithinTheBlock) {
  platform::detail::ResetXms(true, 16);
  std::uint16_t handle = 0;
  ASSERT_EQ(platform::XmsAllocate(1, handle).ax, 1);
  const std::uint8_t data[4] = {1, 2, 3, 4};
  std::uint8_t back[4] = {};
  struct Case {
    std::uint32_t length, offset;
    std::uint8_t error;  // 0 = the move succeeds
  };
  const Case cases[] = {{4, 1020, 0}, {3, 0, 0xA7}, {4, 1022, 0xA7}, {2, 1025, 0xA6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    platform::XmsMoveRecord move;
    move.length = c.length;
    move.destinationHandle = handle;
    move.destinationOffset = c.offset;
    const platform::XmsReply reply = platform::XmsMove(move, data, nullptr);
    EXPECT_EQ(reply.ax == 0 ? reply.bl : 0, c.error);
  }
  platform::XmsMoveRecord move;
  move.length = 4;
  move.sourceHandle = handle;
  move.sourceOffset = 1020;
  ASSERT_EQ(platform::XmsMove(move, nullptr, back).ax, 1);
  EXPECT_EQ(std::memcmp(back, data, 4), 0);
  move.sourceHandle = 9;
  EXPECT_EQ(platform::XmsMove(move, nullptr, back).bl, 0xA3);
}

TEST(XmsDriver, AbsentDriverAnswersNothing) {
  platform::detail::ResetXms(false, 1000);
  EXPECT_FALSE(platform::XmsDriverInstalled());
  std::uint16_t handle = 0;
  EXPECT_EQ(platform::XmsAllocate(1, handle).ax, 0);
  EXPECT_EQ(platform::XmsQueryFree().ax, 0);
}

}  // namespace
