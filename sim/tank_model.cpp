/*
 * Models fuel in a tank over virtual time and turns its volume into a level and then a probe
 * frequency. The volume is the stored state; the level is derived from it by inverting the shape's
 * volume formula. Pour queues litres or adds them at once, and Advance lets queued litres in and
 * moves the clock, so it has to run before a pour or a sample that should see the present time.
 * Swing and noise touch only the frequency, not the volume.
 */
#include "tank_model.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace lot5::sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kMm3PerLitre = 1e6;
}  // namespace

double TTankModel::InnerHeightMm() const {
  return Shape == TTankShape::HorizontalCylinder ? DiameterMm : HeightMm;
}

double TTankModel::VolumeAtLevel(double levelMm) const {
  const double h = std::clamp(levelMm, 0.0, InnerHeightMm());
  switch (Shape) {
    case TTankShape::Box:
      return LengthMm * WidthMm * h / kMm3PerLitre;
    case TTankShape::VerticalCylinder:
      return kPi * DiameterMm * DiameterMm / 4 * h / kMm3PerLitre;
    case TTankShape::HorizontalCylinder: {
      // Area of the circular segment below the surface.
      const double r = DiameterMm / 2;
      // Negative above the half-way level, where the second term then adds area instead of taking
      // it away. With a diameter of 600 and a length of 1000, h = 300 gives d = 0, half the circle
      // and about 141.4 l. The clamps keep rounding from pushing acos or sqrt outside its domain.
      const double d = r - h;
      const double area = r * r * std::acos(std::clamp(d / r, -1.0, 1.0)) -
                          d * std::sqrt(std::max(0.0, 2 * r * h - h * h));
      return area * LengthMm / kMm3PerLitre;
    }
  }
  return 0;
}

double TTankModel::CapacityL() const {
  return VolumeAtLevel(InnerHeightMm());
}

double TTankModel::LevelAtVolume(double litres) const {
  if (litres <= 0) return 0;
  if (litres >= CapacityL()) return InnerHeightMm();
  // The volume grows monotonically with the level, so halving the interval is enough.
  double lo = 0, hi = InnerHeightMm();
  // Eighty halvings shrink the interval below what a double can resolve, so no tolerance is
  // needed.
  for (int i = 0; i < 80; ++i) {
    const double mid = (lo + hi) / 2;
    (VolumeAtLevel(mid) < litres ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

void TTankModel::SetVolume(double litres) {
  VolumeL = std::clamp(litres, 0.0, CapacityL());
  PendingL = 0;
  // Marks the tank calm; the swing methods test this first, so the old pour end may stay.
  swingStartUs_ = -1;
}

void TTankModel::Pour(double litres) {
  if (litres <= 0) {
    SetVolume(VolumeL + litres);
    return;
  }
  // A pour added to a running one keeps the phase of the swing, so the surface does not jump.
  if (!Pouring()) swingStartUs_ = NowUs;
  if (Motion.FlowLps > 0) {
    PendingL += litres;
    return;
  }
  VolumeL = std::clamp(VolumeL + litres, 0.0, CapacityL());
  pourEndUs_ = NowUs;
}

void TTankModel::Advance(int64_t atUs) {
  if (atUs <= NowUs) return;
  if (Pouring()) {
    const double runUs = PendingL / Motion.FlowLps * 1e6;
    const double dtUs = static_cast<double>(atUs - NowUs);
    if (runUs <= dtUs) {
      VolumeL = std::clamp(VolumeL + PendingL, 0.0, CapacityL());
      PendingL = 0;
      // The end is placed inside the step, so the decay does not depend on how coarsely time
      // advances: 10 l at 1 l/s from 0, advanced to 15 s, ends at 10 s and has already decayed for
      // 5 s.
      pourEndUs_ = NowUs + static_cast<int64_t>(std::llround(runUs));
    } else {
      const double litres = Motion.FlowLps * dtUs / 1e6;
      VolumeL = std::clamp(VolumeL + litres, 0.0, CapacityL());
      PendingL -= litres;
    }
  }
  NowUs = atUs;
}

double TTankModel::SloshMm() const {
  if (swingStartUs_ < 0 || Motion.SloshMm <= 0 || Motion.SloshPeriodS <= 0) return 0;
  double envelope = Motion.SloshMm;
  // While a pour runs, pourEndUs_ still belongs to the one before, hence the test of Pouring()
  // first.
  if (!Pouring() && NowUs > pourEndUs_) {
    if (Motion.SloshDecayS <= 0) return 0;
    envelope *= std::exp(-static_cast<double>(NowUs - pourEndUs_) / 1e6 / Motion.SloshDecayS);
  }
  const double t = static_cast<double>(NowUs - swingStartUs_) / 1e6;
  return envelope * std::sin(2 * kPi * t / Motion.SloshPeriodS);
}

int64_t TTankModel::SettledUs(double bandMm) const {
  if (Pouring()) return std::numeric_limits<int64_t>::max();
  if (swingStartUs_ < 0) return 0;
  const double amplitude = Motion.SloshPeriodS > 0 ? Motion.SloshMm : 0;
  if (amplitude <= bandMm) return pourEndUs_;
  if (Motion.SloshDecayS <= 0) return pourEndUs_;
  // Solves amplitude * exp(-t / decay) = band for t: 8 mm down to 1 mm with a decay of 4 s takes 4
  // * ln 8, about 8.3 s.
  return pourEndUs_ +
         static_cast<int64_t>(std::ceil(Motion.SloshDecayS * std::log(amplitude / bandMm) * 1e6));
}

double TTankModel::Frequency() const {
  const double level = std::clamp(LevelMm() + SloshMm(), 0.0, InnerHeightMm());
  const double wet = SensorLengthMm > 0
                         ? std::clamp((level - SensorOffsetMm) / SensorLengthMm, 0.0, 1.0)
                         : 0.0;
  // With the default probe, a level of 250 mm covers a quarter of it: 28000 - 0.25 * 20000 =
  // 23000.
  return FDry - wet * (FDry - FWet);
}

uint16_t TTankModel::SampleFrequency() {
  double f = Frequency();
  if (NoiseHz > 0) {
    // A fixed linear congruential sequence keeps runs reproducible.
    NoiseState = NoiseState * 1664525u + 1013904223u;
    // The high 24 bits are used because the low bits of such a sequence repeat quickly. u lies in
    // 0..1 without 1. Each noisy sample moves NoiseState on, so an extra call changes all later
    // readings.
    const double u = static_cast<double>(NoiseState >> 8) / static_cast<double>(1u << 24);
    f += (2 * u - 1) * NoiseHz;
  }
  return static_cast<uint16_t>(std::clamp(std::lround(f), 0L, 65535L));
}

std::string TTankModel::Describe() const {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  switch (Shape) {
    case TTankShape::Box:
      s << "box " << LengthMm << " x " << WidthMm << " x " << HeightMm << " mm";
      break;
    case TTankShape::HorizontalCylinder:
      s << "horizontal cylinder, diameter " << DiameterMm << " mm, length " << LengthMm << " mm";
      break;
    case TTankShape::VerticalCylinder:
      s << "vertical cylinder, diameter " << DiameterMm << " mm, height " << HeightMm << " mm";
      break;
  }
  s << ", capacity " << CapacityL() << " l; volume " << VolumeL << " l, level " << LevelMm()
    << " mm; probe " << SensorLengthMm << " mm from " << SensorOffsetMm << " mm, F " << FDry
    << " dry .. " << FWet << " covered, noise " << NoiseHz;
  if (Motion.FlowLps > 0) s << "; pours at " << Motion.FlowLps << " l/s";
  if (Motion.SloshMm > 0) {
    s << "; swings " << Motion.SloshMm << " mm, period " << Motion.SloshPeriodS << " s, decay "
      << Motion.SloshDecayS << " s";
  }
  if (Pouring()) s << "; pouring, " << PendingL << " l to go";
  return s.str();
}

int LevelCodeFor(int frequency, int fEmpty, int fFull, int codeRange) {
  const int range = 1024 << std::min(codeRange, 2);
  if (fEmpty == fFull) return 0;
  // Converted to double before multiplying, so the product cannot overflow an int. For 28000
  // empty, 8000 full and a range of 4096, 18000 gives 2048, while 8000 gives 4096 and is limited
  // to 4095. A calibration that rises with level works too, as both differences change sign.
  const double n = std::round(static_cast<double>(fEmpty - frequency) * range /
                              static_cast<double>(fEmpty - fFull));
  return static_cast<int>(std::clamp(n, 0.0, static_cast<double>(range - 1)));
}

}  // namespace lot5::sim
