// The table file: six header lines, then one line per row, Windows-1251 with CR LF.
#include <filesystem>
#include <string>

#include "app/form.h"
#include "tank/tank.h"
#include "text/cp1251.h"
#include "text/file_write.h"
#include "text/format.h"
#include "text/scan.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {

std::optional<std::string> TTank::TankFileName() const {
  return WorkFileName(F.App.TablesFolder, kTankFilePrefix, F.Edit3.Text(), kTankFileExtension);
}

std::string TTank::HeaderBytes() const {
  std::string out;
  for (const TEdit* e : {&F.Edit2, &F.Edit1, &F.Edit3, &F.Edit4, &F.Edit5}) {
    // The length counts characters as the file holds them, one byte each.
    const auto length = static_cast<int32_t>(Utf8ToCp1251(e->Text()).size());
    out += length == 0 ? FormatText("%2d\n", length) : FormatText("%2d %s\n", length, e->Text());
  }
  out += FormatText("%3d\n", Discreteness());
  return out;
}

std::string TTank::RowBytes(int32_t volume, int32_t levelCode, int32_t frequency) const {
  return FormatText("%05d %04d %05d\n", volume, levelCode, frequency);
}

bool TTank::ReplaceTankFile(const std::string& bytes) {
  const auto name = TankFileName();
  if (!name) {
    F.ShowStatusError(kMsgBadRegistrationNumber);
    return false;
  }
  // Temporary file, then rename: a failure or crash midway leaves the old table whole.
  if (!WriteFileReplacing(fs::path(*name), bytes)) {
    F.ShowMessageBox(MsgCannotOpenFile(fs::path(*name).filename().string()));
    return false;
  }
  return true;
}

bool TTank::WriteTankHeader() {
  return ReplaceTankFile(HeaderBytes());
}

bool TTank::AppendTankRow(int32_t volume, int32_t levelCode, int32_t frequency) {
  const auto name = TankFileName();
  if (!name) {
    F.ShowStatusError(kMsgBadRegistrationNumber);
    return false;
  }
  // Flushed to the disk before it returns, so a taken point survives a crash.
  if (!AppendToFile(fs::path(*name), RowBytes(volume, levelCode, frequency))) {
    F.ShowMessageBox(MsgCannotOpenFile(fs::path(*name).filename().string()));
    return false;
  }
  return true;
}

bool TTank::RewriteTankFile() {
  std::string bytes = HeaderBytes();
  for (int i = 0; i < Table.PointCount; ++i) {
    bytes += RowBytes(Table.Volume[i], Table.LevelCode[i], Table.Frequency[i]);
  }
  return ReplaceTankFile(bytes);
}

TTankLoad TTank::LoadTankFile(const std::string& path) {
  const auto bytes = ReadWholeFile(fs::path(path));
  if (!bytes) return TTankLoad::BadFile;
  TTextScanner in(*bytes);

  for (TEdit* e : {&F.Edit2, &F.Edit1, &F.Edit3, &F.Edit4, &F.Edit5}) {
    // The program writes at most 30 characters; any other length is not its file.
    const auto length = in.ReadInteger(2);
    if (!length || *length < 0 || *length > TEdit::MaxLength) return TTankLoad::BadFile;
    std::string text;
    if (*length > 0) {
      if (!in.ReadChars(1)) return TTankLoad::BadFile;  // the separating space
      const auto chars = in.ReadChars(static_cast<size_t>(*length));
      if (!chars) return TTankLoad::BadFile;
      text = Cp1251ToUtf8(*chars);
    }
    e->SetText(text);
    if (!in.ReadChars(1)) return TTankLoad::BadFile;  // the line end
  }
  const auto discreteness = in.ReadInteger(3);
  if (!discreteness) return TTankLoad::BadFile;
  in.ReadChars(1);  // the line end of line 6, not examined

  // Rows are read in threes until a number is missing. The level code may have five digits
  // (up to 16383), which the file holds when it was written above 9999.
  TTankTable rows;
  for (;;) {
    const auto volume = in.ReadInteger(5);
    if (!volume) break;
    const auto levelCode = in.ReadInteger(5);
    if (!levelCode) break;
    const auto frequency = in.ReadInteger(5);
    if (!frequency) break;
    // Cutting the rest off would lose it at the next write of the file.
    if (rows.PointCount == kMaxTankPoints) return TTankLoad::TooManyRows;
    rows.Volume[rows.PointCount] = *volume;
    rows.LevelCode[rows.PointCount] = *levelCode;
    rows.Frequency[rows.PointCount] = *frequency;
    ++rows.PointCount;
  }

  F.RxSpinEdit8.SetValue(*discreteness);
  TControl::TUpdate batch(F.StringGrid1);
  ClearTankGrid();
  Table.PointCount = 0;
  for (int i = 0; i < rows.PointCount; ++i) {
    Table.Volume[i] = rows.Volume[i];
    Table.LevelCode[i] = rows.LevelCode[i];
    Table.Frequency[i] = rows.Frequency[i];
  }
  Table.PointCount = rows.PointCount;
  TableChanged();
  return TTankLoad::Loaded;
}

TTankLoad TTank::LoadTankFileIntoGrid(const std::string& path) {
  // The cleared grid and the loaded rows reach the window as one render.
  TControl::TUpdate batch(F.StringGrid1);
  const TTankLoad result = LoadTankFile(path);
  if (result != TTankLoad::Loaded) return result;
  for (int i = 0; i < Table.PointCount; ++i) ShowTankRow(i);
  ScrollTankGrid();
  PrepareNextPoint();
  return result;
}

}  // namespace lot5
