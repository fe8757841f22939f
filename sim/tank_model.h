// A tank with fuel in it and a level sensor standing in it: litres -> level -> raw frequency.
#pragma once

#include <cstdint>
#include <string>

namespace lot5::sim {

enum class TTankShape { Box, HorizontalCylinder, VerticalCylinder };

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

  double InnerHeightMm() const;
  double CapacityL() const;
  double VolumeAtLevel(double levelMm) const;
  double LevelAtVolume(double litres) const;
  double LevelMm() const { return LevelAtVolume(VolumeL); }

  void SetVolume(double litres);
  void Pour(double litres) { SetVolume(VolumeL + litres); }
  void Drain(double litres) { SetVolume(VolumeL - litres); }
  void SetLevel(double levelMm) { SetVolume(VolumeAtLevel(levelMm)); }

  // Raw frequency of the probe at the present level, without noise.
  double Frequency() const;
  // The frequency a reading carries: with noise, rounded, limited to 16 bits.
  uint16_t SampleFrequency();

  std::string Describe() const;
};

// Level code for a raw frequency from the calibration stored in the sensor: 0 at fEmpty,
// the top of the range at fFull. codeRange: 0 1024, 1 2048, 2 (and 3) 4096.
int LevelCodeFor(int frequency, int fEmpty, int fFull, int codeRange);

}  // namespace lot5::sim
