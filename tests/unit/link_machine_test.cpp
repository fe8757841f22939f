// The link alone: its calls in and events out, on a fake port and the virtual clock.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "support/link_rig.h"

namespace lot5::test {
namespace {

constexpr const char* kBadExchange = "Ошибка! Неправильный обмен";

TEST(LinkAlone, FirstContactNamesTheNumberTheAnsweredRequestWentTo) {
  LinkRig r;
  r.AnswerLikeASensor();
  r.Link.SetAddress(1);
  r.Link.ReadParametersAt(7, true);
  EXPECT_EQ(r.Port.Sent[0].Bytes, Harness::Request(7, 5));
  EXPECT_TRUE(r.Link.Searching());
  r.Clock.RunFor(20);
  EXPECT_TRUE(r.Events.Saw("FirstContact 7"));
  EXPECT_FALSE(r.Link.Searching());
  // The events' owner took the number: the stream is asked of sensor 7.
  ASSERT_EQ(r.Port.Sent.size(), 2u);
  EXPECT_EQ(r.Port.Sent[1].Bytes, Harness::Request(7, 7));
}

TEST(LinkAlone, OperatorRequestsGoInTheTablesOrderWithPayloadsReadWhenBuilt) {
  LinkRig r;
  ASSERT_TRUE(r.StartStream());
  const size_t from = r.Port.Sent.size();
  for (uint8_t c : {30, 12, 4, 27, 11, 29, 3}) {
    if (c == 27) {
      r.Link.WriteTable({{20000, 0, 0}});
    } else {
      r.Ask(c);
    }
  }
  r.Ask(cmd::ReadParameters);
  r.Events.Payloads[4] = {1};  // chosen after the click, before the tick
  r.Events.Payloads[12] = {0x20, 0x4E};
  ASSERT_TRUE(r.Clock.RunUntilCondition([&] { return !r.Link.Asked(cmd::ReadParameters); }, 20000));
  std::vector<int> operatorCommands;
  for (int c : r.SentCommands(from)) {
    if (c != 5 && c != 7 && c != 26) operatorCommands.push_back(c);
  }
  // 27 twice: the begin from the queue, the end after the row.
  EXPECT_EQ(operatorCommands, (std::vector<int>{3, 4, 29, 30, 27, 27, 12, 11}));
  for (const SentFrame& s : r.Port.Sent) {
    if (s.Bytes[2] == 4) {
      EXPECT_EQ(s.Bytes, Harness::Request(1, 4, {1}));
    }
    if (s.Bytes[2] == 12) {
      EXPECT_EQ(s.Bytes, Harness::Request(1, 12, {0x20, 0x4E}));
    }
  }
}

TEST(LinkAlone, APayloadOfTheWrongLengthOrAnUnqueuedCodeIsRefused) {
  LinkRig r;
  ASSERT_TRUE(r.StartStream());
  EXPECT_THROW(r.Link.Ask(cmd::StartPolling), std::logic_error);
  EXPECT_THROW(r.Link.Ask(cmd::Access), std::logic_error);
  r.Events.Payloads[4] = {1, 2};
  r.Ask(cmd::SetOutputForm);
  EXPECT_THROW(r.Clock.RunFor(200), std::logic_error);
}

// Each request refused again and again: repeated while the count of repeats is within its
// limit, then the link is dropped, or for the table write only the message is shown.
TEST(LinkAlone, RefusalsEndAsEachCommandSays) {
  struct Case {
    uint8_t code;
    size_t framesAtLimit;  // first send plus repeats
    bool drops;
  };
  const Case cases[] = {{3, 6, true},    {4, 12, true},  {11, 12, true},
                        {12, 12, true},  {16, 12, true}, {26, 12, true},
                        {27, 12, false}, {29, 12, true}, {30, 12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    LinkRig r;
    r.Statuses[c.code] = std::deque<uint8_t>(c.framesAtLimit, 1);
    if (c.code == cmd::Access) r.Params.FormAndVersion = 2 << 1;  // version 2 asks for access
    r.AnswerLikeASensor();
    r.Link.ReadParametersNow();
    if (c.code != cmd::Access) {
      ASSERT_TRUE(
          r.Clock.RunUntilCondition([&] { return r.Link.State() == TLinkState::lsPolling; }, 1000));
      if (c.code == cmd::WriteTablePoint || c.code == cmd::TableWrite) {
        r.Link.WriteTable({{20000, 0, 0}});
      } else if (c.code == cmd::WriteFullFrequency) {
        r.Ask(cmd::WriteEmptyFrequency);
      } else {
        r.Ask(c.code);
      }
    }
    ASSERT_TRUE(r.Clock.RunUntilCondition([&] { return r.Statuses[c.code].empty(); }, 5000));
    r.Clock.RunFor(20);
    EXPECT_EQ(r.CountSent(c.code), c.framesAtLimit);
    if (c.drops) {
      EXPECT_TRUE(r.Events.Saw(std::string("LinkLost ") + kBadExchange));
      EXPECT_EQ(r.Link.State(), TLinkState::lsIdle);
    } else {
      EXPECT_TRUE(r.Events.Saw(std::string("Message ") + kBadExchange));
      EXPECT_NE(r.Link.State(), TLinkState::lsIdle);
    }
  }
}

// Acknowledgements that store a number, write F2 or end a table write count only as the answer
// of their own request; others are acted on whenever they come.
TEST(LinkAlone, StrayAcknowledgementsAreActedOnOnlyWhenTheyChangeNothingStored) {
  for (uint8_t code : {3, 4, 11, 12, 26, 27}) {
    SCOPED_TRACE(int(code));
    LinkRig r;
    ASSERT_TRUE(r.StartStream());
    r.Silent = true;
    r.Clock.RunFor(50);
    const size_t sent = r.Port.Sent.size();
    const size_t events = r.Events.Events.size();
    r.Answer(code, {0});
    const bool actedOn = code == cmd::SetOutputForm;
    EXPECT_EQ(r.Events.Frames.back().Verdict,
              actedOn ? TFrameVerdict::Request : TFrameVerdict::Unsolicited);
    if (actedOn) {
      ASSERT_EQ(r.Port.Sent.size(), sent + 1);
      EXPECT_EQ(r.Port.Sent.back().Bytes, Harness::Request(1, 5));
    } else {
      EXPECT_EQ(r.Port.Sent.size(), sent);
      EXPECT_EQ(r.Events.Events.size(), events);
    }
  }
}

TEST(LinkAlone, EveryFrameIsReportedWithItsVerdict) {
  LinkRig r;
  using V = TFrameVerdict;
  std::vector<TFrameEvent>& frames = r.Events.Frames;
  size_t seen = 0;
  // The frames reported since the last look, as (sent, verdict, command).
  auto next = [&] {
    std::vector<std::tuple<bool, V, int>> out;
    for (; seen < frames.size(); ++seen) {
      out.emplace_back(frames[seen].Sent, frames[seen].Verdict, frames[seen].Command);
    }
    return out;
  };
  using F = std::vector<std::tuple<bool, V, int>>;
  auto waitFor = [&](size_t count) {
    return r.Clock.RunUntilCondition([&] { return frames.size() >= count; }, 5000);
  };

  r.Link.ReadParametersNow();
  EXPECT_EQ(frames.back().Bytes, Harness::Request(1, 5));
  r.Answer(5, r.Params.Payload());
  r.Answer(7, ReadingPayload(20, 100, 15000));
  EXPECT_EQ(next(), (F{{true, V::Request, 5},
                       {false, V::Answer, 5},
                       {true, V::Request, 7},
                       {false, V::Answer, 7}}));
  // The stream falls silent: the watchdog, then the parameters and their time-out and repeat.
  ASSERT_TRUE(waitFor(seen + 4));
  EXPECT_EQ(next(), (F{{false, V::TimeOut, 7},
                       {true, V::Request, 5},
                       {false, V::TimeOut, 5},
                       {true, V::Repeat, 5}}));
  EXPECT_TRUE(frames[seen - 2].Bytes.empty());
  // A damaged answer, then the request once more; then the answer and the stream again.
  auto damaged = Harness::Answer(1, 5, r.Params.Payload());
  damaged.back() ^= 0xFF;
  r.Link.Receive(damaged.data(), damaged.size());
  EXPECT_EQ(frames[seen].Bytes, damaged);
  r.Answer(5, r.Params.Payload());
  r.Answer(7, ReadingPayload(20, 100, 15000));
  EXPECT_EQ(next(), (F{{false, V::BadChecksum, 5},
                       {true, V::Repeat, 5},
                       {false, V::Answer, 5},
                       {true, V::Request, 7},
                       {false, V::Answer, 7}}));
  // An operator's request refused with status 2: the refusal, then a repeat.
  r.Ask(cmd::SetOutputForm);
  ASSERT_TRUE(waitFor(seen + 1));
  r.Answer(4, {2});
  EXPECT_EQ(frames[seen + 1].Status, 2);
  // A reading still on the line while 4 waits: shown, nothing follows.
  r.Answer(7, ReadingPayload(20, 100, 15000));
  EXPECT_EQ(next(), (F{{true, V::Request, 4},
                       {false, V::Refusal, 4},
                       {true, V::Repeat, 4},
                       {false, V::Ignored, 7}}));
}

TEST(LinkAlone, TableWriteIsBeginEachRowEndThenTheParameters) {
  LinkRig r;
  ASSERT_TRUE(r.StartStream());
  const size_t from = r.Port.Sent.size();
  r.Link.WriteTable({{20000, 0, 0}, {0x1234, 0x0102, 0x10005}});
  EXPECT_TRUE(r.Link.TableWriteUnderWay());
  ASSERT_TRUE(r.Clock.RunUntilCondition([&] { return r.Events.Saw("TableWritten"); }, 2000));
  EXPECT_EQ(r.SentCommands(from), (std::vector<int>{27, 26, 26, 27, 5}));
  EXPECT_EQ(r.Port.Sent[from].Bytes, Harness::Request(1, 27, {1}));
  EXPECT_EQ(r.Port.Sent[from + 1].Bytes, Harness::Request(1, 26, {0x20, 0x4E, 0, 0, 0, 0}));
  // Only the low 16 bits of a slope travel.
  EXPECT_EQ(r.Port.Sent[from + 2].Bytes,
            Harness::Request(1, 26, {0x34, 0x12, 0x02, 0x01, 0x05, 0x00}));
  EXPECT_EQ(r.Port.Sent[from + 3].Bytes, Harness::Request(1, 27, {0}));
  EXPECT_FALSE(r.Link.TableWriteUnderWay());
}

}  // namespace
}  // namespace lot5::test
