#include "tank/procedure.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "sensor/frequency_limits.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

bool InFolder(const std::string& file, const fs::path& folder) {
  std::error_code ec;
  return fs::equivalent(fs::path(file).parent_path(), folder, ec) && !ec;
}

}  // namespace

std::vector<TTableRowFrame> TableRowFrames(const TTankTable& t) {
  std::vector<TTableRowFrame> rows;
  for (int i = 0; i < t.PointCount; ++i) rows.push_back({t.Frequency[i], t.Volume[i], t.Slope[i]});
  return rows;
}

std::string RefusedTableMessage(const TSlopeCheck& check) {
  const std::string row = "Ошибка! Строка " + std::to_string(check.Row + 1) + ": ";
  switch (check.Result) {
    case TSlopes::ValueOutOfRange:
      return row + "объем или частота вне 0-65535";
    case TSlopes::VolumeFalling:
      return row + "проверьте объем, он меньше прежнего";
    case TSlopes::VolumeStepTooLarge:
      return row + "проверьте объем, шаг больше 16383 л";
    case TSlopes::SlopeTooLarge:
      return row + "бак велик для диапазона датчика";
    case TSlopes::Valid:
    case TSlopes::FrequencyNotFalling:
      break;
  }
  return kMsgInvalidTable;
}

void TTankProcedure::Start() {
  d_.Grid.Start();
}

void TTankProcedure::StringGrid1Click() {
  selectedRow_ = d_.Tab.StringGrid1.Row();
}

void TTankProcedure::ReadingReceived(const TSensorReading& r, bool) {
  if (r.LevelCode >= kLevelCodeLimit) return;
  d_.Tab.StaticText6.SetCaption(std::to_string(r.LevelCode));
  d_.Tab.StaticText1.SetCaption(std::to_string(r.Frequency));
}

std::string ArchivedTableMessage(const std::string& fileName) {
  return "Таблица из архива, только просмотр: " + fileName;
}

std::string TableKeptMessage(const std::string& fileName) {
  return "Таблица не открыта: " + fileName + " оставлена как есть";
}

std::string TableCutMessage(size_t written, size_t total) {
  return "Таблица в датчик записана не полностью: " + std::to_string(written) + " из " +
         std::to_string(total) + " строк. Запишите ее снова";
}

std::string TableCutAdvice(size_t written, size_t total) {
  return TableCutMessage(written, total) +
         ".\nВосстановите связь с датчиком (кнопка «Обновить») и нажмите «Закончить "
         "тарировку»: таблица будет записана заново с первой строки. Если программа была "
         "закрыта, откройте таблицу кнопкой «Продолжить тарировку» и нажмите «Закончить "
         "тарировку».";
}

void TTankProcedure::TableWriteCut(size_t written, size_t total) {
  const std::string message = TableCutMessage(written, total);
  d_.Line.SetStanding(message);
  d_.Line.ShowError(message);
  d_.Boxes.Show(TableCutAdvice(written, total));
}

void TTankProcedure::TableWritten() {
  TTankTab& tab = d_.Tab;
  // The sensor holds the whole table now.
  d_.Line.SetStanding("");
  tab.BitBtn9.SetCaption("Начать тарировку");
  active_ = false;
  writingTable_ = false;
  tab.EnableCalibrationButtons(false);
  d_.Grid.ClearPointFields();
  d_.SensorTabs.Enable();
  tab.EnableStartButton(true);
  d_.Line.Clear();
}

bool TTankProcedure::TableWriteUnderWay() const {
  return writingTable_ && d_.Link.TableWriteUnderWay();
}

void TTankProcedure::BitBtn9Click() {
  if (active_) {
    FinishCalibration();
  } else {
    StartCalibration();
  }
}

void TTankProcedure::StartCalibration() {
  d_.File.SettleRegistrationNumber(d_.Dialogs);
  const auto name = d_.File.TankFileName();
  if (!name) {
    // A number that cannot name a file is refused like a number whose table is kept.
    d_.Line.ShowError(kMsgBadRegistrationNumber);
    d_.Tab.BitBtn10.SetEnabled(false);
    return;
  }
  if (FileExists(*name) && !d_.Dialogs.AskYesNo(kCaptionAttentionMark, kMsgOverwriteTable)) {
    d_.Line.ShowError(kMsgBadRegistrationNumber);
    d_.Tab.BitBtn10.SetEnabled(false);
    return;
  }
  // The table the new one replaces is kept in the archive first.
  if (!d_.File.ArchiveTankFile()) return;
  // The header replaces the old file in one step, so a file that cannot be written leaves the
  // old table whole; then nothing starts, since the rows would have no header to follow.
  if (!d_.File.WriteTankHeader()) return;
  d_.Mode.AskOutputForm(0);
  d_.Tab.EnableContinueButton(false);
  RememberHeader();
  d_.Grid.ClearTankGrid();
  d_.Model.Table.PointCount = 0;
  d_.Model.TableChanged();
  EnterTakingPoints();
}

void TTankProcedure::RememberHeader() {
  const TTankTab& tab = d_.Tab;
  SavedHeader = {tab.Edit2.Text(), tab.Edit1.Text(), tab.Edit3.Text(),
                 tab.Edit4.Text(), tab.Edit5.Text(), d_.Grid.Discreteness()};
}

void TTankProcedure::EnterTakingPoints() {
  active_ = true;
  writingTable_ = false;
  // The mode and the sensor calibration stay as they are while points are taken.
  d_.SensorTabs.DisableModeAndCalibration();
  d_.Line.Clear();
  d_.Tab.EnableCalibrationButtons(true);
  d_.Tab.EnableContinueButton(false);
  d_.Grid.PrepareNextPoint();
  d_.Tab.BitBtn9.SetCaption("Закончить тарировку");
}

void TTankProcedure::BitBtn10Click() {
  // Cancelling a sensor replacement enables the button while rows travel; a row taken now
  // would reach the sensor with a slope that was never computed.
  if (TableWriteUnderWay()) return;
  // The reading at the moment of the click.
  const TSensorValues& s = d_.Sensor;
  const int32_t frequency = s.GaugeFrequency;
  const int32_t levelCode = s.LevelCode;
  if (!FrequencyWithinLimits(frequency, s.FMin, s.FMax)) {
    d_.Line.Lock();
    d_.Line.ShowError(frequency < s.FMin ? kMsgFrequencyBelowMin : kMsgFrequencyAboveMax);
    return;
  }
  TTankTable& t = d_.Model.Table;
  const int r = t.PointCount;
  if (r >= kMaxTankPoints) {
    d_.Line.ShowError(kMsgTableTooLarge);
    return;
  }
  if (r > 0 && t.Frequency[r - 1] - frequency < 1) {
    d_.Line.ShowError(kMsgSmallFrequencyChange);
    return;
  }
  // A volume beyond the editor's range, or none, is shown corrected and taken at the next
  // click, never changed unseen.
  const auto typed = r == 0 ? std::optional<int32_t>(0) : d_.Grid.TakeNextVolume(d_.Line);
  if (!typed) return;
  const int32_t volume = *typed;
  // The point counts as taken only once its line is on disk; the writer told the operator
  // why it is not.
  if (!d_.File.AppendTankRow(volume, levelCode, frequency)) return;
  t.LevelCode[r] = levelCode;
  t.Frequency[r] = frequency;
  t.Volume[r] = volume;
  t.PointCount = r + 1;
  d_.Line.Clear();
  d_.Grid.PrepareNextPoint();
  d_.Grid.ShowTankRow(r);
  d_.Grid.ScrollTankGridToNewPoint();
  d_.Model.TableChanged();
}

void TTankProcedure::BitBtn6Click() {
  // Replacing the table while its rows travel would send the sensor half of each.
  if (TableWriteUnderWay()) return;
  const auto path = d_.Dialogs.ChooseFile(d_.TableFileFilter, d_.Folders.TablesFolder);
  if (!path) return;
  if (!FileExists(*path)) {
    d_.Line.ShowError(kMsgBadFileName);
    return;
  }
  // A table kept in the archive is only looked at: continuing from it would ask to overwrite
  // the table that replaced it.
  const bool archived =
      InFolder(*path, fs::path(d_.Folders.TablesFolder) / kArchiveFolderName);
  if (archived && active_) {
    d_.Line.ShowError(kMsgArchiveWhileCalibrating);
    return;
  }
  TTankTab& tab = d_.Tab;
  TTankTable& table = d_.Model.Table;
  // Put back when the loaded table cannot go on in the file its number names: otherwise a
  // calibration in progress would go on with the loaded table and write into the file the
  // fitter refused to overwrite.
  const TTankTable before = table;
  const TTankFileHeader header = d_.File.Header();
  const int32_t discreteness = d_.Grid.Discreteness();
  const int topRow = tab.StringGrid1.TopRow();
  const TTankGrid::TPointFields pointFields = d_.Grid.PointFields();
  const auto restore = [&] {
    table = before;
    d_.File.ShowHeader(header);
    d_.Grid.SetDiscreteness(discreteness);
    {
      TControl::TUpdate once(tab.StringGrid1);
      d_.Grid.ClearTankGrid();
      for (int i = 0; i < table.PointCount; ++i) d_.Grid.ShowTankRow(i);
      d_.Grid.SetTopRow(topRow);
    }
    if (active_) {
      d_.Grid.PrepareNextPoint();
    } else {
      d_.Grid.ShowPointFields(pointFields);
    }
    d_.Model.TableChanged();
  };
  TTankLoad loaded;
  {
    // One render of the grid for the whole table.
    TControl::TUpdate once(tab.StringGrid1);
    loaded = d_.File.LoadTankFile(*path);
    if (loaded == TTankLoad::Loaded) {
      for (int i = 0; i < table.PointCount; ++i) d_.Grid.ShowTankRow(i);
      d_.Grid.ScrollTankGrid();
    }
  }
  if (loaded != TTankLoad::Loaded) {
    // The header fields a broken file filled before it failed would send the next points of a
    // calibration in progress to another number's file, without its header.
    if (active_) restore();
    d_.Line.ShowError(loaded == TTankLoad::BadFile ? kMsgBadTankFile : kMsgTableTooLarge);
    return;
  }
  if (archived) {
    // On screen for the chart, the exports and the protocol; no calibration, no file written.
    d_.Grid.ClearPointFields();
    d_.Line.Show(ArchivedTableMessage(fs::path(*path).filename().string()), clBtnFace);
    return;
  }
  d_.Grid.PrepareNextPoint();
  // Later points are appended to the file the registration number names. When that is not
  // the file just read, or that file holds unreadable bytes after its rows, it gets the whole
  // table first, or the points would land in a file without a header, after another table's
  // rows or after bytes that hide them.
  const auto name = d_.File.TankFileName();
  const bool sameFile = name && SameFile(*path, *name);
  if (!sameFile || d_.File.LoadedWithUnreadTail()) {
    if (!sameFile && name && FileExists(*name) &&
        !d_.Dialogs.AskYesNo(kCaptionAttentionMark, kMsgOverwriteTable)) {
      restore();
      // The number was fine: the fitter kept the table it names.
      d_.Line.Show(TableKeptMessage(fs::path(*name).filename().string()), clBtnFace);
      return;
    }
    if (!d_.File.ArchiveTankFile() || !d_.File.RewriteTankFile()) {
      restore();
      return;
    }
  }
  RememberHeader();
  EnterTakingPoints();
}

void TTankProcedure::FinishCalibration() {
  // The lime line already says what happens; a second write would interleave with this one.
  if (TableWriteUnderWay()) return;
  TTankTable& table = d_.Model.Table;
  if (table.PointCount == 0) {
    d_.Line.ShowError(kMsgNoPoints);
    return;
  }
  if (!d_.Dialogs.AskYesNo(kCaptionAttention, kMsgCalibrationFinished)) return;
  d_.Tab.EnableContinueButton(true);
  const TSlopeCheck check = ComputeSlopes(table);
  if (check.Result != TSlopes::Valid) {
    d_.Line.Show(RefusedTableMessage(check), clBtnFace);
    if (check.Result != TSlopes::FrequencyNotFalling) {
      // Show the fitter the row whose values the sensor could not take.
      const int gridRow = check.Row + 1;
      d_.Grid.SelectRow(gridRow);
      selectedRow_ = gridRow;
    }
    return;
  }
  d_.Line.Show(kMsgWritingTable, clLime);
  d_.Tab.EnableCalibrationButtons(false);
  d_.WriteProtocol();
  d_.Link.WriteTable(TableRowFrames(table));
  writingTable_ = true;
}

}  // namespace lot5
