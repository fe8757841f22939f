// The tank table for other programs and for the eye: the CSV that fleet platforms import, the
// points of the table's curve, and the save dialogs of the table menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/work_folders.h"
#include "tank/table.h"

namespace lot5 {

// The table as CSV (RFC 4180): a header row, then one row per table row in order: level code,
// volume in litres, frequency. Comma separated, every line ending in CR LF, UTF-8 without a
// byte order mark. Fleet platforms read the first two columns as their calibration table.
std::string TankTableCsv(const TTankTable& table);

// One point of the table's curve, in table order.
struct TCurvePoint {
  int32_t LevelCode = 0;
  int32_t Volume = 0;
  int32_t Frequency = 0;
  // The frequency is not below the previous point's: the table's order is broken here.
  bool BreaksOrder = false;
  bool operator==(const TCurvePoint&) const = default;
};
std::vector<TCurvePoint> TankCurve(const std::vector<TTankPoint>& rows);
std::vector<TCurvePoint> TankCurve(const TTankTable& table);
// The table's rows in order.
std::vector<TTankPoint> TankRows(const TTankTable& table);

enum class TExportFile { Csv, Pdf };

// What a save dialog of the table menu proposes: the CSV in the tables folder as "T_" +
// registration number + ".csv", the PDF in the protocols folder as "P_" + registration number
// + ".pdf". A number that cannot name a file proposes no name.
struct TSaveProposal {
  std::string Filter, Folder, FileName;
};
TSaveProposal ExportSaveProposal(const TWorkFolders& folders, const std::string& registration,
                                 TExportFile kind);

// The OK box's text for an export file that cannot be written.
std::string MsgCannotWriteExport(const std::string& path);

}  // namespace lot5
