// The sensor's last answers shown on the status panel, the calibration tab's level gauge and
// the tank tab's reading.
#pragma once

#include <cstdint>

#include "link/answers.h"
#include "view/views.h"

namespace lot5 {

// What the other owners read of the sensor.
struct TSensorValues {
  int32_t Id1 = 0, Id2 = 0, Id3 = 0;
  int32_t FMin = 0, FMax = 0;
  int32_t Temperature = 0;
  int32_t FEmpty = 0, FFull = 0;
  int32_t CodeRange = 0;
  int32_t Version = 0;
  int32_t OutputForm = -1;  // -1 until the first parameters
  int32_t LevelCode = 0;
  int32_t Frequency = 0;
  // The frequency the level gauge shows (held at 35000 on the frequency scale); points and
  // calibration presses take this one.
  int32_t GaugeFrequency = 0;
};

class TSensorStatus {
 public:
  TSensorStatus(TStatusPanel& panel, TCalibrationTab& calibration, TTankTab& tank)
      : panel_(panel), calibration_(calibration), tank_(tank) {}

  void Start();
  // Command 2's identity, as the sensor sent it.
  void ShowIdentity(const TSensorIdentity& id);
  void ShowParameters(const TSensorParameters& p);
  void ShowReading(const TSensorReading& r);
  void UpdateLevelGauge();
  // Values kept from a link that is down are greyed, their texts kept; fresh ones are not.
  void ShowStale(bool stale);
  bool Stale() const { return stale_; }

  const TSensorValues& Values() const { return values_; }

 private:
  TStatusPanel& panel_;
  TCalibrationTab& calibration_;
  TTankTab& tank_;
  TSensorValues values_;
  bool stale_ = false;
};

}  // namespace lot5
