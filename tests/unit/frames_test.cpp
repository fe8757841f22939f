#include "link/frames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lot5 {
namespace {

TEST(Crc8, StandardCheckValueAndCommand5ToSensor1) {
  const std::string digits = "123456789";
  EXPECT_EQ(Crc8(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xA1);
  // Bitwise reference of CRC-8/MAXIM, independent of the table form.
  auto bitwise = [](const std::vector<uint8_t>& v) {
    uint8_t crc = 0;
    for (uint8_t b : v) {
      crc ^= b;
      for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
    }
    return crc;
  };
  const std::vector<uint8_t> cmd5{0x31, 0x01, 0x05};
  EXPECT_EQ(Crc8(cmd5.data(), 3), bitwise(cmd5));
  for (int a = 0; a < 256; ++a) {
    const std::vector<uint8_t> f{0x31, static_cast<uint8_t>(a), 0x07, 0x55, 0xAA};
    ASSERT_EQ(Crc8(f.data(), f.size()), bitwise(f)) << a;
  }
}

// Each answer code completes a frame after its body length L (payload and checksum); any other
// code is dropped at once and its bytes are taken as noise.
TEST(FrameReceiver, EachCodeCompletesAfterItsLength) {
  std::map<int, int> length;
  for (int c : {1, 3, 4, 8, 9, 11, 12, 13, 14, 16, 19, 26, 27, 29, 30, 31}) length[c] = 2;
  length[2] = 5;
  length[5] = 19;
  length[6] = 6;
  length[7] = 6;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    TFrameReceiver r;
    EXPECT_FALSE(r.Receive(kResponseStart));
    EXPECT_FALSE(r.Receive(0x01));
    EXPECT_FALSE(r.Receive(static_cast<uint8_t>(code)));
    const auto it = length.find(code);
    if (it == length.end()) {
      // Dropped: forty more bytes (none a start byte) complete nothing.
      for (int i = 0; i < 40; ++i) ASSERT_FALSE(r.Receive(0x11));
      continue;
    }
    for (int i = 1; i < it->second; ++i) ASSERT_FALSE(r.Receive(0x11)) << i;
    EXPECT_TRUE(r.Receive(0x11));
    EXPECT_EQ(r.BodyLength, it->second);
  }
}

TEST(FrameReceiver, SkipsNoiseRejectsUnknownCodesAndKeepsStateAcrossCalls) {
  TFrameReceiver r;
  int frames = 0;
  // Noise before the start byte, then a rejected code (10), then a good 5-byte frame.
  for (uint8_t b : {0x00, 0x31, 0xFF, 0x3E, 0x01, 10, 0x3E, 0x02, 4, 0x00}) {
    frames += r.Receive(b);
  }
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(r.State, TReceiverState::rsPayload);
  EXPECT_TRUE(r.Receive(0x77));
  EXPECT_EQ(r.BodyLength, 2);
  EXPECT_EQ(r.Buffer[1], 0x02);
  EXPECT_EQ(r.Buffer[4], 0x77);
  EXPECT_EQ(r.State, TReceiverState::rsWaitStart);
}

}  // namespace
}  // namespace lot5

namespace lot5 {
namespace {

TEST(FrameReceiver, DropsAFrameThatWouldPassTheBufferLimit) {
  TFrameReceiver r;
  r.State = TReceiverState::rsPayload;
  r.Stored = kReceiveBufferSize;
  r.Expected = 3;
  r.Buffer.back() = 0x11;
  EXPECT_FALSE(r.Receive(0x99));
  EXPECT_EQ(r.State, TReceiverState::rsWaitStart);
  EXPECT_EQ(r.Buffer.back(), 0x11);
}

}  // namespace
}  // namespace lot5
