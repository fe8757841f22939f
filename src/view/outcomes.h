// The status bar under the window: the last outcome (what was written, saved, found) with the
// time it happened, or what is under way and how far it got. Each owner tells it what came of
// its work; the window only renders it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace lot5 {

inline constexpr const char* kOutcomeFileSaved = "Файл сохранен: ";
inline constexpr const char* kOutcomeArchived = "Старая таблица сохранена в архив: ";

// A point appended to its table file: "Точка записана в T_А123ВС.tar: 80 л, код 439, F=20020".
std::string PointSavedText(const std::string& fileName, int32_t volume, int32_t levelCode,
                           int32_t frequency);
// "30 строк", "1 строка", "2 строки": the count with the word for rows as Russian declines it.
std::string RowCountText(size_t n);
// "1 мин 05 с", "42 с": a time left in whole seconds, a part second counted as a whole one.
std::string TimeLeftText(int64_t ms);

class TOutcomes {
 public:
  // Outcomes kept for the status bar's hint, the latest last.
  static constexpr size_t kHistory = 20;

  explicit TOutcomes(const IClock& clock) : clock_(clock) {}
  TOutcomes(const TOutcomes&) = delete;
  TOutcomes& operator=(const TOutcomes&) = delete;

  // An outcome, kept with the time of day ("Калибровка записана, 12:03:15"); it ends whatever
  // was shown as under way.
  void Tell(const std::string& what);
  // Something under way, said as it goes, without a time; the next outcome replaces it.
  void ShowProgress(const std::string& what);
  // Something under way that the operator may stop: "Стоп" calls `stop`.
  void ShowStoppable(const std::string& what, std::function<void()> stop);

  const std::string& Text() const { return text_; }
  const std::deque<std::string>& History() const { return history_; }
  bool InProgress() const { return inProgress_; }
  bool CanStop() const { return static_cast<bool>(stop_); }
  // "Стоп": ends what is under way, if it can be stopped.
  void Stop();

  // Called after every change.
  std::function<void()> OnChange;

 private:
  void Show(const std::string& text, bool inProgress, std::function<void()> stop);

  const IClock& clock_;
  std::string text_;
  bool inProgress_ = false;
  std::function<void()> stop_;
  std::deque<std::string> history_;
};

}  // namespace lot5
