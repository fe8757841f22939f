/*
 * Words row counts, saved points and times left, and keeps what the status bar shows. Tell,
 * ShowProgress and ShowStoppable all end in Show, which replaces the text, the progress flag and
 * the stop handler together; only Tell adds to the history.
 */
#include "view/outcomes.h"

#include <cstdio>
#include <utility>

#include "platform/date_time_stamp.h"

namespace lot5 {

std::string PointSavedText(const std::string& fileName, int32_t volume, int32_t levelCode,
                           int32_t frequency) {
  return "Точка записана в " + fileName + ": " + std::to_string(volume) + " л, код " +
         std::to_string(levelCode) + ", F=" + std::to_string(frequency);
}

std::string RowCountText(size_t n) {
  const size_t lastTwo = n % 100, last = n % 10;
  const char* word = "строк";
  // Endings 11 to 14 keep "строк": 111 gives "111 строк", but 21 gives "21 строка" and 22 "22
  // строки".
  if (lastTwo < 11 || lastTwo > 14) {
    if (last == 1) {
      word = "строка";
    } else if (last >= 2 && last <= 4) {
      word = "строки";
    }
  }
  return std::to_string(n) + " " + word;
}

std::string TimeLeftText(int64_t ms) {
  // Rounded up: 59001 ms becomes 60 s and reads "1 мин 00 с".
  const int64_t s = ms <= 0 ? 0 : (ms + 999) / 1000;
  if (s < 60) return std::to_string(s) + " с";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld мин %02lld с", static_cast<long long>(s / 60),
                static_cast<long long>(s % 60));
  return buf;
}

void TOutcomes::Tell(const std::string& what) {
  const std::string text = what + ", " + ClockTimeText(clock_.TimeOfDay());
  history_.push_back(text);
  if (history_.size() > kHistory) history_.pop_front();
  Show(text, false, {});
}

void TOutcomes::ShowProgress(const std::string& what) {
  Show(what, true, {});
}

void TOutcomes::ShowStoppable(const std::string& what, std::function<void()> stop) {
  Show(what, true, std::move(stop));
}

void TOutcomes::Stop() {
  if (!stop_) return;
  // The handler tells the outcome; it must not be the one it replaces while it runs.
  const std::function<void()> stop = std::move(stop_);
  // A moved-from std::function has no specified state, so it is emptied explicitly; a second Stop
  // during the run then does nothing.
  stop_ = nullptr;
  stop();
}

void TOutcomes::Show(const std::string& text, bool inProgress, std::function<void()> stop) {
  text_ = text;
  inProgress_ = inProgress;
  stop_ = std::move(stop);
  if (OnChange) OnChange();
}

}  // namespace lot5
