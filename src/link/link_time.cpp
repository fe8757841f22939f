// The link in time: the scheduler's tick, time-outs and the loss of the link, and the bus
// scan's probes.
#include <algorithm>
#include <stdexcept>

#include "link/link.h"

namespace lot5 {

// ---- time-outs and failure

void TLink::DropLink(const std::string& message) {
  CutTableWrite();
  // Nothing armed earlier in this event may go out after the drop.
  tx_.SendWhenHandled = false;
  tx_.Awaiting = false;
  tx_.TimeOuts = 0;
  tx_.Repeats = 0;
  state_ = TLinkState::lsIdle;
  StopTimers({TimerId::Scheduler, TimerId::ResponseTimeout});
  Tell(&ILinkEvents::LinkLost, message);
}

void TLink::FallBackToParameters() {
  CutTableWrite();
  state_ = TLinkState::lsReadParameters;
  clock_.StopTimer(TimerId::Scheduler);
  Tell(&ILinkEvents::LinkLost, std::string());
  tx_.SendWhenHandled = false;
  Begin(cmd::ReadParameters);
}

void TLink::OnTimer(TimerId id) {
  if (halted_) return;
  switch (id) {
    case TimerId::Scheduler:
      SchedulerTick();
      break;
    case TimerId::ResponseTimeout:
      ResponseTimedOut();
      break;
    case TimerId::AveragingReread:
      AveragingSettled();
      break;
    case TimerId::StreamWatchdog:
      StreamSilent();
      break;
  }
}

void TLink::ResponseTimedOut() {
  if (scanning_) {
    ProbeTimedOut();
    return;
  }
  if (write_.Quieting) {
    LineQuiet();
    return;
  }
  if (tx_.Info == nullptr) return;
  DiscardPartialFrame();
  ++tx_.TimeOuts;
  Tell(&ILinkEvents::Frame, TFrameEvent{false, {}, tx_.Command(), TFrameVerdict::TimeOut});
  if (WriteOutcomeUnknown()) {
    // The row may have been stored with its answer lost: it is never sent again.
    End(TRequestVerdict::TimedOut);
    AwaitQuietLine();
    return;
  }
  const int repeats = tx_.Info->TimeoutRepeats;
  switch (state_) {
    case TLinkState::lsReadParameters:
      if (established_) {
        if (tx_.TimeOuts <= repeats) {
          SendRequest();
        } else {
          End(TRequestVerdict::TimedOut);
          DropLink(kMsgNoLink);
        }
      } else if (tx_.Purpose == TRequestPurpose::Search) {
        End(TRequestVerdict::TimedOut);
        Tell(&ILinkEvents::SearchStep);
      } else {
        tx_.Awaiting = false;
        tx_.TimeOuts = 0;
        StopTimers({TimerId::Scheduler, TimerId::ResponseTimeout});
        End(TRequestVerdict::TimedOut);
        Tell(&ILinkEvents::NotFound);
      }
      break;
    case TLinkState::lsStartPolling:
    case TLinkState::lsPolling:
      if (tx_.TimeOuts > repeats) {
        End(TRequestVerdict::TimedOut);
        FallBackToParameters();
      }
      SendRequest();
      break;
    case TLinkState::lsIdle:
      break;
  }
}

// A silent stream is not asked again: the link returns to the parameters at once. The verdict must
// precede the fall-back, or a request still pending would end as Superseded.
void TLink::StreamSilent() {
  DiscardPartialFrame();
  Tell(&ILinkEvents::Frame, TFrameEvent{false, {}, tx_.Command(), TFrameVerdict::TimeOut});
  End(TRequestVerdict::TimedOut);
  FallBackToParameters();
  SendRequest();
}

// ---- the scheduler

void TLink::SchedulerTick() {
  // The timer is not rearmed here; the next accepted reading does that.
  if (asked_.empty()) return;
  // The operator's requests go in the command table's order; payloads are read now.
  const auto next = std::min_element(asked_.begin(), asked_.end(),
                                     [](const TAsked& a, const TAsked& b) {
                                       return Command(a.Command).Rank < Command(b.Command).Rank;
                                     });
  // A copy, because listeners called during the send may ask for more and so invalidate the
  // iterator. The entry is found again by its command when it is erased.
  const TAsked ask = *next;
  const TCommandInfo& info = Command(ask.Command);
  std::vector<uint8_t> payload;
  if (ask.Command == cmd::TableWrite) {
    payload = {1};
  } else if (info.PayloadFrom == TPayloadFrom::Operator) {
    payload = ask.Payload();
  }
  Begin(ask.Command, payload, ask.Close ? TRequestPurpose::Close : TRequestPurpose::Dialogue);
  // Begin has just created a fresh transaction, so the source has to be attached after it.
  tx_.FollowPayload = ask.FollowPayload;
  SendRequest();
  if (ask.Close) {
    clock_.Sleep(kCloseDelayMs);
    Tell(&ILinkEvents::ReadyToClose);
    return;
  }
  asked_.erase(std::find_if(asked_.begin(), asked_.end(),
                            [&](const TAsked& a) { return a.Command == ask.Command; }));
}

void TLink::AveragingSettled() {
  // The repeated read waits for a running stream, since it goes through the scheduler. In other
  // states the wait starts over.
  if (state_ == TLinkState::lsPolling) {
    Ask(cmd::ReadParameters);
    clock_.StopTimer(TimerId::AveragingReread);
  } else {
    clock_.StartTimer(TimerId::AveragingReread, kAveragingRereadMs);
  }
}

// ---- the bus scan

void TLink::BeginScan() {
  // All four timers stop, so neither the dialogue nor a pending reread can put a request between
  // the probes.
  StopTimers({TimerId::Scheduler, TimerId::ResponseTimeout, TimerId::AveragingReread,
              TimerId::StreamWatchdog});
  state_ = TLinkState::lsIdle;
  End(TRequestVerdict::Superseded);
  tx_.Awaiting = false;
  tx_.SendWhenHandled = false;
  receiver_.Reset();
  scanning_ = true;
}

void TLink::Probe(uint8_t address) {
  if (!scanning_) throw std::logic_error("probe outside the bus scan");
  // The request of the number search, without its events: nothing follows its answer.
  BeginAt(address, cmd::ReadParameters, {}, TRequestPurpose::Probe);
  SendRequest();
}

void TLink::HearProbe(bool checksumGood) {
  if (!scanning_ || tx_.Purpose != TRequestPurpose::Probe || !tx_.Awaiting) return;
  if (!checksumGood) {
    tx_.HeardDamage = true;
    return;
  }
  // Only the probed number's own answer counts: a late answer of the number before or a
  // reading of a sensor still streaming is no answer to this probe.
  const uint8_t* frame = receiver_.Buffer.data();
  if (frame[2] == cmd::ReadParameters && frame[1] == tx_.Address) {
    ++tx_.ParameterFrames;
    tx_.Parameters = DecodeParameters(frame);
  }
}

void TLink::ProbeTimedOut() {
  clock_.StopTimer(TimerId::ResponseTimeout);
  // A frame begun within the probe's time is heard to its end before the probe is judged.
  if (receiver_.State != TReceiverState::rsWaitStart && !tx_.FrameGrace) {
    tx_.FrameGrace = true;
    clock_.StartTimer(TimerId::ResponseTimeout, kProbeFrameGraceMs);
    return;
  }
  if (DiscardPartialFrame()) tx_.HeardDamage = true;
  tx_.Awaiting = false;
  if (tx_.Heard.empty()) {
    Tell(&ILinkEvents::Frame, TFrameEvent{false, {}, tx_.Command(), TFrameVerdict::TimeOut});
  }
  TProbeResult r;
  r.Number = tx_.Address;
  r.Bytes.swap(tx_.Heard);
  // One answer of the number and no damaged frame is an answer. Two answers, or a frame
  // damaged or cut short, mean more than one sender; bytes that make no frame are noise.
  if (tx_.ParameterFrames == 1 && !tx_.HeardDamage) {
    r.Outcome = TProbeResult::TOutcome::Answered;
    r.Parameters = tx_.Parameters;
    End(TRequestVerdict::Answered);
  } else if (tx_.ParameterFrames > 1 || tx_.HeardDamage) {
    r.Outcome = TProbeResult::TOutcome::Damaged;
    End(TRequestVerdict::Damaged);
  } else {
    r.Outcome = TProbeResult::TOutcome::Silent;
    End(TRequestVerdict::TimedOut);
  }
  Tell(&ILinkEvents::ProbeDone, r);
}

void TLink::EndScan() {
  // The state stays lsIdle from BeginScan, so the dialogue does not resume by itself.
  scanning_ = false;
  End(TRequestVerdict::Superseded);
  tx_.Awaiting = false;
  tx_.Heard.clear();
  clock_.StopTimer(TimerId::ResponseTimeout);
  receiver_.Reset();
}

}  // namespace lot5
