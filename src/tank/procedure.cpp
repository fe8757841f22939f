// The tank calibration procedure: start, points, continue from a file, finish and the write of
// the table into the sensor.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/form.h"
#include "tank/tank.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {

namespace {

// Everything that travels in command 26 is an unsigned 16-bit field.
constexpr int64_t kWireMax = 65535;
// A larger volume step overflows the 32-bit shifted product of the Windows tool.
constexpr int64_t kVolumeStepLimit = 16384;

bool FitsWire(int64_t v) {
  return v >= 0 && v <= kWireMax;
}

void ShowStatusLine(TForm1& f, const char* text, TColor background) {
  f.StaticText2.SetColor(background);
  f.StaticText2.SetCaption(text);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

}  // namespace

TSlopeCheck TTank::ComputeSlopes() {
  TTankTable& t = Table;
  if (t.PointCount > 0) {
    if (!FitsWire(t.Volume[0]) || !FitsWire(t.Frequency[0])) return {TSlopes::DoesNotFit, 0};
    t.Slope[0] = 0;
  }
  for (int i = 1; i < t.PointCount; ++i) {
    const int64_t d = int64_t{t.Frequency[i - 1]} - t.Frequency[i];
    if (d <= 0) return {TSlopes::FrequencyNotFalling, i};
    const int64_t step = int64_t{t.Volume[i]} - t.Volume[i - 1];
    if (step >= kVolumeStepLimit || !FitsWire(t.Volume[i]) || !FitsWire(t.Frequency[i])) {
      return {TSlopes::DoesNotFit, i};
    }
    // 65536 x step / d, rounded half up: twice that, truncated, then halved.
    const int64_t q = step * 131072 / d;
    const int64_t slope = (q + (q & 1)) >> 1;
    if (!FitsWire(slope)) return {TSlopes::DoesNotFit, i};
    t.Slope[i] = static_cast<int32_t>(slope);
  }
  return {TSlopes::Valid, -1};
}

bool TTank::TableWriteUnderWay() const {
  const TLink& link = F.Link;
  if (!WritingTable || link.LinkState == TLinkState::lsIdle) return false;
  // Waiting for the scheduler, or a 26/27 of the write is the request in hand. A link that fell
  // back to reading the parameters has abandoned the write.
  const uint8_t command = link.Request.Command();
  return link.PendingTableWriteBegin || command == cmd::WriteTablePoint ||
         command == cmd::TableWrite;
}

void TTank::BitBtn9Click() {
  if (TankCalibrationActive) {
    FinishCalibration();
  } else {
    StartCalibration();
  }
}

void TTank::StartCalibration() {
  const auto name = TankFileName();
  if (!name) {
    // A number that cannot name a file is refused like a number whose table is kept.
    F.ShowStatusError(kMsgBadRegistrationNumber);
    F.BitBtn10.SetEnabled(false);
    return;
  }
  if (FileExists(*name) && !F.P.Dialogs.AskYesNo(kCaptionAttentionMark, kMsgOverwriteTable)) {
    F.ShowStatusError(kMsgBadRegistrationNumber);
    F.BitBtn10.SetEnabled(false);
    return;
  }
  // The header replaces the old file in one step, so a file that cannot be written leaves the
  // old table whole; then nothing starts, since the rows would have no header to follow.
  if (!WriteTankHeader()) return;
  F.ComboBox1.SetItemIndex(0);
  F.Link.PendingSetOutputForm = true;
  F.BitBtn6.SetEnabled(false);
  RememberHeader();
  ClearTankGrid();
  Table.PointCount = 0;
  TableChanged();
  EnterTakingPoints();
}

void TTank::RememberHeader() {
  SavedHeader.Company = F.Edit2.Text();
  SavedHeader.Vehicle = F.Edit1.Text();
  SavedHeader.RegistrationNumber = F.Edit3.Text();
  SavedHeader.CalibratedBy = F.Edit4.Text();
  SavedHeader.Witness = F.Edit5.Text();
}

void TTank::EnterTakingPoints() {
  TankCalibrationActive = true;
  WritingTable = false;
  F.TabSheet3.SetEnabled(false);
  F.TabSheet2.SetEnabled(false);
  F.ClearStatusLine();
  for (TControl* b : {&F.BitBtn10, &F.BitBtn7, &F.BitBtn8, &F.BitBtn11}) b->SetEnabled(true);
  F.BitBtn6.SetEnabled(false);
  PrepareNextPoint();
  F.BitBtn9.SetCaption("Закончить тарировку");
}

void TTank::BitBtn10Click() {
  // Cancelling a sensor replacement enables the button while rows travel; a row taken now
  // would reach the sensor with a slope that was never computed.
  if (TableWriteUnderWay()) return;
  // The reading at the moment of the click.
  const int32_t frequency = F.Sensor.GaugeFrequency;
  const int32_t levelCode = F.Sensor.LevelCode;
  if (frequency < F.Sensor.FMin || frequency > F.Sensor.FMax) {
    F.LockPageControl();
    F.ShowStatusError(frequency < F.Sensor.FMin ? kMsgFrequencyBelowMin : kMsgFrequencyAboveMax);
    return;
  }
  const int r = Table.PointCount;
  if (r >= kMaxTankPoints) {
    F.ShowStatusError(kMsgTableTooLarge);
    return;
  }
  if (r > 0 && Table.Frequency[r - 1] - frequency < 1) {
    F.ShowStatusError(kMsgSmallFrequencyChange);
    return;
  }
  // Held to the editor's range even when the box was not left (the button takes no focus).
  const auto volume = static_cast<int32_t>(r == 0 ? 0 : F.RxSpinEdit3.LimitedValue());
  // The point counts as taken only once its line is on disk; the writer told the operator
  // why it is not.
  if (!AppendTankRow(volume, levelCode, frequency)) return;
  Table.LevelCode[r] = levelCode;
  Table.Frequency[r] = frequency;
  Table.Volume[r] = volume;
  Table.PointCount = r + 1;
  F.ClearStatusLine();
  PrepareNextPoint();
  ShowTankRow(r);
  ScrollTankGridToNewPoint();
  TableChanged();
}

void TTank::BitBtn6Click() {
  // Replacing the table while its rows travel would send the sensor half of each.
  if (TableWriteUnderWay()) return;
  const auto path = F.P.Dialogs.ChooseFile(F.OpenDialog1Filter, F.App.TablesFolder);
  if (!path) return;
  if (!FileExists(*path)) {
    F.ShowStatusError(kMsgBadFileName);
    return;
  }
  // Put back when the loaded table cannot go on in the file its number names: otherwise a
  // calibration in progress would go on with the loaded table and write into the file the
  // fitter refused to overwrite.
  const TTankTable table = Table;
  const std::string header[] = {F.Edit2.Text(), F.Edit1.Text(), F.Edit3.Text(), F.Edit4.Text(),
                                F.Edit5.Text()};
  const int64_t discreteness = F.RxSpinEdit8.Value();
  const int topRow = F.StringGrid1.TopRow();
  const std::string pointNumber = F.StaticText4.Caption();
  const std::string firstVolume = F.StaticText5.Caption();
  const bool firstVolumeShown = F.StaticText5.Visible();
  const bool volumeEditorShown = F.RxSpinEdit3.Visible();
  const auto restore = [&] {
    Table = table;
    TEdit* edits[] = {&F.Edit2, &F.Edit1, &F.Edit3, &F.Edit4, &F.Edit5};
    for (int i = 0; i < 5; ++i) edits[i]->SetText(header[i]);
    F.RxSpinEdit8.SetValue(discreteness);
    {
      TControl::TUpdate once(F.StringGrid1);
      ClearTankGrid();
      for (int i = 0; i < Table.PointCount; ++i) ShowTankRow(i);
      F.StringGrid1.SetTopRow(topRow);
    }
    if (TankCalibrationActive) {
      PrepareNextPoint();
    } else {
      F.StaticText4.SetCaption(pointNumber);
      F.StaticText5.SetCaption(firstVolume);
      F.StaticText5.SetVisible(firstVolumeShown);
      F.RxSpinEdit3.SetVisible(volumeEditorShown);
    }
    TableChanged();
  };
  TTankLoad loaded;
  {
    // One render of the grid for the whole table.
    TControl::TUpdate once(F.StringGrid1);
    loaded = LoadTankFile(*path);
    if (loaded == TTankLoad::Loaded) {
      for (int i = 0; i < Table.PointCount; ++i) ShowTankRow(i);
      ScrollTankGrid();
    }
  }
  if (loaded != TTankLoad::Loaded) {
    // The header fields a broken file filled before it failed would send the next points of a
    // calibration in progress to another number's file, without its header.
    if (TankCalibrationActive) restore();
    F.ShowStatusError(loaded == TTankLoad::BadFile ? kMsgBadTankFile : kMsgTableTooLarge);
    return;
  }
  PrepareNextPoint();
  // Later points are appended to the file the registration number names. When that is not
  // the file just read, it gets the whole table first, or the points would land in a file
  // without a header or after another table's rows.
  const auto name = TankFileName();
  if (!name || !SameFile(*path, *name)) {
    if (name && FileExists(*name) &&
        !F.P.Dialogs.AskYesNo(kCaptionAttentionMark, kMsgOverwriteTable)) {
      restore();
      F.ShowStatusError(kMsgBadRegistrationNumber);
      return;
    }
    if (!RewriteTankFile()) {
      restore();
      return;
    }
  }
  RememberHeader();
  EnterTakingPoints();
}

void TTank::FinishCalibration() {
  // The lime line already says what happens; a second write would interleave with this one.
  if (TableWriteUnderWay()) return;
  if (Table.PointCount == 0) {
    F.ShowStatusError(kMsgNoPoints);
    return;
  }
  if (!F.P.Dialogs.AskYesNo(kCaptionAttention, kMsgCalibrationFinished)) return;
  F.BitBtn6.SetEnabled(true);
  const TSlopeCheck check = ComputeSlopes();
  if (check.Result != TSlopes::Valid) {
    ShowStatusLine(F, kMsgInvalidTable, clBtnFace);
    if (check.Result == TSlopes::DoesNotFit) {
      // Show the fitter the row whose values the sensor could not take.
      const int gridRow = check.Row + 1;
      F.StringGrid1.SetRow(gridRow);
      F.StringGrid1.SetTopRow(gridRow > 2 ? gridRow - 2 : 1);
      SelectedRow = gridRow;
    }
    return;
  }
  ShowStatusLine(F, kMsgWritingTable, clLime);
  for (TControl* b : {&F.BitBtn10, &F.BitBtn7, &F.BitBtn8, &F.BitBtn11}) b->SetEnabled(false);
  F.Protocol.WriteProtocolReport();
  F.Link.TablePointIndex = 0;
  F.Link.TableWriteStarting = true;
  F.Link.PendingTableWriteBegin = true;
  WritingTable = true;
}

}  // namespace lot5
