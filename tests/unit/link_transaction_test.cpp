// Each request as a transaction: how it ends, where it goes and when its time runs out; and
// the link's listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/link_rig.h"

namespace lot5::test {
namespace {

using V = TRequestVerdict;

// The verdicts the link gave requests of this command, in order.
std::vector<V> VerdictsOf(const LinkRig& r, uint8_t command) {
  // A request still in hand is not in Ended, so it adds nothing here, and a command with no ended
  // request gives an empty vector. Repeats add no entries either: a request gives one verdict
  // however often it was sent.
  std::vector<V> out;
  for (const TTransaction& t : r.Events.Ended) {
    if (t.Command() == command) out.push_back(t.Verdict);
  }
  return out;
}

TEST(LinkTransactions, EachRequestEndsWithItsVerdict) {
  {
    SCOPED_TRACE("answered");
    LinkRig r;
    ASSERT_TRUE(r.StartStream());
    // Comparing whole vectors also fails when a command ended twice or not at all.
    EXPECT_EQ(VerdictsOf(r, 5), (std::vector<V>{V::Answered}));
    EXPECT_EQ(VerdictsOf(r, 7), (std::vector<V>{V::Answered}));
  }
  {
    SCOPED_TRACE("refused past its repeats: the first send and eleven repeats");
    LinkRig r;
    ASSERT_TRUE(r.StartStream());
    // One refusal for each send, 1 + 11 = 12. Repeats leaves out the first send, which is why it
    // ends at 11.
    r.Statuses[4] = std::deque<uint8_t>(12, 1);
    r.Ask(cmd::SetOutputForm);
    ASSERT_TRUE(r.Clock.RunUntilCondition([&] { return !VerdictsOf(r, 4).empty(); }, 5000));
    EXPECT_EQ(VerdictsOf(r, 4), (std::vector<V>{V::Refused}));
    EXPECT_EQ(r.Events.Ended.back().Repeats, 11);
  }
  {
    SCOPED_TRACE("damaged answers past the repeats");
    LinkRig r;
    r.Link.ReadParametersNow();
    auto damaged = Harness::Answer(1, 5, r.Params.Payload());
    // Inverting the last byte guarantees that it differs from the one Answer produced, whatever
    // the payload.
    damaged.back() ^= 0xFF;
    for (int i = 0; i < 12; ++i) {
      // 20 ms is past the 10 ms pause before a send and far short of the 300 ms deadline, so each
      // damaged answer meets a request that has gone out and has not timed out.
      r.Clock.RunFor(20);
      r.Link.Receive(damaged.data(), damaged.size());
    }
    EXPECT_EQ(VerdictsOf(r, 5), (std::vector<V>{V::Damaged}));
    EXPECT_EQ(r.CountSent(5), 12u);
  }
  {
    SCOPED_TRACE("unanswered past its repeats: the first send and five repeats");
    LinkRig r;
    ASSERT_TRUE(r.StartStream());
    r.Silent = true;
    // The limit leaves room for the stream's 3000 ms wait and then six parameter reads of 300 ms,
    // about 4800 ms plus the pauses.
    ASSERT_TRUE(r.Clock.RunUntilCondition([&] { return r.Link.State() == TLinkState::lsIdle; },
                                          10000));
    ASSERT_FALSE(r.Events.Ended.empty());
    EXPECT_EQ(r.Events.Ended.back().Command(), 5);
    EXPECT_EQ(r.Events.Ended.back().Verdict, V::TimedOut);
    // TimeOuts counts the first send too, unlike Repeats: 1 + 5 = 6.
    EXPECT_EQ(r.Events.Ended.back().TimeOuts, 6);
  }
  {
    SCOPED_TRACE("superseded by another request before its answer");
    LinkRig r;
    r.Link.ReadParametersNow();
    r.Clock.RunFor(50);
    // The first request is 50 ms old, sent but short of its deadline. This call ends it at once,
    // without the clock moving, and is itself still in hand, so one verdict is listed.
    r.Link.ReadParametersNow();
    EXPECT_EQ(VerdictsOf(r, 5), (std::vector<V>{V::Superseded}));
  }
}

TEST(LinkTransactions, ARequestCarriesItsNumberPurposeAndDeadline) {
  LinkRig r;
  r.Link.SetAddress(1);
  // Address 7 holds for this request alone; the link's own address stays 1, as checked below.
  r.Link.ReadParametersAt(7, true);
  const TTransaction& t = r.Link.InHand();
  EXPECT_EQ(t.Address, 7);
  EXPECT_EQ(t.Purpose, TRequestPurpose::Search);
  EXPECT_EQ(t.Frame.Block(), Harness::Request(7, 5));
  // Sent after the 10 ms pause; 300 ms to answer.
  EXPECT_EQ(r.Port.Sent[0].Time, 10);
  EXPECT_EQ(t.Deadline, 310);
  EXPECT_TRUE(r.Link.Searching());
  EXPECT_EQ(r.Link.Address(), 1);
  // Reaching the deadline exactly is enough, and a single miss ends the search, without the
  // repeats an ordinary read gets.
  r.Clock.RunUntil(310);
  EXPECT_TRUE(r.Events.Saw("SearchStep"));
  EXPECT_FALSE(r.Link.Searching());

  // The stream's request waits for its readings under the watchdog's 3000 ms.
  LinkRig s;
  ASSERT_TRUE(s.StartStream());
  const int64_t sentAt = s.Port.Sent.back().Time;
  EXPECT_EQ(s.Link.InHand().Command(), 7);
  EXPECT_EQ(s.Link.InHand().Deadline, sentAt + 3000);
}

TEST(LinkTransactions, AnOperatorsRequestNeedsItsPayloadsSource) {
  LinkRig r;
  const TPayloadSource two = [] { return std::vector<uint8_t>{0x20, 0x4E}; };
  // The missing source is reported by the call itself, before any time passes on the clock.
  EXPECT_THROW(r.Link.Ask(cmd::SetOutputForm), std::logic_error);
  // F2 follows F1's acknowledgement, so its payload travels with F1.
  EXPECT_THROW(r.Link.Ask(cmd::WriteEmptyFrequency, two), std::logic_error);
  EXPECT_NO_THROW(r.Link.Ask(cmd::WriteEmptyFrequency, two, two));
  EXPECT_NO_THROW(r.Link.Ask(cmd::ReadParameters));
}

class NamedListener : public ILinkEvents {
 public:
  // The vector is shared by reference, so it records how the calls to several listeners
  // interleave. It must outlive them, so the test declares it first.
  NamedListener(std::string name, std::vector<std::string>& heard)
      : name_(std::move(name)), heard_(heard) {}
  void FirstContact(uint8_t number) override {
    heard_.push_back(name_ + " FirstContact " + std::to_string(number));
  }
  void StreamUp() override { heard_.push_back(name_ + " StreamUp"); }

 private:
  std::string name_;
  std::vector<std::string>& heard_;
};

TEST(LinkTransactions, EveryListenerHearsEachEventInTheOrderItSubscribed) {
  LinkRig r;
  std::vector<std::string> heard;
  NamedListener first("A", heard), second("B", heard);
  r.Link.Subscribe(first);
  r.Link.Subscribe(second);
  ASSERT_TRUE(r.StartStream());
  // An event reaches A and then B before the next event is raised; the listeners do not each get
  // the whole run in turn.
  EXPECT_EQ(heard, (std::vector<std::string>{"A FirstContact 1", "B FirstContact 1",
                                             "A StreamUp", "B StreamUp"}));
  // The rig's own listener, subscribed first, heard them too.
  EXPECT_TRUE(r.Events.Saw("FirstContact 1"));
  EXPECT_TRUE(r.Events.Saw("StreamUp"));
}

// A row's answer came damaged, so the write waits for a quiet line before it begins again;
// noise every 100 ms keeps the line busy, and after 3 s of waiting the write is given up instead
// of waiting for ever.
TEST(TableWriteQuietLine, ALineThatNeverFallsQuietEndsTheWrite) {
  LinkRig r;
  ASSERT_TRUE(r.StartStream());
  int64_t damagedAt = -1;
  r.Port.OnWrite = [&](const std::vector<uint8_t>& request) {
    const uint8_t command = request[2];
    if (command == cmd::TableWrite) {
      r.Clock.Post(r.Clock.Now() + 5, [&] { r.Answer(cmd::TableWrite, {0}); });
    } else if (command == cmd::WriteTablePoint && damagedAt < 0) {
      damagedAt = r.Clock.Now() + 5;
      r.Clock.Post(damagedAt, [&] {
        auto frame = Harness::Answer(1, cmd::WriteTablePoint, {0});
        frame.back() ^= 0x01;
        r.Link.Receive(frame.data(), frame.size());
        for (int64_t t = 50; t < 10000; t += 100) {
          r.Clock.Post(damagedAt + t, [&] {
            const uint8_t noise = 0x00;
            r.Link.Receive(&noise, 1);
          });
        }
      });
    }
  };
  r.Link.WriteTable({{28000, 0, 0}, {27600, 10, 1638}});
  r.Clock.RunFor(6000);
  EXPECT_TRUE(r.Events.Saw("TableWriteCut 0 2"));
  EXPECT_FALSE(r.Link.TableWriteUnderWay());
  EXPECT_EQ(r.CountSent(cmd::TableWrite), 1u);
  EXPECT_EQ(r.CountSent(cmd::WriteTablePoint), 1u);
  // The last wait began with the byte at 2950 ms, before the 3 s limit, and ran out at 3250 ms
  // with the line still busy: the parameters are read 10 ms later.
  const auto row = std::find_if(r.Port.Sent.begin(), r.Port.Sent.end(), [](const SentFrame& f) {
    return f.Bytes[2] == cmd::WriteTablePoint;
  });
  ASSERT_NE(row, r.Port.Sent.end());
  ASSERT_NE(row + 1, r.Port.Sent.end());
  EXPECT_EQ(row[1].Bytes, Harness::Request(1, cmd::ReadParameters));
  EXPECT_EQ(row[1].Time, damagedAt + 3250 + 10);
}

}  // namespace
}  // namespace lot5::test
