// A clock in virtual time: the event loop of the core for tests, the in-process simulator
// and benchmarks. Timers and posted events run in time order; equal times run in the order
// they were scheduled, as an event loop takes them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace lot5 {

class TVirtualClock : public IClock {
 public:
  using TimerHandler = std::function<void(TimerId)>;

  void SetTimerHandler(TimerHandler handler) { timerHandler_ = std::move(handler); }

  void StartTimer(TimerId id, int intervalMs) override;
  void StopTimer(TimerId id) override;
  bool IsTimerRunning(TimerId id) const override;
  int TimerInterval(TimerId id) const override;
  void Sleep(int ms) override;
  LocalDate Today() const override { return today_; }
  int64_t SteadyMs() const override { return now_; }
  // The virtual day starts at the time set (09:00 unless told otherwise).
  int64_t TimeOfDayMs() const override { return (dayStartMs_ + now_) % (24 * 3600 * 1000); }
  void SetTimeOfDayAtStart(int64_t ms) { dayStartMs_ = ms; }

  void SetToday(LocalDate d) { today_ = d; }
  int64_t Now() const { return now_; }
  // Time at which a running timer fires next; -1 when it is stopped.
  int64_t TimerDue(TimerId id) const;

  // Runs fn at virtual time `at` (not before now).
  void Post(int64_t at, std::function<void()> fn);
  // Runs the earliest event due at or before `limit`; false when there is none.
  bool Step(int64_t limit);
  // Runs every event due up to `t`, then sets the time to `t` (if it is later).
  void RunUntil(int64_t t);
  void RunFor(int64_t ms) { RunUntil(now_ + ms); }
  // Runs events until `done` holds or `limitMs` of virtual time passed; true if it held.
  bool RunUntilCondition(const std::function<bool()>& done, int64_t limitMs);
  // After a process exit nothing else runs.
  void Halt() { halted_ = true; }
  bool Halted() const { return halted_; }
  // Total of all blocking pauses so far.
  int64_t SleptMs() const { return slept_; }

 private:
  struct Timer {
    bool running = false;
    int interval = 0;
    int64_t due = 0;
    uint64_t seq = 0;
  };
  std::array<Timer, kTimerCount> timers_{};
  std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> posted_;
  TimerHandler timerHandler_;
  int64_t now_ = 0;
  int64_t slept_ = 0;
  uint64_t seq_ = 0;
  bool halted_ = false;
  LocalDate today_{2026, 12, 15};
  int64_t dayStartMs_ = 9 * 3600 * 1000;
};

}  // namespace lot5
