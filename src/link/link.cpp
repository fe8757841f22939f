// The link's requests and the dispatch of the sensor's answers.
#include "link/link.h"

#include <algorithm>
#include <stdexcept>

namespace lot5 {

// ---- transmitter

void TLink::Begin(uint8_t command, const std::vector<uint8_t>& payload, TRequestPurpose purpose) {
  BeginAt(address_, command, payload, purpose);
}

// Builds the new transaction aside and swaps it in whole, so the counters, Awaiting,
// SendWhenHandled and FollowPayload all start afresh. Callers must therefore set SendWhenHandled
// or FollowPayload after this call, not before. A payload of the wrong size throws before the
// request in hand is touched.
void TLink::BeginAt(uint8_t address, uint8_t command, const std::vector<uint8_t>& payload,
                    TRequestPurpose purpose) {
  const TCommandInfo& info = Command(command);
  if (static_cast<int>(payload.size()) != info.RequestPayload) {
    throw std::logic_error("request payload does not match the command table");
  }
  // A request that never went out is replaced without a verdict; one that was sent but not ended
  // is reported as superseded.
  if (tx_.Sent) End(TRequestVerdict::Superseded);
  TTransaction t;
  t.Info = &info;
  t.Address = address;
  t.Purpose = purpose;
  t.Frame.Bytes[0] = kRequestStart;
  t.Frame.Bytes[1] = address;
  t.Frame.Bytes[2] = command;
  int n = 3;
  for (uint8_t b : payload) t.Frame.Bytes[n++] = b;
  // The checksum covers everything before it, start byte included. With one payload byte n is 4,
  // so the checksum lands at index 4 and Length is 5.
  t.Frame.Bytes[n] = Crc8(t.Frame.Bytes.data(), n);
  t.Frame.Length = n + 1;
  tx_ = std::move(t);
}

void TLink::End(TRequestVerdict verdict) {
  // The first verdict stands, so a transaction is reported at most once. An answered request that
  // is later replaced stays Answered.
  if (tx_.Verdict != TRequestVerdict::Pending) return;
  tx_.Verdict = verdict;
  Tell(&ILinkEvents::RequestEnded, tx_);
}

void TLink::StopTimers(std::initializer_list<TimerId> ids) {
  for (TimerId id : ids) clock_.StopTimer(id);
}

void TLink::SendRequest() {
  clock_.Sleep(kPauseBeforeRequestMs);
  DiscardPartialFrame();
  tx_.Awaiting = true;
  const std::vector<uint8_t> block = tx_.Frame.Block();
  // A port that failed takes nothing: the request waits out its time as unanswered, and only
  // what reached the port is told.
  if (port_.IsOpen()) {
    port_.Write(block);
    Tell(&ILinkEvents::Frame,
         TFrameEvent{true, block, tx_.Command(),
                     tx_.Sent ? TFrameVerdict::Repeat : TFrameVerdict::Request});
  }
  tx_.Sent = true;
  StopTimers({TimerId::Scheduler, TimerId::ResponseTimeout, TimerId::StreamWatchdog});
  const TCommandInfo& info = *tx_.Info;
  clock_.StartTimer(info.Timer == TResponseTimer::StreamWatchdog ? TimerId::StreamWatchdog
                                                                 : TimerId::ResponseTimeout,
                    info.TimeoutMs);
  tx_.Deadline = clock_.SteadyMs() + info.TimeoutMs;
}

void TLink::RequestReadParameters(uint8_t address, TRequestPurpose purpose) {
  clock_.StopTimer(TimerId::Scheduler);
  Tell(&ILinkEvents::ParametersAsked);
  state_ = TLinkState::lsReadParameters;
  BeginAt(address, cmd::ReadParameters, {}, purpose);
}

void TLink::RequestStartPolling() {
  clock_.StopTimer(TimerId::Scheduler);
  // The state stays here until OnReading accepts the first reading and moves it to lsPolling.
  state_ = TLinkState::lsStartPolling;
  Begin(cmd::StartPolling);
}

void TLink::RequestWriteTablePoint() {
  const TTableRowFrame& r = write_.Rows[write_.Next];
  // Each field goes low byte first: a Frequency of 300 (0x012C) is sent as 0x2C, 0x01.
  Begin(cmd::WriteTablePoint,
        {LowByte(r.Frequency), HighByte(r.Frequency), LowByte(r.Volume), HighByte(r.Volume),
         LowByte(r.Slope), HighByte(r.Slope)});
}

bool TLink::WriteOutcomeUnknown() const {
  if (!write_.Active || !tx_.Sent || tx_.Verdict != TRequestVerdict::Pending) return false;
  const uint8_t command = tx_.Command();
  return command == cmd::WriteTablePoint ||
         (command == cmd::TableWrite && tx_.Frame.Bytes[3] == 0);
}

void TLink::AwaitQuietLine() {
  tx_.Awaiting = false;
  tx_.SendWhenHandled = false;
  write_.Quieting = true;
  write_.QuietSince = write_.LastByte = clock_.SteadyMs();
  StopTimers({TimerId::Scheduler, TimerId::StreamWatchdog});
  clock_.StartTimer(TimerId::ResponseTimeout, kQuietLineMs);
}

void TLink::LineQuiet() {
  write_.Quieting = false;
  const bool quiet = clock_.SteadyMs() - write_.LastByte >= kQuietLineMs;
  if (!quiet || write_.Restarts >= kTableWriteRestarts) {
    FallBackToParameters();
    SendRequest();
    return;
  }
  // The begin empties the sensor's table, whatever it took of the rows before.
  ++write_.Restarts;
  write_.Next = 0;
  write_.Starting = true;
  Begin(cmd::TableWrite, {1});
  SendRequest();
}

void TLink::CutTableWrite() {
  if (!write_.Active) return;
  write_.Active = false;
  write_.Quieting = false;
  // Neither the write nor a close waiting behind it goes on by itself: the fitter is told first.
  std::erase_if(asked_, [](const TAsked& a) { return a.Command == cmd::TableWrite || a.Close; });
  Tell(&ILinkEvents::TableWriteCut, write_.Starting ? size_t{0} : write_.Next,
       write_.Rows.size());
}

void TLink::ReadParametersNow() {
  if (scanning_) return;  // the scan owns the line
  RequestReadParameters();
  SendRequest();
}

void TLink::ReadParametersAt(uint8_t address, bool search) {
  if (scanning_) return;
  // Only this request goes to the number; the link's own address stays.
  RequestReadParameters(address, search ? TRequestPurpose::Search : TRequestPurpose::Dialogue);
  SendRequest();
}

void TLink::EndSearch() {
  StopTimers({TimerId::Scheduler, TimerId::ResponseTimeout});
  End(TRequestVerdict::TimedOut);
}

// ---- the operator's requests

void TLink::Ask(uint8_t command, TPayloadSource payload, TPayloadSource followPayload) {
  const TCommandInfo& info = Command(command);
  if (info.Rank == 0) throw std::logic_error("command is not an operator request");
  if (info.PayloadFrom == TPayloadFrom::Operator && !payload) {
    throw std::logic_error("operator request without its payload");
  }
  // F1's acknowledgement asks for F2, whose payload must travel with F1's request.
  if (info.Follow == TFollow::AskFullFrequency && !followPayload) {
    throw std::logic_error("F1 asked without F2's payload");
  }
  // A command waits in the list at most once. Asking again without a source keeps the source given
  // earlier.
  for (TAsked& a : asked_) {
    if (a.Command != command) continue;
    // Asked again before it went: the later values hold.
    if (payload) a.Payload = std::move(payload);
    if (followPayload) a.FollowPayload = std::move(followPayload);
    return;
  }
  asked_.push_back({command, std::move(payload), std::move(followPayload), false});
}

bool TLink::Asked(uint8_t command) const {
  return std::any_of(asked_.begin(), asked_.end(),
                     [command](const TAsked& a) { return a.Command == command; });
}

void TLink::ForgetAsked() {
  // A write still waiting for the scheduler is given up, and said to be.
  if (Asked(cmd::TableWrite)) CutTableWrite();
  asked_.clear();
}

void TLink::WriteTable(const std::vector<TTableRowFrame>& rows) {
  write_ = {rows, 0, true, true, false, 0};
  Ask(cmd::TableWrite);
}

bool TLink::TableWriteUnderWay() const {
  // Ended by the sensor's confirmation or cut (a lost link, a fall back to reading the
  // parameters, no certain answer after the restarts).
  return write_.Active;
}

// Refused outside polling, where the caller gets false and no request is queued. Because Ask
// merges duplicates, a parameter read already waiting becomes the closing one.
bool TLink::RequestClose() {
  if (state_ != TLinkState::lsPolling) return false;
  Ask(cmd::ReadParameters);
  for (TAsked& a : asked_) {
    if (a.Command == cmd::ReadParameters) a.Close = true;
  }
  return true;
}

// ---- receiver

void TLink::Receive(const uint8_t* data, size_t count) {
  if (halted_) return;
  tx_.SendWhenHandled = false;
  if (scanning_) tx_.Heard.insert(tx_.Heard.end(), data, data + count);
  // The line is not quiet yet: the wait starts again, within its limit.
  if (write_.Quieting && count > 0) {
    write_.LastByte = clock_.SteadyMs();
    if (write_.LastByte - write_.QuietSince < kQuietWaitLimitMs) {
      clock_.StartTimer(TimerId::ResponseTimeout, kQuietLineMs);
    }
  }
  for (size_t i = 0; i < count && !halted_; ++i) ReceiveByte(data[i]);
  if (!halted_) ReportNoise();
  if (tx_.SendWhenHandled && !halted_) {
    tx_.SendWhenHandled = false;
    SendRequest();
  }
}

void TLink::ReceiveByte(uint8_t b) {
  const TReceiverState before = receiver_.State;
  const bool complete = receiver_.Receive(b);
  if (complete) {
    // Noise that came before the frame is reported first, which keeps the events in line order.
    ReportNoise();
    ProcessResponse();
  } else if (receiver_.State == TReceiverState::rsWaitStart) {
    // Dropped: a byte outside a frame, or a frame begun with a code no answer has.
    if (before == TReceiverState::rsWaitCommand) {
      // The start and address bytes were already taken into the buffer, so they are recovered here
      // and the rejected code follows below. All three are then reported as noise in the order
      // received.
      noise_.insert(noise_.end(), receiver_.Buffer.begin(), receiver_.Buffer.begin() + 2);
    }
    noise_.push_back(b);
  }
}

void TLink::ReportNoise() {
  if (noise_.empty()) return;
  TFrameEvent e{false, {}, 0, TFrameVerdict::NoFrame};
  e.Bytes.swap(noise_);
  Tell(&ILinkEvents::Frame, e);
}

bool TLink::DiscardPartialFrame() {
  const bool partial = receiver_.State != TReceiverState::rsWaitStart;
  if (partial) {
    const uint8_t* frame = receiver_.Buffer.data();
    Tell(&ILinkEvents::Frame,
         TFrameEvent{false, std::vector<uint8_t>(frame, frame + receiver_.Stored),
                     receiver_.Stored > 2 ? frame[2] : uint8_t{0}, TFrameVerdict::WrongLength});
  }
  receiver_.Reset();
  return partial;
}

void TLink::FrameReceived(TFrameVerdict verdict, uint8_t status) {
  const uint8_t* frame = receiver_.Buffer.data();
  // BodyLength leaves out the three header bytes: a body of 2 makes a frame of 5 bytes.
  Tell(&ILinkEvents::Frame,
       TFrameEvent{false, std::vector<uint8_t>(frame, frame + receiver_.BodyLength + 3), frame[2],
                   verdict, status});
}

// ---- dispatcher

void TLink::RepeatOrDrop(const TCommandInfo& info, uint8_t status) {
  FrameReceived(TFrameVerdict::Refusal, status);
  // The count is tested before it is raised: with RefusalRepeats at 1, two refusals lead to a
  // repeat and the third ends the request. Damaged answers raise the same counter.
  if (tx_.Repeats <= info.RefusalRepeats) {
    ++tx_.Repeats;
    tx_.SendWhenHandled = true;
    return;
  }
  End(TRequestVerdict::Refused);
  if (info.RefusalDrops) {
    DropLink(kMsgBadExchange);
  } else {
    Tell(&ILinkEvents::LinkMessage, std::string(kMsgBadExchange));
  }
}

void TLink::ProcessResponse() {
  const uint8_t* frame = receiver_.Buffer.data();
  const int L = receiver_.BodyLength;
  const bool checksumGood = Crc8(frame, L + 2) == frame[2 + L];
  if (scanning_) {
    // Only heard: the scan judges the probe when its time to answer has run out.
    FrameReceived(checksumGood ? TFrameVerdict::Answer : TFrameVerdict::BadChecksum);
    HearProbe(checksumGood);
    return;
  }
  if (write_.Quieting) {
    // An answer to a request already given up on: nothing follows it.
    FrameReceived(checksumGood ? TFrameVerdict::Ignored : TFrameVerdict::BadChecksum);
    return;
  }
  if (!checksumGood) {
    FrameReceived(TFrameVerdict::BadChecksum);
    if (WriteOutcomeUnknown() && tx_.Awaiting) {
      // A row's damaged answer may or may not mean it is stored: never send it again.
      End(TRequestVerdict::Damaged);
      AwaitQuietLine();
      return;
    }
    if (tx_.Repeats > kBadChecksumRepeats) {
      End(TRequestVerdict::Damaged);
      DropLink(kMsgBadChecksum);
    } else {
      ++tx_.Repeats;
      tx_.SendWhenHandled = true;
    }
    return;
  }
  const uint8_t command = frame[2];
  const TCommandInfo* info = FindCommand(command);
  if (info == nullptr) return;
  const bool answersRequest = tx_.Awaiting && command == tx_.Command();
  // A stray acknowledgement must not store a number, write F2 or end a table write.
  if (info->OnlyAsAnswer && !answersRequest) {
    FrameReceived(TFrameVerdict::Unsolicited);
    return;
  }
  if (answersRequest) tx_.Awaiting = false;
  switch (command) {
    case cmd::Identity:
      FrameReceived(TFrameVerdict::Answer);
      Tell(&ILinkEvents::IdentityReceived, DecodeIdentity(frame));
      RequestReadParameters();
      tx_.SendWhenHandled = true;
      break;
    case cmd::ReadParameters:
      FrameReceived(TFrameVerdict::Answer);
      if (answersRequest) End(TRequestVerdict::Answered);
      OnParameters();
      break;
    case cmd::Reading:
      FrameReceived(TFrameVerdict::Answer);
      RequestReadParameters();
      tx_.SendWhenHandled = true;
      Tell(&ILinkEvents::ReadingReceived, DecodeReading(frame), false);
      break;
    case cmd::StartPolling:
      OnReading(answersRequest);
      break;
    default:
      if (L == 2) OnAcknowledge(*info, frame[3], answersRequest);
      break;
  }
}

void TLink::OnAcknowledge(const TCommandInfo& info, uint8_t status, bool answered) {
  if (status != 0) {
    RepeatOrDrop(info, status);
    return;
  }
  FrameReceived(TFrameVerdict::Answer);
  if (answered) End(TRequestVerdict::Answered);
  if (info.ClearsMessage) Tell(&ILinkEvents::MessageCleared);
  switch (info.Follow) {
    case TFollow::AddressSet:
      // The listeners store the number and set the address before the next request.
      Tell(&ILinkEvents::AddressSet, tx_.Frame.Bytes[3]);
      RequestReadParameters();
      break;
    case TFollow::AskFullFrequency:
      clock_.StartTimer(TimerId::Scheduler, kSchedulerTickMs);
      // Only F1's own answer gets here; F2's payload came with F1's request.
      Ask(cmd::WriteFullFrequency, tx_.FollowPayload);
      return;
    case TFollow::FrequenciesWritten:
      Tell(&ILinkEvents::FrequenciesWritten);
      RequestReadParameters();
      break;
    case TFollow::ContinueAfterAccess:
      ContinueAfterAccess();
      break;
    case TFollow::NextTableRow:
      ++write_.Next;
      if (write_.Next < write_.Rows.size()) {
        RequestWriteTablePoint();
      } else {
        Begin(cmd::TableWrite, {0});
      }
      break;
    case TFollow::TableWriteStep:
      if (write_.Starting) {
        write_.Starting = false;
        RequestWriteTablePoint();
      } else {
        write_.Active = false;
        Tell(&ILinkEvents::TableWritten);
        RequestReadParameters();
      }
      break;
    case TFollow::ReadParameters:
      RequestReadParameters();
      break;
    case TFollow::ReadParametersAndReread:
      RequestReadParameters();
      clock_.StartTimer(TimerId::AveragingReread, kAveragingRereadMs);
      break;
  }
  tx_.SendWhenHandled = true;
}

void TLink::ContinueAfterAccess() {
  // The stream is started only from mode 1; any other mode is first changed with a request of its
  // own.
  if (pollMode_ == 1) {
    RequestStartPolling();
  } else {
    Begin(cmd::SetPollMode, {1});
  }
}

void TLink::OnParameters() {
  const TSensorParameters p = DecodeParameters(receiver_.Buffer.data());
  // Kept in members because the mode is needed again after the access acknowledgement, when the
  // buffer holds another frame.
  pollMode_ = p.PollMode;
  id3Low_ = p.Id3Low;
  Tell(&ILinkEvents::ParametersDecoded, p);
  if (!established_) {
    established_ = true;
    // Told before the next Begin, which would replace the transaction and the address it carries.
    // The flag is not cleared afterwards, so a lost link does not bring a second FirstContact.
    Tell(&ILinkEvents::FirstContact, tx_.Address);
  }
  // Version 0 skips the access step and goes straight to the polling mode.
  if (p.Version != 0) {
    Begin(cmd::Access, {accessCode_, AccessKeyByte(id3Low_)});
  } else {
    ContinueAfterAccess();
  }
  tx_.SendWhenHandled = true;
}

void TLink::OnReading(bool answered) {
  const TSensorReading reading = DecodeReading(receiver_.Buffer.data());
  if (tx_.Awaiting && tx_.Command() != cmd::StartPolling) {
    // A reading still on the line after another request went out: shown, but it must not
    // wake the scheduler or the watchdog while that request is unanswered.
    FrameReceived(TFrameVerdict::Ignored);
    Tell(&ILinkEvents::ReadingReceived, reading, false);
    return;
  }
  FrameReceived(TFrameVerdict::Answer);
  // Only the first reading answers the request. Later ones arrive with nothing awaited, yet still
  // pass the test above as part of the stream.
  if (answered) End(TRequestVerdict::Answered);
  if (state_ == TLinkState::lsStartPolling) {
    state_ = TLinkState::lsPolling;
    Tell(&ILinkEvents::StreamUp);
  }
  // Every accepted reading arms the scheduler, which gives operator requests their turn, and the
  // watchdog for the next reading.
  clock_.StartTimer(TimerId::Scheduler, kSchedulerTickMs);
  clock_.StartTimer(TimerId::StreamWatchdog, Command(cmd::StartPolling).TimeoutMs);
  Tell(&ILinkEvents::ReadingReceived, reading, true);
}

}  // namespace lot5
