// The virtual clock keeps the two timing semantics the behaviour relies on: periodic timers
// that restart when started again, and blocking pauses that run nothing.
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lot5 {
namespace {

class VirtualClockTest : public ::testing::Test {
 protected:
  VirtualClockTest() {
    clock.SetTimerHandler([this](TimerId id) {
      log.push_back("T" + std::to_string(static_cast<int>(id) + 1) + "@" +
                    std::to_string(clock.Now()));
      if (onTimer) onTimer(id);
    });
  }
  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(clock.Now())); }

  TVirtualClock clock;
  std::vector<std::string> log;
  std::function<void(TimerId)> onTimer;
};

using Log = std::vector<std::string>;

TEST_F(VirtualClockTest, TimerFiresEveryIntervalUntilStopped) {
  clock.StartTimer(TimerId::ResponseTimeout, 300);
  EXPECT_TRUE(clock.IsTimerRunning(TimerId::ResponseTimeout));
  EXPECT_EQ(clock.TimerInterval(TimerId::ResponseTimeout), 300);
  EXPECT_EQ(clock.TimerDue(TimerId::ResponseTimeout), 300);
  clock.RunUntil(1000);
  EXPECT_EQ(log, (Log{"T2@300", "T2@600", "T2@900"}));
  EXPECT_EQ(clock.TimerDue(TimerId::ResponseTimeout), 1200);
  clock.StopTimer(TimerId::ResponseTimeout);
  EXPECT_FALSE(clock.IsTimerRunning(TimerId::ResponseTimeout));
  EXPECT_EQ(clock.TimerDue(TimerId::ResponseTimeout), -1);
  clock.RunUntil(5000);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(clock.Now(), 5000);
}

TEST_F(VirtualClockTest, StartingARunningTimerRestartsItsPeriod) {
  clock.StartTimer(TimerId::ResponseTimeout, 300);
  clock.RunUntil(200);
  clock.StartTimer(TimerId::ResponseTimeout, 300);
  clock.RunUntil(600);
  EXPECT_EQ(log, (Log{"T2@500"}));
  // A new interval takes effect from the start, also from inside the timer's own handler.
  onTimer = [this](TimerId id) { clock.StartTimer(id, 100); };
  clock.RunUntil(850);
  EXPECT_EQ(log, (Log{"T2@500", "T2@800"}));
  onTimer = nullptr;
  log.clear();
  clock.RunUntil(1050);
  EXPECT_EQ(log, (Log{"T2@900", "T2@1000"}));
}

TEST_F(VirtualClockTest, StoppedInsideItsHandlerItFiresNoMore) {
  onTimer = [this](TimerId id) { clock.StopTimer(id); };
  clock.StartTimer(TimerId::Scheduler, 100);
  clock.RunUntil(1000);
  EXPECT_EQ(log, (Log{"T1@100"}));
}

TEST_F(VirtualClockTest, EventsDueAtTheSameTimeRunInTheOrderTheyWereScheduled) {
  // Timer4 started before Timer1, both due at 300; a posted event scheduled between them.
  clock.StartTimer(TimerId::StreamWatchdog, 300);
  clock.Post(300, [this] { Note("posted"); });
  clock.StartTimer(TimerId::Scheduler, 300);
  clock.Post(300, [this] { Note("posted later"); });
  clock.RunUntil(300);
  EXPECT_EQ(log, (Log{"T4@300", "posted@300", "T1@300", "posted later@300"}));
  // Each fired timer is due again after the events scheduled before it re-armed.
  log.clear();
  clock.RunUntil(600);
  EXPECT_EQ(log, (Log{"T4@600", "T1@600"}));
}

TEST_F(VirtualClockTest, EarlierEventsRunFirstWhateverTheOrderOfScheduling) {
  clock.Post(50, [this] { Note("b"); });
  clock.Post(20, [this] { Note("a"); });
  clock.StartTimer(TimerId::AveragingReread, 30);
  clock.RunUntil(50);
  EXPECT_EQ(log, (Log{"a@20", "T3@30", "b@50"}));
  // An event posted for a time already past runs now, not back in time.
  clock.Post(10, [this] { Note("late"); });
  clock.RunUntil(55);
  EXPECT_EQ(log.back(), "late@50");
}

TEST_F(VirtualClockTest, APauseRunsNothingAndDueTimersFireOnceAfterIt) {
  clock.StartTimer(TimerId::Scheduler, 100);
  clock.Post(150, [this] { Note("byte"); });
  clock.Post(0, [this] {
    Note("handler");
    clock.Sleep(350);  // a blocking pause inside an event
    Note("after pause");
  });
  clock.RunUntil(350);
  // Nothing ran during the pause; the timer that fell due three times fires once, and the
  // events run in the order the event loop would take them.
  EXPECT_EQ(log, (Log{"handler@0", "after pause@350", "T1@350", "byte@350"}));
  EXPECT_EQ(clock.SleptMs(), 350);
  // The timer's period starts again from when it fired.
  EXPECT_EQ(clock.TimerDue(TimerId::Scheduler), 450);
  clock.Sleep(0);
  clock.Sleep(-5);
  EXPECT_EQ(clock.Now(), 350);
  EXPECT_EQ(clock.SleptMs(), 350);
}

TEST_F(VirtualClockTest, RunsUntilAConditionOrTheLimit) {
  int ticks = 0;
  onTimer = [&ticks](TimerId) { ++ticks; };
  clock.StartTimer(TimerId::ResponseTimeout, 300);
  EXPECT_TRUE(clock.RunUntilCondition([&ticks] { return ticks == 2; }, 10000));
  EXPECT_EQ(clock.Now(), 600);
  EXPECT_FALSE(clock.RunUntilCondition([&ticks] { return ticks == 10; }, 1000));
  EXPECT_EQ(clock.Now(), 1600);
  EXPECT_EQ(ticks, 5);
}

TEST_F(VirtualClockTest, AfterAHaltNothingRuns) {
  clock.StartTimer(TimerId::Scheduler, 100);
  clock.Post(150, [this] {
    Note("exit");
    clock.Halt();
  });
  clock.RunUntil(1000);
  EXPECT_TRUE(clock.Halted());
  EXPECT_EQ(log, (Log{"T1@100", "exit@150"}));
  EXPECT_EQ(clock.Now(), 150);
}

}  // namespace
}  // namespace lot5
