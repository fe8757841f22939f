// The table file of the registration number on the tank tab: its header from the tab's fields,
// the rows from the table; written whole or a row appended, and read back.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/work_folders.h"
#include "tank/table_file.h"
#include "tank/table_model.h"
#include "tank/tank_grid.h"
#include "view/message_boxes.h"
#include "view/outcomes.h"
#include "view/views.h"

namespace lot5 {

// Below TablesFolder: the tables that were replaced whole.
inline constexpr const char* kArchiveFolderName = "АРХИВ";

class TTankFile {
 public:
  TTankFile(TTankTab& tab, TTankTableModel& model, TTankGrid& grid, TStatusLine& line,
            TMessageBoxes& boxes, const TWorkFolders& folders, const IClock& clock,
            TOutcomes& outcomes)
      : tab_(tab),
        model_(model),
        grid_(grid),
        line_(line),
        boxes_(boxes),
        folders_(folders),
        clock_(clock),
        outcomes_(outcomes) {}

  // TablesFolder + "T_" + Edit3 + ".tar"; nullopt when the registration number cannot name a
  // file (see IsSafeRegistrationNumber).
  std::optional<std::string> TankFileName() const;
  // The header as the tab's fields give it now. The header fields are written only here.
  TTankFileHeader Header() const;
  // Puts the header's texts into the fields (the discreteness is the grid's).
  void ShowHeader(const TTankFileHeader& h);
  void ShowRegistrationNumber(const std::string& number);
  // Before a table file is written under Edit3: the number as SettledRegistrationNumber
  // leaves it.
  void SettleRegistrationNumber(IDialogs& dialogs);
  // Texts remembered from the last run, where there are some.
  void ProposeHeader(const std::optional<std::string>& company,
                     const std::optional<std::string>& calibratedBy,
                     const std::optional<std::string>& witness);
  // The writers return false when nothing was written; the operator has been told why.
  bool WriteTankHeader();
  bool AppendTankRow(int32_t volume, int32_t levelCode, int32_t frequency);
  bool RewriteTankFile();
  // Before the table file the registration number names is replaced by another table: a copy
  // of it in TablesFolder/АРХИВ/ named T_<number>_<YYYY-MM-DD_HH-MM-SS>.tar ("_2", "_3", ...
  // added when that name is taken). True when there is no such file or the copy is on disk;
  // false when it could not be made (the operator has been told; nothing should be replaced).
  bool ArchiveTankFile();
  // The copy the last ArchiveTankFile made; empty when it made none.
  const std::string& LastArchiveCopy() const { return archiveCopy_; }
  // Reads a table file into the header edits, RxSpinEdit8 and the table, clearing the grid.
  // On failure the edits read so far keep their new texts; the rest keeps its old content.
  TTankLoad LoadTankFile(const std::string& path);
  // What continuing from a file shows: LoadTankFile, then on success every row in the grid,
  // the grid scrolled to the last rows and the next point prepared, rendered once.
  TTankLoad LoadTankFileIntoGrid(const std::string& path);
  // The file loaded last holds more than blanks after its last row: a row appended to it
  // would follow bytes that are not part of the table.
  bool LoadedWithUnreadTail() const { return unreadTail_; }

 private:
  // Replaces the table file whole with the bytes.
  bool ReplaceTankFile(const std::string& bytes);

  TTankTab& tab_;
  TTankTableModel& model_;
  TTankGrid& grid_;
  TStatusLine& line_;
  TMessageBoxes& boxes_;
  const TWorkFolders& folders_;
  bool unreadTail_ = false;
  const IClock& clock_;
  TOutcomes& outcomes_;
  // The archived copy not yet told: the replace that follows it says where the old table went.
  std::string archiveCopy_;
  bool archiveUntold_ = false;
};

}  // namespace lot5
