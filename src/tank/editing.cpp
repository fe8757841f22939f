// Corrections during a tank calibration: deleting the last rows, changing a row's volume, and
// the header fields, each carried into the table file at once.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/form.h"
#include "tank/tank.h"

namespace fs = std::filesystem;

namespace lot5 {

void TTank::BitBtn7Click() {
  // Rows deleted while they travel would cut the sensor's table short unnoticed.
  if (TableWriteUnderWay()) return;
  const int k = SelectedRow - 1;
  if (k < 0 || k >= Table.PointCount) return;
  if (!F.P.Dialogs.AskYesNo(kCaptionAttention, kMsgDeleteRowsFrom + std::to_string(k + 1) + "?")) {
    return;
  }
  const int before = Table.PointCount;
  Table.PointCount = k;
  // The file must keep matching the table: rows the file still holds would come back after
  // the next point is appended.
  if (!RewriteTankFile()) {
    Table.PointCount = before;
    return;
  }
  {
    TControl::TUpdate once(F.StringGrid1);
    for (int row = k + 1; row <= before; ++row) {
      for (int col = 0; col < 4; ++col) F.StringGrid1.SetCell(col, row, " ");
    }
    ScrollTankGrid();
  }
  PrepareNextPoint();
  TableChanged();
}

void TTank::BitBtn8Click() {
  const int k = SelectedRow - 1;
  if (k < 0 || k >= Table.PointCount) return;
  F.RxSpinEdit5.SetVisible(true);
  F.VrMediaButton3.SetVisible(true);
  EditedRow = k;
  TSpinEdit& editor = F.RxSpinEdit5;
  if (k == 0) {
    editor.SetMinValue(0);
    editor.SetValue(0);
  } else {
    editor.SetMinValue(Table.Volume[k - 1] + 1);
    editor.SetValue(Table.Volume[k]);
  }
}

void TTank::VrMediaButton3Click() {
  // Volumes changed while the rows travel would reach the sensor with slopes of the old ones.
  if (TableWriteUnderWay()) return;
  const int k = EditedRow;
  // Held to the editor's range even when the box was not left: a volume typed beyond it would
  // wrap or overflow the table's 32-bit volumes.
  const int32_t delta = static_cast<int32_t>(F.RxSpinEdit5.LimitedValue() - Table.Volume[k]);
  std::vector<int32_t> old;
  for (int i = k; i < Table.PointCount; ++i) {
    old.push_back(Table.Volume[i]);
    Table.Volume[i] += delta;
  }
  if (!RewriteTankFile()) {
    // Nothing changes unless the file holds it; the editor stays for another try.
    for (int i = k; i < Table.PointCount; ++i) Table.Volume[i] = old[i - k];
    return;
  }
  {
    TControl::TUpdate once(F.StringGrid1);
    for (int i = k; i < Table.PointCount; ++i) ShowTankRow(i);
  }
  F.RxSpinEdit5.SetVisible(false);
  F.VrMediaButton3.SetVisible(false);
  if (Table.PointCount > 0) {
    const int64_t last = Table.Volume[Table.PointCount - 1];
    TSpinEdit& volume = F.RxSpinEdit3;
    volume.SetMinValue(last + 1);
    volume.SetValue(last + Discreteness());
  }
  TableChanged();
}

void TTank::HeaderFieldExit(const TEdit& edit, std::string& saved) {
  if (!TankCalibrationActive) return;
  if (edit.Text() == saved) return;
  // Copied only once the file holds it, so leaving the field again tries again.
  if (RewriteTankFile()) saved = edit.Text();
}

void TTank::Edit2Exit() {
  HeaderFieldExit(F.Edit2, SavedHeader.Company);
}

void TTank::Edit1Exit() {
  HeaderFieldExit(F.Edit1, SavedHeader.Vehicle);
}

void TTank::Edit4Exit() {
  HeaderFieldExit(F.Edit4, SavedHeader.CalibratedBy);
}

void TTank::Edit5Exit() {
  HeaderFieldExit(F.Edit5, SavedHeader.Witness);
}

void TTank::Edit3Exit() {
  if (!TankCalibrationActive) return;
  const std::string number = F.Edit3.Text();
  if (number == SavedHeader.RegistrationNumber) return;
  // The table goes to the file of the new number; the old one stays. Another vehicle's table
  // under the new number is overwritten only when the fitter says so.
  const auto name = TankFileName();
  std::error_code ec;
  const bool taken = name && fs::exists(fs::path(*name), ec);
  if ((taken && !F.P.Dialogs.AskYesNo(kCaptionAttentionMark, kMsgOverwriteTable)) ||
      !RewriteTankFile()) {
    // Later points keep going to the file that holds the table.
    F.Edit3.SetText(SavedHeader.RegistrationNumber);
    return;
  }
  SavedHeader.RegistrationNumber = number;
}

}  // namespace lot5
