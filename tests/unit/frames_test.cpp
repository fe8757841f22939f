#include "link/frames.h"

#include <gtest/gtest.h>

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

TEST(ResponseLength, TableOfCodes) {
  for (int c : {1, 3, 4, 8, 9, 11, 12, 13, 14, 16, 19, 26, 27, 29, 30, 31}) {
    EXPECT_EQ(ResponseLength(c), 2) << c;
  }
  EXPECT_EQ(ResponseLength(2), 5);
  EXPECT_EQ(ResponseLength(5), 19);
  EXPECT_EQ(ResponseLength(6), 6);
  EXPECT_EQ(ResponseLength(7), 6);
  for (int c : {0, 10, 15, 17, 18, 20, 21, 22, 23, 24, 25, 28, 32, 100, 255}) {
    EXPECT_EQ(ResponseLength(c), 0) << c;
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
