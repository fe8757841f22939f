// Decoding of the parameters answer and of readings onto the status panel and the gauges.
#pragma once

#include <cstdint>

namespace lot5 {

class TForm1;

class TSensorStatus {
 public:
  explicit TSensorStatus(TForm1& form) : F(form) {}

  // Reads the 22-byte parameters frame in the receive buffer.
  void DecodeParameters(const uint8_t* frame);
  // Reads the 9-byte reading frame in the receive buffer.
  void ShowReading(const uint8_t* frame);
  void UpdateLevelGauge();

  int32_t Id1 = 0, Id2 = 0, Id3 = 0;
  int32_t FMin = 0, FMax = 0;
  int32_t PollMode = 0;
  int32_t ModeFlags = 0;
  int32_t Temperature = 0;
  int32_t FEmpty = 0, FFull = 0;
  int32_t CodeRange = 0;
  int32_t Version = 0;
  int32_t OutputForm = -1;
  int32_t LevelCode = 0;
  int32_t Frequency = 0;
  int32_t GaugeFrequency = 0;
  uint8_t Id3Low = 0;
  bool WriteVerifyPending = false;

 private:
  TForm1& F;
};

}  // namespace lot5
