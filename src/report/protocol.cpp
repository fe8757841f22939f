/*
 * Lays out a tank calibration protocol as fixed-width text and saves it, and carries out the table
 * menu's exports. For the protocol, the fields, sensor identity and table rows are gathered into
 * one content value, a free function turns that value into the file's text, and the result
 * replaces the file. For an export, a save proposal leads to the operator's choice of a path, and
 * the bytes are made only once there is one. The class keeps references to its surroundings and no
 * results of its own, so each call works from the state of that moment.
 */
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
  // The zero-padded cells have minimum widths, not fixed ones. The bars line up only while volume
  // and frequency take at most five characters and the level code at most four.
  const TProtocolCells l = ProtocolCells(left), r = ProtocolCells(right);
  return FormatText("| %s |  %s   |  %s    |  | %s |  %s   |  %s    |\n", l.Volume, l.LevelCode,
                    l.Frequency, r.Volume, r.LevelCode, r.Frequency);
}
std::string LeftCellNarrow(const TTankPoint& row) {
  const TProtocolCells l = ProtocolCells(row);
  return FormatText("| %s |  %s   |  %s    |  |       |         |          |\n", l.Volume,
                    l.LevelCode, l.Frequency);
}
std::string LeftCellWide(const TTankPoint& row) {
  const TProtocolCells l = ProtocolCells(row);
  return FormatText("| %s |  %s   |  %s    |  |       |         |           |\n", l.Volume,
                    l.LevelCode, l.Frequency);
}

// The left column runs down the first half, the right column down the second; an odd count
// leaves the middle row for a closing line.
std::string TableLines(const std::vector<TTankPoint>& rows) {
  const int n = static_cast<int>(rows.size());
  const int h = n / 2;
  if (n == 0) return {};
  // A single row must return here: the odd branch below would print it too, but with the wide
  // ending, one space longer.
  if (n == 1) return LeftCellNarrow(rows[0]);
  if (n == 2) return BothCells(rows[0], rows[1]);
  std::string out;
  // Row i is printed beside row rightStart + i. Four rows pair as (0,2) and (1,3). Five give h = 2
  // and rightStart = 3, so (0,3) and (1,4) are paired and row 2 remains for the last line.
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
  text += FormatText("                          %s\n", kProtocolTitle);
  text += FormatText("                %s\n", kProtocolSubtitle);
  text += FormatText("%s %s\n", kProtocolDate, ProtocolDateText(c));
  text += FormatText("%s  %s\n", kProtocolSensorId, ProtocolIdText(c));
  text += FormatText("%s   %s\n", kProtocolSeal, c.Seal);
  text += FormatText("%s         %s\n", kProtocolCompany, c.Company);
  text += FormatText("%s   %s       %s   %s\n", kProtocolVehicle, c.Vehicle,
                     kProtocolRegistrationNumber, c.RegistrationNumber);
  // A length of 850 is padded to four places here, unlike in ProtocolLengthText, which prints it
  // without padding.
  text += c.Length != 0 ? FormatText("%s %4d %s\n", kProtocolLength, c.Length, kProtocolLengthUnit)
                        : FormatText("%s      %s\n", kProtocolLength, kProtocolNoLength);
  text += FormatText("%s:  %3d %s\n\n\n", kProtocolStep, c.Step, kProtocolStepUnit);
  text += FormatText("%s:\n", kProtocolTable);
  text += separator;
  text += FormatText("| %s | %s | %s |  | %s | %s | %s |\n", kProtocolVolume, kProtocolLevelCode,
                     kProtocolFrequency, kProtocolVolume, kProtocolLevelCode, kProtocolFrequency);
  text += separator;
  text += TableLines(c.Rows);
  // The right half is one dash longer than in the separator, so the two are not interchangeable.
  text += FormatText("-------------------------------  --------------------------------\n");
  text += FormatText("\n\n");
  text += FormatText("%s        _______________%s\n", kProtocolCalibratedBy, c.CalibratedBy);
  text += FormatText("%s_______________%s\n", kProtocolWitness, c.Witness);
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
  // The trimmed number serves both the record lookup below and the printed line.
  c.RegistrationNumber = TrimmedRegistrationNumber(tab.Edit3.Text());
  c.CalibratedBy = tab.Edit4.Text();
  c.Witness = tab.Edit5.Text();
  // A number that cannot name a file has no record; one typed in the other alphabet has.
  const auto record = FindCalibrationRecord(d_.Folders.CalibrationFolder, c.RegistrationNumber);
  // Zero is what makes ProtocolText print the "not entered" words instead of a number.
  c.Length = record ? ReadCalibrationLength(*record) : 0;
  c.Step = d_.Grid.Discreteness();
  c.Rows = TankRows(d_.Model.Table);
  return c;
}

// The path is settled first, so a registration number that cannot name a file ends on the status
// line before anything is gathered. A failed write shows a box with the bare file name; success
// reports the full path.
void TProtocol::WriteProtocolReport() {
  const auto path = WorkFileName(d_.Folders.ProtocolFolder, kProtocolFilePrefix,
                                 d_.Tab.Edit3.Text(), kProtocolFileExtension);
  if (!path) {
    d_.Line.ShowError(kMsgBadRegistrationNumber);
    return;
  }
  if (!WriteFileReplacing(fs::path(*path), ProtocolText(GatherContent()))) {
    d_.Boxes.Show(MsgCannotOpenFile(fs::path(*path).filename().string()));
    return;
  }
  d_.Outcomes.Tell(kOutcomeFileSaved + *path);
}

void TProtocol::BitBtn11Click() {
  WriteProtocolReport();
}

bool TProtocol::TableMenuEnabled() const {
  return d_.Model.Table.PointCount > 0;
}

TSaveProposal TProtocol::ExportSaveProposal(TExportFile kind) const {
  // The lot5:: qualifier is needed: inside the class the member of the same name hides the free
  // function.
  return lot5::ExportSaveProposal(d_.Folders, d_.Tab.Edit3.Text(), kind);
}

std::optional<std::string> TProtocol::ChooseExportFile(TExportFile kind) {
  const TSaveProposal p = ExportSaveProposal(kind);
  const TSaveFolder folder = SaveDialogFolder(p.Folder);
  // The proposed folder may have been replaced by another one. The operator is told before the
  // dialog opens there.
  if (folder.Moved) d_.Boxes.Show(MsgWorkFolderUnavailable(p.Folder, folder.Folder));
  return d_.Dialogs.ChooseSaveFile(p.Filter, folder.Folder, p.FileName);
}

bool TProtocol::WriteExportFile(const std::string& path, const std::string& bytes) {
  if (WriteFileReplacing(fs::path(path), bytes)) {
    d_.Outcomes.Tell(kOutcomeFileSaved + path);
    return true;
  }
  d_.Boxes.Show(MsgCannotWriteExport(path));
  return false;
}

void TProtocol::ExportTankTableCsv() {
  ExportTable(TExportFile::Csv);
}

void TProtocol::ExportTable(TExportFile kind) {
  // Pdf is refused because TableFormatBytes returns an empty string for it, which would replace
  // the chosen file with an empty one.
  if (!TableMenuEnabled() || kind == TExportFile::Pdf) return;
  const auto path = ChooseExportFile(kind);
  // The table is formatted after the dialog returns, so the file holds the rows as they stand
  // then. The result can be ignored since WriteExportFile reports both outcomes itself.
  if (path) WriteExportFile(*path, TableFormatBytes(d_.Model.Table, kind));
}

}  // namespace lot5
