#include "report/replacement.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/form.h"
#include "calibration/calibration_record.h"
#include "report/recalculation.h"
#include "text/format.h"

namespace lot5 {
namespace {

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The smallest accepted span is 1026.
bool SpanTooSmall(int64_t f1, int64_t f2) {
  return f1 - f2 <= 1025;
}

}  // namespace

void TReplacement::BitBtn15Click() {
  if (F.Tank.Table.PointCount < 3) return;
  if (mode_) {
    SwitchModeOff();
    return;
  }
  mode_ = true;
  F.BitBtn15.SetCaption(kCaptionCancelReplacement);
  F.StringGrid1.SetVisible(false);
  F.Panel5.SetVisible(true);
  F.RxSpinEdit6.SetEnabled(false);
  F.RxSpinEdit7.SetEnabled(false);
  F.VrMediaButton7.SetVisible(false);
  F.BitBtn18.SetEnabled(false);
  for (TControl* b : {&F.BitBtn10, &F.BitBtn7, &F.BitBtn8}) b->SetEnabled(false);
}

void TReplacement::SwitchModeOff() {
  mode_ = false;
  F.BitBtn15.SetCaption(kCaptionReplaceSensor);
  F.StringGrid1.SetVisible(true);
  F.Panel5.SetVisible(false);
  for (TControl* b : {&F.BitBtn10, &F.BitBtn7, &F.BitBtn8}) b->SetEnabled(true);
}

void TReplacement::ClearStatusLineShowing(const char* text) {
  if (F.StaticText2.Caption() == text) F.ClearStatusLine();
}

void TReplacement::BitBtn16Click() {
  F.RxSpinEdit6.SetEnabled(false);
  F.RxSpinEdit7.SetEnabled(false);
  F.VrMediaButton7.SetVisible(false);
  const auto path = F.P.Dialogs.ChooseFile(F.OpenDialog2Filter, F.App.CalibrationFolder);
  if (!path) return;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(*path), ec)) return;
  const auto pair = ReadCalibrationFrequencies(*path);
  if (!pair) {
    F.ShowStatusError(kMsgBadRecordFile);
    return;
  }
  // Values from a record must suit the sensor now connected; others are dropped silently.
  const int32_t fMin = F.Sensor.FMin, fMax = F.Sensor.FMax;
  const bool inLimits =
      fMin <= pair->F1 && pair->F1 <= fMax && fMin <= pair->F2 && pair->F2 <= fMax;
  if (inLimits && !SpanTooSmall(pair->F1, pair->F2)) {
    F.Calibration.F1 = pair->F1;
    F.Calibration.F2 = pair->F2;
    // The editors show the nearer end of their range for values beyond it.
    F.RxSpinEdit6.SetValue(pair->F1);
    F.RxSpinEdit7.SetValue(pair->F2);
    F.BitBtn18.SetEnabled(true);
  }
  ClearStatusLineShowing(kMsgBadRecordFile);
}

void TReplacement::BitBtn17Click() {
  F.RxSpinEdit6.SetEnabled(true);
  F.RxSpinEdit7.SetEnabled(true);
  F.VrMediaButton7.SetVisible(true);
}

void TReplacement::VrMediaButton7Click() {
  // The editors read their typed text without limits; a value beyond 32 bits cannot be a
  // frequency and is refused like a span that is too small.
  const int64_t e1 = F.RxSpinEdit6.Value(), e2 = F.RxSpinEdit7.Value();
  if (!FitsInt32(e1) || !FitsInt32(e2) || SpanTooSmall(e1, e2)) {
    F.ShowStatusError(kMsgBadF1F2);
    return;
  }
  F.Calibration.F1 = static_cast<int32_t>(e1);
  F.Calibration.F2 = static_cast<int32_t>(e2);
  F.RxSpinEdit6.SetEnabled(false);
  F.RxSpinEdit7.SetEnabled(false);
  F.VrMediaButton7.SetVisible(false);
  F.BitBtn18.SetEnabled(true);
  ClearStatusLineShowing(kMsgBadF1F2);
}

void TReplacement::RecalculateTable() {
  TTankTable& table = F.Tank.Table;
  const TRecalculation r = RecalculateFrequencies(table, F.Calibration.F1, F.Calibration.F2);
  if (r.Outcome != TRecalcOutcome::Done) {
    F.ShowStatusError(kMsgBadRecalculation);
    return;
  }
  const int n = table.PointCount;
  for (int i = 0; i < n; ++i) table.Frequency[i] = r.Frequency[i];
  ClearStatusLineShowing(kMsgBadRecalculation);
  SwitchModeOff();
  {
    TControl::TUpdate batch(F.StringGrid1);  // one render for the whole column
    for (int i = 0; i < n; ++i) {
      F.StringGrid1.SetCell(3, i + 1, FormatText("%5d", table.Frequency[i]));
    }
    F.Tank.ScrollTankGrid();
  }
  F.Tank.TableChanged();
  // A failure to write has been reported there; the new values stay, so a later rewrite
  // (a header field left changed, another recalculation) can store them.
  F.Tank.RewriteTankFile();
}

}  // namespace lot5
