// The exchange log: one entry per frame sent or received and per event of the link, with its
// time, direction, bytes, command and verdict. It holds a bounded number of entries (the
// oldest go) and records whether or not its window is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/platform.h"
#include "platform/work_folders.h"
#include "view/message_boxes.h"

namespace lot5 {

// Over three minutes of streamed readings, or hours of the rest when they are hidden.
inline constexpr size_t kExchangeLogCapacity = 2000;
inline constexpr const char* kLogFilter = "Журналы обмена (*.txt)|*.txt";

enum class TLogDirection { Sent, Received, Event };

struct TLogEntry {
  int64_t Ms = 0;           // since the log's start
  int64_t TimeOfDayMs = 0;  // the clock time
  TLogDirection Direction = TLogDirection::Event;
  std::vector<uint8_t> Bytes;
  int Command = -1;  // -1: none
  TFrameVerdict Verdict = TFrameVerdict::Request;
  uint8_t Status = 0;
  std::string Text;  // an event's words
};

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
  };
  explicit TExchangeLog(TDeps deps, size_t capacity = kExchangeLogCapacity);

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
  bool HideStreamed() const { return hideStreamed_; }
  uint64_t HiddenReadings() const { return hidden_; }
  void Clear();

  const std::deque<TLogEntry>& Entries() const { return entries_; }
  size_t Capacity() const { return capacity_; }
  // Entries recorded since the last clearing, those dropped for the bound included.
  uint64_t Recorded() const { return recorded_; }
  // Changes at every clearing, so a view knows to start again.
  uint64_t Clearings() const { return clearings_; }

  // The whole log as saved: UTF-8, one line per entry.
  std::string Text() const;
  // "L_<date>_<time>.txt" for now.
  std::string ProposedFileName() const;
  // "Сохранить…": asks where (the protocol folder, the proposed name) and writes the text.
  void SaveClick();

 private:
  void Add(TLogEntry e);

  TDeps d_;
  size_t capacity_;
  int64_t startMs_;
  std::deque<TLogEntry> entries_;
  bool paused_ = false;
  bool hideStreamed_ = false;
  uint64_t hidden_ = 0;
  uint64_t recorded_ = 0;
  uint64_t clearings_ = 0;
};

}  // namespace lot5
