// The exchange log kept as files by themselves: one per day, "L_YYYY-MM-DD.txt" in a folder of
// the program's, each session appended to the day's file as its lines come, so "send me the
// log" needs no foresight. Old days' files are removed after a set time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "view/message_boxes.h"

namespace lot5 {

// Under the protocols' folder.
inline constexpr const char* kDailyLogFolderName = "ЖУРНАЛ/";
inline constexpr int kDailyLogKeepDays = 30;
inline constexpr int kDailyLogKeepDaysMax = 3650;
// Streamed readings shown in the log wait this long for one write together.
inline constexpr int64_t kDailyLogReadingsDelayMs = 1000;
// ... or until this much waits.
inline constexpr size_t kDailyLogPendingBytes = 64 * 1024;
// Followed by the file's path.
inline constexpr const char* kMsgDailyLogUnwritable =
    "Журнал обмена не удается записать в файл ";
inline constexpr const char* kMsgDailyLogUnwritableTail =
    ". Работа продолжается; журнал виден в окне «Журнал обмена» и сохраняется кнопкой "
    "«Сохранить…»";

// "L_2026-12-15.txt"
std::string DailyLogFileName(const LocalDate& d);
// The date of a name made by DailyLogFileName, nothing for any other name.
std::optional<LocalDate> DailyLogFileDate(const std::string& fileName);
// Days from 1970-01-01 (proleptic Gregorian), for the age of a file.
int64_t DayNumber(const LocalDate& d);

class TDailyLogFile {
 public:
  // `folder` with its final '/'.
  TDailyLogFile(IClock& clock, TMessageBoxes& boxes, std::string folder, int keepDays);
  ~TDailyLogFile();
  TDailyLogFile(const TDailyLogFile&) = delete;
  TDailyLogFile& operator=(const TDailyLogFile&) = delete;

  // One line of the log (no line end). A streamed reading may wait a second to be written with
  // the next ones; anything else is written at once, with what waited before it.
  void Add(const std::string& line, bool streamedReading);
  void Flush();

  // The file of the day now being written.
  std::string Path() const;
  const std::string& Folder() const { return folder_; }
  // Lines that could not be written (the fitter was told once).
  uint64_t LinesLost() const { return lost_; }

 private:
  // A new day: what waited goes to the old day's file, old files go.
  void TurnDay(const LocalDate& today);
  void RemoveOldFiles(const LocalDate& today);

  IClock& clock_;
  TMessageBoxes& boxes_;
  std::string folder_;
  int keepDays_;
  LocalDate day_;
  bool sessionHeaderDue_ = true;
  bool startedHere_ = false;  // this session has written a header already
  std::string pending_;
  int64_t pendingSinceMs_ = 0;
  uint64_t lost_ = 0;
  bool told_ = false;
};

}  // namespace lot5
