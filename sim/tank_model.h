// A tank with fuel in it and a level sensor standing in it: litres -> level -> raw frequency.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace lot5::sim {

enum class TTankShape { Box, HorizontalCylinder, VerticalCylinder };

// How the fuel moves: a pour runs at a flow rate, and the surface swings while it runs and
// for a while after it (a damped oscillation). All zero: a pour is there at once, calm.
struct TTankMotion {
  double FlowLps = 0;  // litres a second a pour runs at; 0: at once
  double SloshMm = 0;  // the swing's amplitude while a pour runs and as it ends
  double SloshPeriodS = 1.5;
  double SloshDecayS = 4;  // the time constant of its decay once the pour has ended
};

// Realistic motion for the program's practice and demo: a can poured at 1 l/s, a swing of
// 8 mm with a period of 1.5 s dying away over about 10 s.
inline constexpr TTankMotion kRealisticMotion{1.0, 8.0, 1.5, 4.0};
inline constexpr double kRealisticNoiseHz = 2;

struct TTankModel {
  TTankShape Shape = TTankShape::Box;
  // Box: length x width x height. Horizontal cylinder: LengthMm along the axis and
  // DiameterMm. Vertical cylinder: DiameterMm and HeightMm.
  double LengthMm = 1000;
  double WidthMm = 500;
  double HeightMm = 1000;
  double DiameterMm = 600;

  double VolumeL = 0;

  // The probe: its measuring part starts SensorOffsetMm above the bottom and is
  // SensorLengthMm long. Its frequency falls linearly from FDry (dry) to FWet (covered).
  double SensorLengthMm = 1000;
  double SensorOffsetMm = 0;
  double FDry = 28000;
  double FWet = 8000;

  // Deterministic noise: each reading adds a value in -NoiseHz..+NoiseHz.
  double NoiseHz = 0;
  uint32_t NoiseState = 12345;

  TTankMotion Motion;
  // Litres of a pour still to run in, and the time the model has been moved on to.
  double PendingL = 0;
  int64_t NowUs = 0;

  double InnerHeightMm() const;
  double CapacityL() const;
  double VolumeAtLevel(double levelMm) const;
  double LevelAtVolume(double litres) const;
  double LevelMm() const { return LevelAtVolume(VolumeL); }

  // A calm tank holding that much at once (a pour still running is dropped).
  void SetVolume(double litres);
  // Starts a pour now: it runs in at the flow rate, with the swing.
  void Pour(double litres);
  void Drain(double litres) { SetVolume(VolumeL - litres); }
  void SetLevel(double levelMm) { SetVolume(VolumeAtLevel(levelMm)); }
  // Moves the fuel on to the time (microseconds; earlier times are ignored).
  void Advance(int64_t atUs);
  bool Pouring() const { return PendingL > 0; }
  // The surface's swing above its resting level now.
  double SloshMm() const;
  // When the swing of the last pour has died down within ±bandMm for good: its end plus the
  // decay to that band; the start of a calm tank's time (0) before any pour, INT64_MAX while
  // one runs.
  int64_t SettledUs(double bandMm) const;

  // Raw frequency of the probe at the present level and swing, without noise.
  double Frequency() const;
  // The frequency a reading carries: with noise, rounded, limited to 16 bits.
  uint16_t SampleFrequency();

  std::string Describe() const;

 private:
  int64_t swingStartUs_ = -1;  // -1: calm
  int64_t pourEndUs_ = -1;     // the end of the last pour
};

// Level code for a raw frequency from the calibration stored in the sensor: 0 at fEmpty,
// the top of the range at fFull. codeRange: 0 1024, 1 2048, 2 (and 3) 4096.
int LevelCodeFor(int frequency, int fEmpty, int fFull, int codeRange);

}  // namespace lot5::sim
