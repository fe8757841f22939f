#include "report/table_export.h"

#include <filesystem>

#include "text/file_write.h"
#include "text/work_file_name.h"

namespace fs = std::filesystem;

namespace lot5 {
namespace {

constexpr const char* kCsvHeader = "Код уровня N,Объем (л),Частота F";
constexpr const char* kCsvFilter = "таблица CSV (*.csv)|*.csv";
constexpr const char* kPdfFilter = "протокол PDF (*.pdf)|*.pdf";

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

std::vector<TCurvePoint> TankCurve(const std::vector<TTankPoint>& rows) {
  std::vector<TCurvePoint> points;
  for (size_t i = 0; i < rows.size(); ++i) {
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
  const bool csv = kind == TExportFile::Csv;
  const std::string& folder = csv ? folders.TablesFolder : folders.ProtocolFolder;
  const auto path = WorkFileName(folder, csv ? kTankFilePrefix : kProtocolFilePrefix, registration,
                                 csv ? ".csv" : ".pdf");
  return {csv ? kCsvFilter : kPdfFilter, folder,
          path ? fs::path(*path).filename().string() : std::string()};
}

std::string MsgCannotWriteExport(const std::string& path) {
  return MsgCannotOpenFile(fs::path(path).filename().string());
}

}  // namespace lot5
