// The protocol of a tank calibration and the table's exports: the printable text file in the
// protocols folder, and what the table menu saves (CSV, PDF).
#pragma once

#include <optional>
#include <string>

#include "platform/work_folders.h"
#include "report/protocol_content.h"
#include "report/table_export.h"
#include "sensor/sensor_status.h"
#include "tank/table_model.h"
#include "tank/tank_grid.h"
#include "view/message_boxes.h"
#include "view/outcomes.h"
#include "view/views.h"

namespace lot5 {

// The protocol file's bytes (Windows-1251, CR LF) for the content.
std::string ProtocolText(const TProtocolContent& content);

class TProtocol {
 public:
  struct TDeps {
    const TTankTab& Tab;
    const TTankTableModel& Model;
    const TTankGrid& Grid;
    const TSensorValues& Sensor;
    const TWorkFolders& Folders;
    IClock& Clock;
    IDialogs& Dialogs;
    TStatusLine& Line;
    TMessageBoxes& Boxes;
    TOutcomes& Outcomes;
  };
  explicit TProtocol(TDeps deps) : d_(deps) {}

  // The content now: today's date, the sensor's last identity, the tank tab's fields and
  // volume step, the working length from the calibration record of the registration number,
  // and the table's rows.
  TProtocolContent GatherContent() const;
  // Writes ProtocolFolder + "P_" + Edit3 + ".txt", replacing any older one.
  void WriteProtocolReport();
  // "Протокол": the same, from the (hidden) button.
  void BitBtn11Click();

  // ---- the table menu
  // Its items do something only with rows in the table.
  bool TableMenuEnabled() const;
  TSaveProposal ExportSaveProposal(TExportFile kind) const;
  // Asks where to save (the platform's save dialog); nullopt when the operator cancelled.
  std::optional<std::string> ChooseExportFile(TExportFile kind);
  // Replaces the file whole with the bytes; when it cannot be written, says so in an OK box and
  // returns false.
  bool WriteExportFile(const std::string& path, const std::string& bytes);
  // "Экспорт в CSV…": asks where and writes the table on screen.
  void ExportTankTableCsv();
  // "Экспорт таблицы…" once the format is chosen: asks where and writes the table on screen
  // in that format.
  void ExportTable(TExportFile kind);

 private:
  TDeps d_;
};

}  // namespace lot5
