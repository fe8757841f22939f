#include "tank/replacement.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "calibration/calibration_record.h"
#include "tank/recalculation.h"
#include "text/format.h"

namespace lot5 {
namespace {

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

std::string RecalculatedText(const std::string& archiveCopy) {
  if (archiveCopy.empty()) return "Таблица пересчитана";
  return "Таблица пересчитана, старая сохранена в архив: " + archiveCopy;
}

void TReplacement::Start() {
  d_.Panel.Panel5.SetPosition(48, 256);
}

void TReplacement::BitBtn15Click() {
  // Leaving is always possible, whatever became of the table behind the panel.
  if (mode_) {
    SwitchModeOff();
    return;
  }
  // The sensor is taking the table's rows: a recalculation now would leave it holding a table
  // that is no longer the one on screen and in the file.
  if (d_.Procedure.TableWriteUnderWay()) return;
  if (d_.Model.Table.PointCount < 3) return;
  mode_ = true;
  d_.Tab.BitBtn15.SetCaption(kCaptionCancelReplacement);
  d_.Grid.ShowGrid(false);
  d_.Panel.Panel5.SetVisible(true);
  d_.Panel.RxSpinEdit6.SetEnabled(false);
  d_.Panel.RxSpinEdit7.SetEnabled(false);
  d_.Panel.VrMediaButton7.SetVisible(false);
  d_.Panel.BitBtn18.SetEnabled(false);
  d_.Tab.HoldTableButtons(d_.Procedure.TankCalibrationActive());
}

void TReplacement::SwitchModeOff() {
  mode_ = false;
  d_.Tab.BitBtn15.SetCaption(kCaptionReplaceSensor);
  d_.Grid.ShowGrid(true);
  d_.Panel.Panel5.SetVisible(false);
  d_.Tab.ReleaseTableButtons();
}

void TReplacement::BitBtn16Click() {
  d_.Panel.RxSpinEdit6.SetEnabled(false);
  d_.Panel.RxSpinEdit7.SetEnabled(false);
  d_.Panel.VrMediaButton7.SetVisible(false);
  const auto path = d_.Dialogs.ChooseFile(d_.RecordFileFilter, d_.Folders.CalibrationFolder);
  if (!path) return;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(*path), ec)) return;
  const auto pair = ReadCalibrationFrequencies(*path);
  if (!pair) {
    d_.Line.ShowError(kMsgBadRecordFile);
    return;
  }
  // Values from a record must suit the sensor now connected; others are dropped silently.
  if (PairAcceptable(pair->F1, pair->F2, d_.Sensor.FMin, d_.Sensor.FMax)) {
    d_.Pair.F1 = pair->F1;
    d_.Pair.F2 = pair->F2;
    // The editors show the nearer end of their range for values beyond it.
    d_.Panel.RxSpinEdit6.SetValue(pair->F1);
    d_.Panel.RxSpinEdit7.SetValue(pair->F2);
    d_.Panel.BitBtn18.SetEnabled(true);
  }
  d_.Line.ClearIfShowing(kMsgBadRecordFile);
}

void TReplacement::BitBtn17Click() {
  d_.Panel.RxSpinEdit6.SetEnabled(true);
  d_.Panel.RxSpinEdit7.SetEnabled(true);
  d_.Panel.VrMediaButton7.SetVisible(true);
}

void TReplacement::VrMediaButton7Click() {
  // The editors read their typed text without limits; a value beyond 32 bits cannot be a
  // frequency and is refused like a span that is too small.
  const auto t1 = d_.Panel.RxSpinEdit6.Value(), t2 = d_.Panel.RxSpinEdit7.Value();
  const int64_t e1 = t1.value_or(0), e2 = t2.value_or(0);
  if (!t1 || !t2 || !FitsInt32(e1) || !FitsInt32(e2) || SpanTooSmall(e1, e2)) {
    d_.Line.ShowError(kMsgBadF1F2);
    return;
  }
  d_.Pair.F1 = static_cast<int32_t>(e1);
  d_.Pair.F2 = static_cast<int32_t>(e2);
  d_.Panel.RxSpinEdit6.SetEnabled(false);
  d_.Panel.RxSpinEdit7.SetEnabled(false);
  d_.Panel.VrMediaButton7.SetVisible(false);
  d_.Panel.BitBtn18.SetEnabled(true);
  d_.Line.ClearIfShowing(kMsgBadF1F2);
}

void TReplacement::RecalculateTable() {
  if (d_.Procedure.TableWriteUnderWay()) return;
  TTankTable& table = d_.Model.Table;
  const TRecalculation r = RecalculateFrequencies(table, d_.Pair.F1, d_.Pair.F2);
  if (r.Outcome != TRecalcOutcome::Done) {
    d_.Line.ShowError(kMsgBadRecalculation);
    return;
  }
  // The table before the recalculation stays in the archive; without it nothing changes.
  if (!d_.File.ArchiveTankFile()) return;
  const int n = table.PointCount;
  for (int i = 0; i < n; ++i) table.Frequency[i] = r.Frequency[i];
  d_.Line.ClearIfShowing(kMsgBadRecalculation);
  SwitchModeOff();
  {
    TControl::TUpdate batch(d_.Tab.StringGrid1);  // one render with the scroll
    d_.Grid.ShowFrequencies();
    d_.Grid.ScrollTankGrid();
  }
  d_.Model.TableChanged();
  // A failure to write has been reported there; the new values stay, so a later rewrite
  // (a header field left changed, another recalculation) can store them.
  const std::string archived = d_.File.LastArchiveCopy();
  if (!d_.File.RewriteTankFile()) return;
  d_.Outcomes.Tell(RecalculatedText(archived));
}

}  // namespace lot5
