/*
 * Carries a calibration table between the tank tab, the model and its file on disk. Writing takes
 * the file name and the header from the tab's fields at the moment of the call, so editing the
 * registration number sends the next write to another file. Loading runs the other way: bytes,
 * parsed fields, edits, volume step, table rows, observers, and then the grid. An archive made
 * before a replacement leaves a pending note, which the next successful replacement reports and
 * clears.
 */
#include "tank/tank_file.h"

#include <filesystem>

#include "platform/date_time_stamp.h"
#include "text/file_write.h"
#include "text/work_file_name.h"
#include "view/registration_number.h"

namespace fs = std::filesystem;

namespace lot5 {

std::optional<std::string> TTankFile::TankFileName() const {
  return WorkFileName(folders_.TablesFolder, kTankFilePrefix, tab_.Edit3.Text(),
                      kTankFileExtension);
}

// Edit2 holds the company and Edit1 the vehicle, so they stand here in the reverse of their
// numbers, as in ShowHeader.
TTankFileHeader TTankFile::Header() const {
  return {tab_.Edit2.Text(), tab_.Edit1.Text(), TrimmedRegistrationNumber(tab_.Edit3.Text()),
          tab_.Edit4.Text(), tab_.Edit5.Text(), grid_.Discreteness()};
}

bool TTankFile::ReplaceTankFile(const std::string& bytes) {
  const auto name = TankFileName();
  if (!name) {
    line_.ShowError(kMsgBadRegistrationNumber);
    return false;
  }
  // Temporary file, then rename: a failure or crash midway leaves the old table whole.
  if (!WriteFileReplacing(fs::path(*name), bytes)) {
    boxes_.Show(MsgCannotOpenFile(fs::path(*name).filename().string()));
    return false;
  }
  // Both failures return above, so a pending archive note survives a failed replacement and is
  // told by the next one that succeeds.
  outcomes_.Tell(archiveUntold_ ? kOutcomeArchived + archiveCopy_ : kOutcomeFileSaved + *name);
  archiveUntold_ = false;
  return true;
}

void TTankFile::ShowHeader(const TTankFileHeader& h) {
  tab_.Edit2.SetText(h.Company);
  tab_.Edit1.SetText(h.Vehicle);
  tab_.Edit3.SetText(h.RegistrationNumber);
  tab_.Edit4.SetText(h.CalibratedBy);
  tab_.Edit5.SetText(h.Witness);
}

void TTankFile::ShowRegistrationNumber(const std::string& number) {
  tab_.Edit3.SetText(number);
}

void TTankFile::SettleRegistrationNumber(IDialogs& dialogs) {
  ShowRegistrationNumber(SettledRegistrationNumber(tab_.Edit3.Text(), dialogs));
}

void TTankFile::ProposeHeader(const std::optional<std::string>& company,
                              const std::optional<std::string>& calibratedBy,
                              const std::optional<std::string>& witness) {
  const std::pair<TEdit*, const std::optional<std::string>*> remembered[] = {
      {&tab_.Edit2, &company}, {&tab_.Edit4, &calibratedBy}, {&tab_.Edit5, &witness}};
  for (const auto& [edit, text] : remembered) {
    // An absent text leaves the field as it is; one that is present but empty would blank it.
    if (*text) edit->SetText(**text);
  }
}

// The bytes hold no rows, so those in an existing file of this name are lost unless
// ArchiveTankFile ran first.
bool TTankFile::WriteTankHeader() {
  return ReplaceTankFile(TankHeaderBytes(Header()));
}

// The file is created when it is missing, and would then start with a row, so WriteTankHeader must
// come first.
bool TTankFile::AppendTankRow(int32_t volume, int32_t levelCode, int32_t frequency) {
  const auto name = TankFileName();
  if (!name) {
    line_.ShowError(kMsgBadRegistrationNumber);
    return false;
  }
  // Flushed to the disk before it returns, so a taken point survives a crash.
  if (!AppendToFile(fs::path(*name), TankRowBytes(volume, levelCode, frequency))) {
    boxes_.Show(MsgCannotOpenFile(fs::path(*name).filename().string()));
    return false;
  }
  outcomes_.Tell(PointSavedText(fs::path(*name).filename().string(), volume, levelCode, frequency));
  return true;
}

// Rows come from the model, which must already hold its new content.
bool TTankFile::RewriteTankFile() {
  return ReplaceTankFile(TankFileBytes(Header(), model_.Table));
}

bool TTankFile::ArchiveTankFile() {
  // Cleared before the early returns, so LastArchiveCopy never names the copy of an earlier call.
  archiveCopy_.clear();
  archiveUntold_ = false;
  const auto name = TankFileName();
  if (!name) return true;  // names no file, so replaces none
  const fs::path table(*name);
  std::error_code ec;
  // Only a table can be kept; whatever else stands there makes the write fail as before.
  if (!fs::is_regular_file(table, ec)) return true;
  const fs::path folder = fs::path(folders_.TablesFolder) / kArchiveFolderName;
  const std::string stem =
      table.stem().string() + "_" + DateTimeStamp(clock_.Today(), clock_.TimeOfDay());
  fs::path copy = folder / (stem + kTankFileExtension);
  // An archived table is never overwritten.
  for (int n = 2; fs::exists(copy, ec); ++n) {
    copy = folder / (stem + "_" + std::to_string(n) + kTankFileExtension);
  }
  // An error here is not looked at: without the folder the write below fails, and the operator is
  // told then.
  fs::create_directories(folder, ec);
  const auto bytes = ReadWholeFile(table);
  if (!bytes || !WriteFileReplacing(copy, *bytes)) {
    boxes_.Show(MsgCannotOpenFile(copy.filename().string()));
    return false;
  }
  archiveCopy_ = copy.string();
  archiveUntold_ = true;
  outcomes_.Tell(kOutcomeArchived + archiveCopy_);
  return true;
}

TTankLoad TTankFile::LoadTankFile(const std::string& path) {
  // Reset first, so an unreadable file does not keep the answer of the one loaded before.
  unreadTail_ = false;
  const auto bytes = ReadWholeFile(fs::path(path));
  if (!bytes) return TTankLoad::BadFile;
  const TTankFileParse file = ParseTankFile(*bytes);
  unreadTail_ = file.UnreadTail;
  TEdit* edits[] = {&tab_.Edit2, &tab_.Edit1, &tab_.Edit3, &tab_.Edit4, &tab_.Edit5};
  // Field i goes to edit i, so the array must keep the file's order. A header cut after two fields
  // changes Edit2 and Edit1 only.
  for (size_t i = 0; i < file.Fields.size(); ++i) edits[i]->SetText(file.Fields[i]);
  if (file.Outcome != TTankLoad::Loaded) return file.Outcome;

  grid_.SetDiscreteness(file.Discreteness);
  TControl::TUpdate batch(tab_.StringGrid1);
  grid_.ClearTankGrid();
  TTankTable& t = model_.Table;
  for (int i = 0; i < file.Rows.PointCount; ++i) {
    t.Volume[i] = file.Rows.Volume[i];
    t.LevelCode[i] = file.Rows.LevelCode[i];
    t.Frequency[i] = file.Rows.Frequency[i];
  }
  t.PointCount = file.Rows.PointCount;
  // Observers run inside this call, so the rows and PointCount must be set before it. The grid's
  // cells are still blank at this point.
  model_.TableChanged();
  return TTankLoad::Loaded;
}

TTankLoad TTankFile::LoadTankFileIntoGrid(const std::string& path) {
  // The cleared grid and the loaded rows reach the window as one render.
  TControl::TUpdate batch(tab_.StringGrid1);
  const TTankLoad result = LoadTankFile(path);
  if (result != TTankLoad::Loaded) return result;
  for (int i = 0; i < model_.Table.PointCount; ++i) grid_.ShowTankRow(i);
  grid_.ScrollTankGrid();
  // Needs the loaded step and rows: a last volume of 200 with a step of 20 proposes 220.
  grid_.PrepareNextPoint();
  return result;
}

}  // namespace lot5
