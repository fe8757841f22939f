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

// ---- the table for telematics platforms and spreadsheets; the level code N is the X, litres
// the Y, rows in table order as they stand.

// Semicolon separated, decimal comma, UTF-8 with a byte order mark, CR LF, the header of
// TankTableCsv: what a spreadsheet in a Russian locale opens as three columns.
std::string TankTableSpreadsheetCsv(const TTankTable& table);
// "N<tab>litres" per line, CR LF, no header: what table editors take when pasted.
std::string TankTablePairs(const TTankTable& table);
// A JSON array of {"in": N, "out": litres}.
std::string TankTableJsonPoints(const TTankTable& table);
// A JSON array of linear segments {"x": N_i, "a": slope, "b": offset}, litres = a·N + b from
// N_i up to the next segment's x; the last row closes the range with a = 0, b = its litres.
// a is printed to 9 decimals and b computed from the printed a, so every row's litres come
// back within 0.000001. A segment whose N does not rise to the next row's has a = 0.
std::string TankTableJsonSegments(const TTankTable& table);

// Rows (counted from 1, as the grid shows them) whose level code is not above the previous
// row's: a table taken on a noisy reading, which platforms may refuse.
std::vector<int> NonRisingRows(const TTankTable& table);
// The warning the export dialog shows for them; empty when there are none.
std::string NonRisingWarning(const std::vector<int>& rows);

enum class TExportFile { Csv, Pdf, SpreadsheetCsv, Pairs, JsonPoints, JsonSegments };

// The formats of "Экспорт таблицы…" in the order the dialog offers them, with their captions.
struct TTableFormat {
  TExportFile Kind;
  const char* Caption;
};
const std::vector<TTableFormat>& TableFormats();
// The bytes of a table format (not Pdf).
std::string TableFormatBytes(const TTankTable& table, TExportFile kind);

// What a save dialog of the table menu proposes: the table's files in the tables folder as
// "T_" + registration number + the format's ending (".csv", "_таблица.csv", ".txt",
// "_точки.json", "_отрезки.json"), the PDF in the protocols folder as "P_" + registration
// number + ".pdf". A number that cannot name a
// file proposes no name.
struct TSaveProposal {
  std::string Filter, Folder, FileName;
};
TSaveProposal ExportSaveProposal(const TWorkFolders& folders, const std::string& registration,
                                 TExportFile kind);

// The OK box's text for an export file that cannot be written.
std::string MsgCannotWriteExport(const std::string& path);

}  // namespace lot5
