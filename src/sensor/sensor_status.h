// The sensor's last answers, kept for the other owners and shown on the status panel, which is
// written only here (but for the enabling that goes with the sensor tabs and "Обновить").
#pragma once

#include <cstdint>

#include "link/answers.h"
#include "link/link.h"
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
  // The frequency the calibration tab's level gauge shows (held at 35000 on the frequency
  // scale); points and calibration presses take this one.
  int32_t GaugeFrequency = 0;
};

class TSensorStatus : private ILinkEvents {
 public:
  TSensorStatus(TStatusPanel& panel, TLink& link) : panel_(panel) { link.Subscribe(*this); }

  void Start();
  // Values kept from a link that is down are greyed, their texts kept; fresh ones are not.
  void ShowStale(bool stale);
  bool Stale() const { return stale_; }
  // The level gauge reads codes (a sensor giving codes, and the calibration tab's scale box on
  // "Code"): the gauge frequency is not held at the top of the frequency scale. The hold applies from the next reading, or at once
  // with HoldGaugeFrequency.
  void SetCodeScale(bool code) { codeScale_ = code; }
  void HoldGaugeFrequency();

  const TSensorValues& Values() const { return values_; }

 private:
  // Command 2's identity, as the sensor sent it.
  void IdentityReceived(const TSensorIdentity& id) override;
  void ParametersDecoded(const TSensorParameters& p) override;
  void ReadingReceived(const TSensorReading& r, bool streamed) override;
  void LinkLost(const std::string&) override { ShowStale(true); }
  void NotFound() override { ShowStale(true); }

  TStatusPanel& panel_;
  TSensorValues values_;
  bool stale_ = false;
  bool codeScale_ = false;
};

}  // namespace lot5
