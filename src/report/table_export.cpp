/*
 * Turns the tank table into the bytes of each text export format, and supplies what surrounds an
 * export: format captions, proposed file names, the warning about level codes that do not rise,
 * and the points of the curve. TableFormatBytes picks the formatter for a kind, while
 * ExportSaveProposal picks the matching filter, folder and name, so a new kind needs a case in
 * both. The formatters only read the table, keep its row order and write nothing to disk.
 */
#include "report/table_export.h"

#include <charconv>
#include <filesystem>

#include "text/file_write.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {
namespace {

// The captions must stay in the column order of the row loops. They must also contain no comma of
// their own, because the spreadsheet variant turns each comma into a semicolon.
constexpr const char* kCsvHeader = "Код уровня N,Объем (л),Частота F";
constexpr const char* kCsvFilter = "Таблицы CSV (*.csv)|*.csv";
constexpr const char* kPdfFilter = "Протоколы PDF (*.pdf)|*.pdf";
constexpr const char* kTextFilter = "Пары N и литры (*.txt)|*.txt";
constexpr const char* kJsonFilter = "Таблицы JSON (*.json)|*.json";

// Fixed notation with at most `decimals` decimals, trailing zeros dropped, never "-0"; the
// same whatever the locale.
std::string Decimal(double v, int decimals) {
  // With 32-bit table values the longest number made here stays under 30 characters, so the buffer
  // is large enough.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string out(buf, r.ptr);
  // Zeros are dropped only behind a decimal point, or "100" would shrink to "1". "2.500000"
  // becomes "2.5", and "3.000000" becomes "3." and then "3".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // A tiny negative value such as -0.0000001 rounds to "-0.000000" at six decimals and arrives
  // here as "-0".
  if (out == "-0") out = "0";
  return out;
}

// Reads back what Decimal printed, also independently of the locale. Text that is not a number
// gives 0, since from_chars then leaves v alone.
double Parsed(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// A JSON array, one element per line.
std::string JsonArray(const std::vector<std::string>& items) {
  if (items.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    // JSON allows no comma after the last element.
    out += "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

}  // namespace

std::string TankTableCsv(const TTankTable& table) {
  // Only numbers and a fixed header: no field needs quoting.
  std::string out = std::string(kCsvHeader) + "\r\n";
  for (int i = 0; i < table.PointCount; ++i) {
    out += std::to_string(table.LevelCode[i]) + ',' + std::to_string(table.Volume[i]) + ',' +
           std::to_string(table.Frequency[i]) + "\r\n";
  }
  return out;
}

std::string TankTableSpreadsheetCsv(const TTankTable& table) {
  // Whole numbers only: no decimal comma is ever needed, and no field needs quoting.
  std::string out = "\xEF\xBB\xBF";
  std::string header = kCsvHeader;
  // Replacing byte by byte leaves the Cyrillic letters intact, because no byte of a multi-byte
  // UTF-8 character equals an ASCII comma.
  for (char& c : header) {
    if (c == ',') c = ';';
  }
  out += header + "\r\n";
  for (int i = 0; i < table.PointCount; ++i) {
    out += std::to_string(table.LevelCode[i]) + ';' + std::to_string(table.Volume[i]) + ';' +
           std::to_string(table.Frequency[i]) + "\r\n";
  }
  return out;
}

std::string TankTablePairs(const TTankTable& table) {
  std::string out;
  for (int i = 0; i < table.PointCount; ++i) {
    out += std::to_string(table.LevelCode[i]) + '\t' + std::to_string(table.Volume[i]) + "\r\n";
  }
  return out;
}

std::string TankTableJsonPoints(const TTankTable& table) {
  std::vector<std::string> items;
  for (int i = 0; i < table.PointCount; ++i) {
    items.push_back("{\"in\": " + std::to_string(table.LevelCode[i]) +
                    ", \"out\": " + std::to_string(table.Volume[i]) + "}");
  }
  return JsonArray(items);
}

// Rows (N 100, 10 l) and (N 400, 20 l) give a = 10 / 300, printed as 0.033333333, and b = 10 -
// 3.3333333, printed as 6.666667. At N = 100 the printed pair yields 10.0000003 litres.
std::string TankTableJsonSegments(const TTankTable& table) {
  std::vector<std::string> items;
  for (int i = 0; i < table.PointCount; ++i) {
    const int64_t n = table.LevelCode[i];
    std::string a = "0";
    // The strict comparison also keeps the divisor above zero. A last row, or one followed by an
    // equal or lower code, keeps a = "0", so b becomes its own litres.
    if (i + 1 < table.PointCount && table.LevelCode[i + 1] > n) {
      // The subtraction is done in 64 bits so that distant volumes cannot overflow.
      a = Decimal(static_cast<double>(int64_t{table.Volume[i + 1]} - table.Volume[i]) /
                      static_cast<double>(table.LevelCode[i + 1] - n),
                  9);
    }
    // From the slope as printed, so a·N_i + b gives the row's litres back.
    const std::string b = Decimal(table.Volume[i] - Parsed(a) * static_cast<double>(n), 6);
    items.push_back("{\"x\": " + std::to_string(n) + ", \"a\": " + a + ", \"b\": " + b + "}");
  }
  return JsonArray(items);
}

std::vector<int> NonRisingRows(const TTankTable& table) {
  std::vector<int> rows;
  // Each code is compared with its direct predecessor, not with the highest so far. Codes 100,
  // 300, 200, 250 give only row 3, while 100, 250, 250, 240 give rows 3 and 4.
  for (int i = 1; i < table.PointCount; ++i) {
    if (table.LevelCode[i] <= table.LevelCode[i - 1]) rows.push_back(i + 1);
  }
  return rows;
}

std::string NonRisingWarning(const std::vector<int>& rows) {
  if (rows.empty()) return {};
  std::string list;
  for (size_t i = 0; i < rows.size(); ++i) list += (i ? ", " : "") + std::to_string(rows[i]);
  // The ending follows the count: "строке 3" for one row, "строках 3, 4" for several.
  return "Внимание! Код уровня N не растет в строк" + std::string(rows.size() == 1 ? "е " : "ах ") +
         list + ". Таблица будет записана как есть; платформа может ее не принять.";
}

// The list is built on the first call and shared afterwards, so the reference stays valid. Csv and
// Pdf are not in it.
const std::vector<TTableFormat>& TableFormats() {
  static const std::vector<TTableFormat> formats = {
      {TExportFile::SpreadsheetCsv, "CSV для электронной таблицы (;)"},
      {TExportFile::Pairs, "Пары N и литры, через табуляцию (.txt)"},
      {TExportFile::JsonPoints, "JSON: точки {\"in\": N, \"out\": литры}"},
      {TExportFile::JsonSegments, "JSON: отрезки {\"x\": N, \"a\", \"b\"}"},
  };
  return formats;
}

std::string TableFormatBytes(const TTankTable& table, TExportFile kind) {
  // With no default label, a compiler can warn when a new kind has no case.
  switch (kind) {
    case TExportFile::Csv:
      return TankTableCsv(table);
    case TExportFile::SpreadsheetCsv:
      return TankTableSpreadsheetCsv(table);
    case TExportFile::Pairs:
      return TankTablePairs(table);
    case TExportFile::JsonPoints:
      return TankTableJsonPoints(table);
    case TExportFile::JsonSegments:
      return TankTableJsonSegments(table);
    case TExportFile::Pdf:
      break;
  }
  return {};
}

std::vector<TCurvePoint> TankCurve(const std::vector<TTankPoint>& rows) {
  std::vector<TCurvePoint> points;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Frequency is expected to fall from row to row, so an equal one counts as a break too: in
    // 30000, 28000, 28000 the third point is marked. The first point has no predecessor and is
    // never marked.
    points.push_back({rows[i].LevelCode, rows[i].Volume, rows[i].Frequency,
                      i > 0 && rows[i].Frequency >= rows[i - 1].Frequency});
  }
  return points;
}

std::vector<TCurvePoint> TankCurve(const TTankTable& table) {
  return TankCurve(TankRows(table));
}

std::vector<TTankPoint> TankRows(const TTankTable& table) {
  std::vector<TTankPoint> rows;
  for (int i = 0; i < table.PointCount; ++i) rows.push_back(table.Point(i));
  return rows;
}

TSaveProposal ExportSaveProposal(const TWorkFolders& folders, const std::string& registration,
                                 TExportFile kind) {
  // These starting values are the Csv proposal; the other cases change only what differs, so
  // SpreadsheetCsv keeps the CSV filter.
  const char* filter = kCsvFilter;
  const char* extension = ".csv";
  switch (kind) {
    case TExportFile::Csv:
      break;
    // Two files of one extension get names of their own, so neither replaces the other.
    case TExportFile::SpreadsheetCsv:
      extension = "_таблица.csv";
      break;
    case TExportFile::Pairs:
      filter = kTextFilter;
      extension = ".txt";
      break;
    case TExportFile::JsonPoints:
      filter = kJsonFilter;
      extension = "_точки.json";
      break;
    case TExportFile::JsonSegments:
      filter = kJsonFilter;
      extension = "_отрезки.json";
      break;
    case TExportFile::Pdf:
      filter = kPdfFilter;
      extension = ".pdf";
      break;
  }
  const bool pdf = kind == TExportFile::Pdf;
  const std::string& folder = pdf ? folders.ProtocolFolder : folders.TablesFolder;
  const auto path =
      WorkFileName(folder, pdf ? kProtocolFilePrefix : kTankFilePrefix, registration, extension);
  // Only the bare name is proposed, as the folder travels separately. Without a usable path the
  // name stays empty, but the filter and folder are still given.
  return {filter, folder, path ? fs::path(*path).filename().string() : std::string()};
}

std::string MsgCannotWriteExport(const std::string& path) {
  return MsgCannotOpenFile(fs::path(path).filename().string());
}

}  // namespace lot5
