#include "report/protocol.h"

#include <filesystem>
#include <string>
#include <vector>

#include "calibration/calibration_record.h"
#include "text/file_write.h"
#include "text/format.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {
namespace {

// One table cell on each side, or one on the left with an empty right half whose last cell is
// 10 or 11 spaces wide.
std::string BothCells(const TTankPoint& left, const TTankPoint& right) {
  return FormatText("| %05d |  %04d   |  %05d    |  | %05d |  %04d   |  %05d    |\n", left.Volume,
                    left.LevelCode, left.Frequency, right.Volume, right.LevelCode, right.Frequency);
}
std::string LeftCellNarrow(const TTankPoint& row) {
  return FormatText("| %05d |  %04d   |  %05d    |  |       |         |          |\n", row.Volume,
                    row.LevelCode, row.Frequency);
}
std::string LeftCellWide(const TTankPoint& row) {
  return FormatText("| %05d |  %04d   |  %05d    |  |       |         |           |\n", row.Volume,
                    row.LevelCode, row.Frequency);
}

// The left column runs down the first half, the right column down the second; an odd count
// leaves the middle row for a closing line.
std::string TableLines(const std::vector<TTankPoint>& rows) {
  const int n = static_cast<int>(rows.size());
  const int h = n / 2;
  if (n == 0) return {};
  if (n == 1) return LeftCellNarrow(rows[0]);
  if (n == 2) return BothCells(rows[0], rows[1]);
  std::string out;
  const int rightStart = n % 2 == 0 ? h : h + 1;
  for (int i = 0; i < h; ++i) out += BothCells(rows[i], rows[rightStart + i]);
  if (n % 2 != 0) out += LeftCellWide(rows[h]);
  return out;
}

}  // namespace

std::string ProtocolText(const TProtocolContent& c) {
  const std::string separator =
      FormatText("-------------------------------  -------------------------------\n");
  std::string text;
  text += FormatText("                          ПРОТОКОЛ\n");
  text += FormatText("                тарировки датчика уровня\n");
  text += FormatText("Дата %02d.%02d.%02dг.\n", c.Date.Day, c.Date.Month, c.Date.Year - 2000);
  text += FormatText("Номер датчика (ID)  %02d %02d %05d\n", c.Id1, c.Id2, c.Id3);
  text += FormatText("Номер пломбы   %s\n", c.Seal);
  text += FormatText("Предприятие         %s\n", c.Company);
  text += FormatText("Автомобиль   %s       Гос. номер   %s\n", c.Vehicle, c.RegistrationNumber);
  text += c.Length != 0 ? FormatText("Длина датчика уровня %4d мм.\n", c.Length)
                        : FormatText("Длина датчика уровня      НЕ ВВЕДЕНА\n");
  text += FormatText("Дискретность тарировки:  %3d литров\n\n\n", c.Step);
  text += FormatText("Данные тарировки:\n");
  text += separator;
  text += FormatText("| Объем | Число N | Частота F |  | Объем | Число N | Частота F |\n");
  text += separator;
  text += TableLines(c.Rows);
  text += FormatText("-------------------------------  --------------------------------\n");
  text += FormatText("\n\n");
  text += FormatText("Тарировку выполнил        _______________%s\n", c.CalibratedBy);
  text += FormatText("При тарировке присутствовал_______________%s\n", c.Witness);
  return text;
}

TProtocolContent TProtocol::GatherContent() const {
  const TTankTab& tab = d_.Tab;
  TProtocolContent c;
  c.Date = d_.Clock.Today();
  c.Id1 = d_.Sensor.Id1;
  c.Id2 = d_.Sensor.Id2;
  c.Id3 = d_.Sensor.Id3;
  c.Seal = tab.Edit7.Text();
  c.Company = tab.Edit2.Text();
  c.Vehicle = tab.Edit1.Text();
  c.RegistrationNumber = tab.Edit3.Text();
  c.CalibratedBy = tab.Edit4.Text();
  c.Witness = tab.Edit5.Text();
  // A number that cannot name a file has no record.
  const auto record = WorkFileName(d_.Folders.CalibrationFolder, kCalibrationFilePrefix,
                                   c.RegistrationNumber, kCalibrationFileExtension);
  c.Length = record ? ReadCalibrationLength(*record) : 0;
  c.Step = d_.Grid.Discreteness();
  c.Rows = TankRows(d_.Model.Table);
  return c;
}

void TProtocol::WriteProtocolReport() {
  const auto path = WorkFileName(d_.Folders.ProtocolFolder, kProtocolFilePrefix,
                                 d_.Tab.Edit3.Text(), kProtocolFileExtension);
  if (!path) {
    d_.Line.ShowError(kMsgBadRegistrationNumber);
    return;
  }
  if (!WriteFileReplacing(fs::path(*path), ProtocolText(GatherContent()))) {
    d_.Boxes.Show(MsgCannotOpenFile(fs::path(*path).filename().string()));
  }
}

void TProtocol::BitBtn11Click() {
  WriteProtocolReport();
}

bool TProtocol::TableMenuEnabled() const {
  return d_.Model.Table.PointCount > 0;
}

TSaveProposal TProtocol::ExportSaveProposal(TExportFile kind) const {
  return lot5::ExportSaveProposal(d_.Folders, d_.Tab.Edit3.Text(), kind);
}

std::optional<std::string> TProtocol::ChooseExportFile(TExportFile kind) {
  const TSaveProposal p = ExportSaveProposal(kind);
  return d_.Dialogs.ChooseSaveFile(p.Filter, p.Folder, p.FileName);
}

bool TProtocol::WriteExportFile(const std::string& path, const std::string& bytes) {
  if (WriteFileReplacing(fs::path(path), bytes)) return true;
  d_.Boxes.Show(MsgCannotWriteExport(path));
  return false;
}

void TProtocol::ExportTankTableCsv() {
  ExportTable(TExportFile::Csv);
}

void TProtocol::ExportTable(TExportFile kind) {
  if (!TableMenuEnabled() || kind == TExportFile::Pdf) return;
  const auto path = ChooseExportFile(kind);
  if (path) WriteExportFile(*path, TableFormatBytes(d_.Model.Table, kind));
}

}  // namespace lot5
