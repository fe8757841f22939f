// What the status bar says of the table's way into the sensor: its progress once the write
// takes longer than a second, a close that waits for it, and how it ended.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "view/outcomes.h"

namespace lot5 {

inline constexpr const char* kOutcomeCloseDuringWrite =
    "Идет запись таблицы в датчик: программа закроется, когда запись закончится";
// A write shorter than this ends before its progress could be read.
inline constexpr int64_t kWriteProgressAfterMs = 1000;

class TTableWriteOutcomes : private ILinkEvents {
 public:
  TTableWriteOutcomes(TLink& link, const IClock& clock, TOutcomes& outcomes)
      : link_(link), clock_(clock), outcomes_(outcomes) {
    link_.Subscribe(*this);
  }

  // The window was asked to close while the write goes on: it stays until the write ends.
  void CloseAsked();

 private:
  void Frame(const TFrameEvent& e) override;
  void TableWritten() override;
  void TableWriteCut(size_t written, size_t total) override;
  void ShowProgress();

  TLink& link_;
  const IClock& clock_;
  TOutcomes& outcomes_;
  bool writing_ = false;
  bool closing_ = false;
  int64_t began_ = 0;
};

}  // namespace lot5
