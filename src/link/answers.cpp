/*
 * Reads fields at fixed offsets, the payload starting at byte 3; lengths are not checked, so
 * callers must pass a complete frame.
 */
#include "link/answers.h"

namespace lot5 {

namespace {
// Low byte first: 0x34, 0x12 gives 0x1234.
int32_t U16(const uint8_t* p) {
  return p[0] | p[1] << 8;
}
}  // namespace

TSensorIdentity DecodeIdentity(const uint8_t* frame) {
  return {frame[3], frame[4], U16(frame + 5)};
}

TSensorParameters DecodeParameters(const uint8_t* frame) {
  TSensorParameters p;
  p.Id1 = frame[3];
  p.Id2 = frame[4];
  p.Id3 = U16(frame + 5);
  p.Id3Low = frame[5];
  p.FMax = U16(frame + 7);
  p.FMin = U16(frame + 9);
  p.PollMode = frame[11];
  p.ModeFlags = frame[12];
  p.OutputOff = (p.ModeFlags & 1) != 0;
  p.LongAveraging = (p.ModeFlags & 2) != 0;
  // Flags 0x0A give 2 here, the 4096 range, with LongAveraging set.
  p.CodeRange = (p.ModeFlags >> 2) & 3;
  // The byte is signed: 0xF6 is -10.
  p.Temperature = static_cast<int8_t>(frame[13]);
  p.FEmpty = U16(frame + 14);
  p.FFull = U16(frame + 16);
  p.Version = frame[19] >> 1;
  p.OutputForm = frame[19] & 1;
  return p;
}

TSensorReading DecodeReading(const uint8_t* frame) {
  return {static_cast<int8_t>(frame[3]), U16(frame + 4), U16(frame + 6)};
}

}  // namespace lot5
