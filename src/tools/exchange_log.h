// The exchange log: one entry per frame sent or received and per event of the link, with its
// time, direction, bytes, command and verdict. It holds a bounded number of entries (the
// oldest go, and a marker says how many), records whether or not its window is open and, once
// started on a folder, keeps the day's file as it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/platform.h"
#include "platform/work_folders.h"
#include "view/message_boxes.h"

namespace lot5 {

// A whole day's work with the readings hidden: a table of 254 rows written is about 520
// entries, a scan of every number 512, a search through the numbers two per number, so a
// day of a dozen vehicles stays far below; shown, readings at 10 a second fill it in under
// three hours. At some 56 bytes an entry that is under 6 MB.
inline constexpr size_t kExchangeLogCapacity = 100'000;
// A first start hides the readings: support needs the requests, answers and events.
inline constexpr bool kHideStreamedByDefault = true;
inline constexpr const char* kLogFilter = "Журналы обмена (*.txt)|*.txt";

enum class TLogDirection : uint8_t { Sent, Received, Event };

// Kept small: the log holds a day of them. A reading's frame fits in the string itself.
struct TLogEntry {
  int64_t Ms = 0;           // since the log's start
  int32_t TimeOfDayMs = 0;  // the clock time
  TFrameVerdict Verdict = TFrameVerdict::Request;
  int16_t Command = -1;  // -1: none
  TLogDirection Direction = TLogDirection::Event;
  uint8_t Status = 0;
  std::string Data;  // a frame's bytes, or an event's words

  std::vector<uint8_t> Bytes() const { return {Data.begin(), Data.end()}; }
  const std::string& Text() const { return Data; }
};

// The first line of the log, shown and saved, once the bound has dropped older entries.
std::string DroppedMarker(uint64_t dropped);

class TDailyLogFile;

// The words of a verdict ("отказ, статус 2").
std::string VerdictText(TFrameVerdict v, uint8_t status);
// "31 01 05 9C"
std::string HexBytes(const std::vector<uint8_t>& bytes);
// One line of the log as shown and saved (no line end).
std::string LogLine(const TLogEntry& e);

class TExchangeLog : public ILinkEvents {
 public:
  struct TDeps {
    IClock& Clock;
    IDialogs& Dialogs;
    TMessageBoxes& Boxes;
    const TWorkFolders& Folders;
    TLink* Link = nullptr;  // the link whose frames and events are logged
    // The operator chose to hide the readings or to show them, to be remembered.
    std::function<void(bool)> HideChosen = {};
  };
  explicit TExchangeLog(TDeps deps, size_t capacity = kExchangeLogCapacity);
  ~TExchangeLog() override;

  // Link events, each worded here.
  void Frame(const TFrameEvent& e) override;
  void FirstContact(uint8_t number) override;
  void StreamUp() override;
  void AddressSet(uint8_t number) override;
  void FrequenciesWritten() override;
  void TableWritten() override;
  void LinkMessage(const std::string& text) override;
  void LinkLost(const std::string& message) override;
  void NotFound() override;
  // An event of the program, as it happened.
  void Event(const std::string& text);

  // While paused nothing is recorded.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  // Streamed readings are counted instead of recorded.
  void SetHideStreamed(bool hide) { hideStreamed_ = hide; }
  // The operator's choice in the window: taken and remembered.
  void ChooseHideStreamed(bool hide);
  bool HideStreamed() const { return hideStreamed_; }
  uint64_t HiddenReadings() const { return hidden_; }
  void Clear();

  const std::deque<TLogEntry>& Entries() const { return entries_; }
  size_t Capacity() const { return capacity_; }
  // Entries recorded since the last clearing, those dropped for the bound included.
  uint64_t Recorded() const { return recorded_; }
  // Entries the bound dropped since the last clearing.
  uint64_t Dropped() const { return recorded_ - entries_.size(); }
  // Changes at every clearing, so a view knows to start again.
  uint64_t Clearings() const { return clearings_; }

  // The whole log as saved: UTF-8, one line per entry, after the marker of dropped ones.
  std::string Text() const;
  // "L_<date>_<time>.txt" for now.
  std::string ProposedFileName() const;
  // "Сохранить…": asks where (the protocol folder, the proposed name) and writes the text.
  void SaveClick();

  // From now on every entry also goes to the day's file in `folder` (made if missing), and
  // the program's log files there older than keepDays days are removed.
  void StartDailyFile(const std::string& folder, int keepDays);
  // Writes what waits for the day's file.
  void FlushDailyFile();
  const TDailyLogFile* DailyFile() const { return daily_.get(); }

 private:
  // The entry's times: since the log's start and of the day.
  void Stamp(TLogEntry& e) const;
  void Add(TLogEntry e, bool streamed = false);
  // The readings hidden since the day's file's last line, as one line there.
  void FileHiddenCount();

  TDeps d_;
  size_t capacity_;
  int64_t startMs_;
  std::deque<TLogEntry> entries_;
  bool paused_ = false;
  bool hideStreamed_ = kHideStreamedByDefault;
  uint64_t hidden_ = 0;
  uint64_t hiddenUnfiled_ = 0;  // hidden since the day's file's last line
  std::unique_ptr<TDailyLogFile> daily_;
  uint64_t recorded_ = 0;
  uint64_t clearings_ = 0;
};

}  // namespace lot5
