/*
 * Holds a virtual time that stands still until a call moves it: Sleep jumps ahead without running
 * anything, Step jumps to the earliest event and runs it. Timers and posted events draw on one
 * sequence counter, which settles ties between equal times. RunUntil and RunUntilCondition are
 * loops over Step.
 */
#include "platform/virtual_clock.h"

#include <algorithm>

namespace lot5 {

void TVirtualClock::StartTimer(TimerId id, int intervalMs) {
  Timer& t = timers_[static_cast<int>(id)];
  t.running = true;
  // At least 1 ms: with 0 the timer would stay due at the same moment and RunUntil would never
  // end.
  t.interval = std::max(1, intervalMs);
  t.due = now_ + t.interval;
  t.seq = seq_++;
}

void TVirtualClock::StopTimer(TimerId id) {
  timers_[static_cast<int>(id)].running = false;
}

bool TVirtualClock::IsTimerRunning(TimerId id) const {
  return timers_[static_cast<int>(id)].running;
}

int TVirtualClock::TimerInterval(TimerId id) const {
  return timers_[static_cast<int>(id)].interval;
}

int64_t TVirtualClock::TimerDue(TimerId id) const {
  const Timer& t = timers_[static_cast<int>(id)];
  return t.running ? t.due : -1;
}

void TVirtualClock::Sleep(int ms) {
  if (ms <= 0) return;
  now_ += ms;
  slept_ += ms;
}

void TVirtualClock::Post(int64_t at, std::function<void()> fn) {
  posted_.emplace(std::make_pair(std::max(at, now_), seq_++), std::move(fn));
}

bool TVirtualClock::Step(int64_t limit) {
  if (halted_) return false;
  int timerIndex = -1;
  std::pair<int64_t, uint64_t> best{INT64_MAX, UINT64_MAX};
  for (int i = 0; i < kTimerCount; ++i) {
    const Timer& t = timers_[i];
    if (t.running && std::make_pair(t.due, t.seq) < best) {
      best = {t.due, t.seq};
      timerIndex = i;
    }
  }
  const bool havePosted = !posted_.empty() && posted_.begin()->first < best;
  if (havePosted) best = posted_.begin()->first;
  if (best.first == INT64_MAX || best.first > limit) return false;
  now_ = std::max(now_, best.first);
  if (havePosted) {
    auto fn = std::move(posted_.begin()->second);
    posted_.erase(posted_.begin());
    fn();
  } else {
    Timer& t = timers_[timerIndex];
    // Counted from now, so periods slept through are not made up: interval 100, due at 100, slept
    // to 350, it fires once and is next due at 450. Set before the handler runs, so a stop or
    // restart made there holds.
    t.due = now_ + t.interval;  // periodic
    t.seq = seq_++;
    if (timerHandler_) timerHandler_(static_cast<TimerId>(timerIndex));
  }
  return true;
}

void TVirtualClock::RunUntil(int64_t t) {
  while (Step(t)) {
  }
  if (!halted_) now_ = std::max(now_, t);
}

bool TVirtualClock::RunUntilCondition(const std::function<bool()>& done, int64_t limitMs) {
  const int64_t limit = now_ + limitMs;
  while (!done()) {
    if (!Step(limit)) {
      if (!halted_) now_ = std::max(now_, limit);
      // Asked once more because done may depend on the time just set.
      return done();
    }
  }
  return true;
}

}  // namespace lot5
