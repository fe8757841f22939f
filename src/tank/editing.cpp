// Corrections during a tank calibration: deleting the last rows, changing a row's volume, and
// the header fields, each carried into the table file at once.
#include "tank/editing.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {

std::string MsgEditBeyondVolumeLimit(int64_t limit) {
  return "Ошибка! Объем последней строки станет больше " + std::to_string(limit);
}

void TTankEditing::BitBtn7Click() {
  // Rows deleted while they travel would cut the sensor's table short unnoticed.
  if (procedure_.TableWriteUnderWay()) return;
  const int k = procedure_.SelectedRow() - 1;
  if (k < 0 || k >= model_.Table.PointCount) return;
  if (!dialogs_.AskYesNo(kCaptionAttention, kMsgDeleteRowsFrom + std::to_string(k + 1) + "?")) {
    return;
  }
  const int before = model_.Table.PointCount;
  model_.Table.PointCount = k;
  // The file must keep matching the table: rows the file still holds would come back after
  // the next point is appended.
  if (!file_.RewriteTankFile()) {
    model_.Table.PointCount = before;
    return;
  }
  {
    TControl::TUpdate once(tab_.StringGrid1);
    grid_.BlankRows(k + 1, before);
    grid_.ScrollTankGrid();
  }
  grid_.PrepareNextPoint();
  model_.TableChanged();
}

void TTankEditing::BitBtn8Click() {
  const int k = procedure_.SelectedRow() - 1;
  if (k < 0 || k >= model_.Table.PointCount) return;
  tab_.RxSpinEdit5.SetVisible(true);
  tab_.VrMediaButton3.SetVisible(true);
  editedRow_ = k;
  TSpinEdit& editor = tab_.RxSpinEdit5;
  if (k == 0) {
    editor.SetMinValue(0);
    editor.SetValue(0);
  } else {
    editor.SetMinValue(model_.Table.Volume[k - 1] + 1);
    editor.SetValue(model_.Table.Volume[k]);
  }
}

void TTankEditing::VrMediaButton3Click() {
  // Volumes changed while the rows travel would reach the sensor with slopes of the old ones.
  if (procedure_.TableWriteUnderWay()) return;
  const int k = editedRow_;
  // The button takes no focus, so the editor may show a volume beyond its range, or none: it
  // is shown corrected and applied at the next click, never changed unseen.
  const auto volume = TakeVolume(tab_.RxSpinEdit5, line_);
  if (!volume) return;
  const int32_t delta = *volume - model_.Table.Volume[k];
  // Later rows move by the same amount; none may pass the volume editors' limit, or the next
  // point would be taken below the last row's volume.
  const int32_t last = model_.Table.PointCount - 1;
  const int64_t limit = tab_.RxSpinEdit3.MaxValue();
  if (last >= k && int64_t{model_.Table.Volume[last]} + delta > limit) {
    line_.ShowError(MsgEditBeyondVolumeLimit(limit));
    return;
  }
  std::vector<int32_t> old;
  for (int i = k; i < model_.Table.PointCount; ++i) {
    old.push_back(model_.Table.Volume[i]);
    model_.Table.Volume[i] += delta;
  }
  if (!file_.RewriteTankFile()) {
    // Nothing changes unless the file holds it; the editor stays for another try.
    for (int i = k; i < model_.Table.PointCount; ++i) model_.Table.Volume[i] = old[i - k];
    return;
  }
  {
    TControl::TUpdate once(tab_.StringGrid1);
    for (int i = k; i < model_.Table.PointCount; ++i) grid_.ShowTankRow(i);
  }
  tab_.RxSpinEdit5.SetVisible(false);
  tab_.VrMediaButton3.SetVisible(false);
  line_.ClearIfShowing(MsgEditBeyondVolumeLimit(tab_.RxSpinEdit3.MaxValue()));
  line_.ClearIfShowing(MsgEnterVolume(tab_.RxSpinEdit5));
  if (model_.Table.PointCount > 0) grid_.ProposeNextVolume();
  model_.TableChanged();
}

void TTankEditing::HeaderFieldExit(const TEdit& edit, std::string& saved) {
  if (!procedure_.TankCalibrationActive()) return;
  if (edit.Text() == saved) return;
  // Copied only once the file holds it, so leaving the field again tries again.
  if (file_.RewriteTankFile()) saved = edit.Text();
}

void TTankEditing::Edit2Exit() {
  HeaderFieldExit(tab_.Edit2, procedure_.SavedHeader.Company);
}

void TTankEditing::Edit1Exit() {
  HeaderFieldExit(tab_.Edit1, procedure_.SavedHeader.Vehicle);
}

void TTankEditing::Edit4Exit() {
  HeaderFieldExit(tab_.Edit4, procedure_.SavedHeader.CalibratedBy);
}

void TTankEditing::Edit5Exit() {
  HeaderFieldExit(tab_.Edit5, procedure_.SavedHeader.Witness);
}

void TTankEditing::RxSpinEdit8Change() {
  if (!procedure_.TankCalibrationActive()) return;
  int32_t& saved = procedure_.SavedHeader.Discreteness;
  if (grid_.Discreteness() == saved) return;
  // A step the file could not take goes back, or the protocol would print another one.
  if (file_.RewriteTankFile()) {
    saved = grid_.Discreteness();
  } else {
    grid_.SetDiscreteness(saved);
  }
}

void TTankEditing::Edit3Exit() {
  if (!procedure_.TankCalibrationActive() ||
      TrimmedRegistrationNumber(tab_.Edit3.Text()) == procedure_.SavedHeader.RegistrationNumber) {
    // Nothing is written now: only the spaces go, the question waits for a write.
    file_.ShowRegistrationNumber(TrimmedRegistrationNumber(tab_.Edit3.Text()));
    return;
  }
  file_.SettleRegistrationNumber(dialogs_);
  const std::string number = tab_.Edit3.Text();
  if (number == procedure_.SavedHeader.RegistrationNumber) return;
  // The table goes to the file of the new number; the old one stays. Another vehicle's table
  // under the new number is overwritten only when the fitter says so.
  const auto name = file_.TankFileName();
  std::error_code ec;
  const bool taken = name && fs::exists(fs::path(*name), ec);
  if ((taken && !dialogs_.AskYesNo(kCaptionAttentionMark, kMsgOverwriteTable)) ||
      !file_.ArchiveTankFile() || !file_.RewriteTankFile()) {
    // Later points keep going to the file that holds the table.
    file_.ShowRegistrationNumber(procedure_.SavedHeader.RegistrationNumber);
    return;
  }
  procedure_.SavedHeader.RegistrationNumber = number;
}

}  // namespace lot5
