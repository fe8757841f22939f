#include "link/link.h"

#include <algorithm>
#include <stdexcept>

namespace lot5 {

// ---- transmitter

void TLink::BuildRequest(uint8_t command, std::initializer_list<uint8_t> payload) {
  BuildRequest(command, std::vector<uint8_t>(payload));
}

void TLink::BuildRequest(uint8_t command, const std::vector<uint8_t>& payload) {
  if (static_cast<int>(payload.size()) != Command(command).RequestPayload) {
    throw std::logic_error("request payload does not match the command table");
  }
  request_.Bytes[0] = kRequestStart;
  request_.Bytes[1] = address_;
  requestAddress_ = address_;
  request_.Bytes[2] = command;
  int n = 3;
  for (uint8_t b : payload) request_.Bytes[n++] = b;
  request_.Bytes[n] = Crc8(request_.Bytes.data(), n);
  request_.Length = n + 1;
  errorRetryCount_ = 0;
  timeoutCount_ = 0;
  repeat_ = false;
}

void TLink::SendRequest() {
  clock_.Sleep(kPauseBeforeRequestMs);
  DiscardPartialFrame();
  awaitingAnswer_ = true;
  const std::vector<uint8_t> block = request_.Block();
  port_.Write(block);
  events_.Frame(
      {true, block, request_.Command(), repeat_ ? TFrameVerdict::Repeat : TFrameVerdict::Request});
  repeat_ = true;
  clock_.StopTimer(TimerId::Scheduler);
  clock_.StopTimer(TimerId::ResponseTimeout);
  clock_.StopTimer(TimerId::StreamWatchdog);
  const TCommandInfo& info = Command(request_.Command());
  clock_.StartTimer(info.Timer == TResponseTimer::StreamWatchdog ? TimerId::StreamWatchdog
                                                                 : TimerId::ResponseTimeout,
                    info.TimeoutMs);
}

void TLink::RequestReadParameters() {
  clock_.StopTimer(TimerId::Scheduler);
  events_.ParametersAsked();
  sendAfterHandling_ = false;
  state_ = TLinkState::lsReadParameters;
  BuildRequest(cmd::ReadParameters);
}

void TLink::RequestStartPolling() {
  clock_.StopTimer(TimerId::Scheduler);
  state_ = TLinkState::lsStartPolling;
  BuildRequest(cmd::StartPolling);
}

void TLink::RequestWriteTablePoint() {
  const TTableRowFrame& r = rows_[rowIndex_];
  BuildRequest(cmd::WriteTablePoint,
               {LowByte(r.Frequency), HighByte(r.Frequency), LowByte(r.Volume), HighByte(r.Volume),
                LowByte(r.Slope), HighByte(r.Slope)});
}

void TLink::ReadParametersNow() {
  if (scanning_) return;  // the scan owns the line
  RequestReadParameters();
  SendRequest();
}

void TLink::ReadParametersAt(uint8_t address, bool search) {
  if (scanning_) return;
  RequestReadParameters();
  // Only this request goes to the number; the link's own address stays.
  request_.Bytes[1] = address;
  requestAddress_ = address;
  const int n = request_.Length - 1;
  request_.Bytes[n] = Crc8(request_.Bytes.data(), n);
  if (search) searching_ = true;
  SendRequest();
}

void TLink::EndSearch() {
  timeoutCount_ = 0;
  clock_.StopTimer(TimerId::Scheduler);
  clock_.StopTimer(TimerId::ResponseTimeout);
  searching_ = false;
}

// ---- the operator's requests

void TLink::Ask(uint8_t command) {
  if (Command(command).Rank == 0) throw std::logic_error("command is not an operator request");
  if (!Asked(command)) asked_.push_back(command);
}

bool TLink::Asked(uint8_t command) const {
  return std::find(asked_.begin(), asked_.end(), command) != asked_.end();
}

void TLink::ForgetAsked() {
  asked_.clear();
}

void TLink::WriteTable(const std::vector<TTableRowFrame>& rows) {
  rows_ = rows;
  rowIndex_ = 0;
  tableWriteStarting_ = true;
  Ask(cmd::TableWrite);
}

bool TLink::TableWriteUnderWay() const {
  if (state_ == TLinkState::lsIdle) return false;
  // Waiting for the scheduler, or a 26/27 of the write is the request in hand. A link that fell
  // back to reading the parameters has abandoned the write.
  const uint8_t command = request_.Command();
  return Asked(cmd::TableWrite) || command == cmd::WriteTablePoint || command == cmd::TableWrite;
}

bool TLink::RequestClose() {
  if (state_ != TLinkState::lsPolling) return false;
  closing_ = true;
  Ask(cmd::ReadParameters);
  return true;
}

// ---- receiver

void TLink::Receive(const uint8_t* data, size_t count) {
  if (halted_) return;
  sendAfterHandling_ = false;
  if (scanning_) probeBytes_.insert(probeBytes_.end(), data, data + count);
  for (size_t i = 0; i < count && !halted_; ++i) ReceiveByte(data[i]);
  if (!halted_) ReportNoise();
  if (sendAfterHandling_ && !halted_) {
    SendRequest();
    sendAfterHandling_ = false;
  }
}

void TLink::ReceiveByte(uint8_t b) {
  const TReceiverState before = receiver_.State;
  const bool complete = receiver_.Receive(b);
  if (complete) {
    ReportNoise();
    ProcessResponse();
  } else if (receiver_.State == TReceiverState::rsWaitStart) {
    // Dropped: a byte outside a frame, or a frame begun with a code no answer has.
    if (before == TReceiverState::rsWaitCommand) {
      noise_.insert(noise_.end(), receiver_.Buffer.begin(), receiver_.Buffer.begin() + 2);
    }
    noise_.push_back(b);
  }
}

void TLink::ReportNoise() {
  if (noise_.empty()) return;
  TFrameEvent e{false, {}, 0, TFrameVerdict::NoFrame};
  e.Bytes.swap(noise_);
  events_.Frame(e);
}

void TLink::DiscardPartialFrame() {
  if (receiver_.State != TReceiverState::rsWaitStart) {
    const uint8_t* frame = receiver_.Buffer.data();
    events_.Frame({false, std::vector<uint8_t>(frame, frame + receiver_.Stored),
                   receiver_.Stored > 2 ? frame[2] : uint8_t{0}, TFrameVerdict::WrongLength});
  }
  receiver_.Reset();
}

void TLink::FrameReceived(TFrameVerdict verdict, uint8_t status) {
  const uint8_t* frame = receiver_.Buffer.data();
  events_.Frame({false, std::vector<uint8_t>(frame, frame + receiver_.BodyLength + 3), frame[2],
                 verdict, status});
}

// ---- dispatcher

void TLink::RepeatOrDrop(const TCommandInfo& info, uint8_t status) {
  FrameReceived(TFrameVerdict::Refusal, status);
  if (errorRetryCount_ <= info.RefusalRepeats) {
    ++errorRetryCount_;
    sendAfterHandling_ = true;
  } else if (info.RefusalDrops) {
    DropLink(kMsgBadExchange);
  } else {
    events_.LinkMessage(kMsgBadExchange);
  }
}

void TLink::ProcessResponse() {
  const uint8_t* frame = receiver_.Buffer.data();
  const int L = receiver_.BodyLength;
  if (scanning_) {
    // Only reported: the scan judges the bytes when the time to answer has run out.
    FrameReceived(Crc8(frame, L + 2) == frame[2 + L] ? TFrameVerdict::Answer
                                                     : TFrameVerdict::BadChecksum);
    return;
  }
  if (Crc8(frame, L + 2) != frame[2 + L]) {
    FrameReceived(TFrameVerdict::BadChecksum);
    if (errorRetryCount_ > kBadChecksumRepeats) {
      DropLink(kMsgBadChecksum);
    } else {
      ++errorRetryCount_;
      sendAfterHandling_ = true;
    }
    return;
  }
  const uint8_t command = frame[2];
  const TCommandInfo* info = FindCommand(command);
  if (info == nullptr) return;
  const bool answersRequest = awaitingAnswer_ && command == request_.Command();
  // A stray acknowledgement must not store a number, write F2 or end a table write.
  if (info->OnlyAsAnswer && !answersRequest) {
    FrameReceived(TFrameVerdict::Unsolicited);
    return;
  }
  if (answersRequest) awaitingAnswer_ = false;
  switch (command) {
    case cmd::Identity:
      FrameReceived(TFrameVerdict::Answer);
      events_.IdentityReceived(DecodeIdentity(frame));
      RequestReadParameters();
      sendAfterHandling_ = true;
      break;
    case cmd::ReadParameters:
      FrameReceived(TFrameVerdict::Answer);
      OnParameters();
      break;
    case cmd::Reading:
      FrameReceived(TFrameVerdict::Answer);
      RequestReadParameters();
      sendAfterHandling_ = true;
      events_.ReadingReceived(DecodeReading(frame), false);
      break;
    case cmd::StartPolling:
      OnReading();
      break;
    default:
      if (L == 2) OnAcknowledge(*info, frame[3]);
      break;
  }
}

void TLink::OnAcknowledge(const TCommandInfo& info, uint8_t status) {
  if (status != 0) {
    RepeatOrDrop(info, status);
    return;
  }
  FrameReceived(TFrameVerdict::Answer);
  if (info.ClearsMessage) events_.MessageCleared();
  switch (info.Follow) {
    case TFollow::AddressSet:
      // The owner of the number stores it and sets the address before the next request.
      events_.AddressSet();
      RequestReadParameters();
      break;
    case TFollow::AskFullFrequency:
      clock_.StartTimer(TimerId::Scheduler, kSchedulerTickMs);
      Ask(cmd::WriteFullFrequency);
      return;
    case TFollow::FrequenciesWritten:
      events_.FrequenciesWritten();
      RequestReadParameters();
      break;
    case TFollow::ContinueAfterAccess:
      ContinueAfterAccess();
      break;
    case TFollow::NextTableRow:
      ++rowIndex_;
      if (rowIndex_ < rows_.size()) {
        RequestWriteTablePoint();
      } else {
        BuildRequest(cmd::TableWrite, {0});
      }
      break;
    case TFollow::TableWriteStep:
      if (tableWriteStarting_) {
        tableWriteStarting_ = false;
        RequestWriteTablePoint();
      } else {
        events_.TableWritten();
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
  sendAfterHandling_ = true;
}

void TLink::ContinueAfterAccess() {
  if (pollMode_ == 1) {
    RequestStartPolling();
  } else {
    BuildRequest(cmd::SetPollMode, {1});
  }
}

void TLink::OnParameters() {
  const TSensorParameters p = DecodeParameters(receiver_.Buffer.data());
  pollMode_ = p.PollMode;
  id3Low_ = p.Id3Low;
  events_.ParametersDecoded(p);
  if (!established_) {
    established_ = true;
    searching_ = false;
    events_.FirstContact(requestAddress_);
  }
  if (p.Version != 0) {
    BuildRequest(cmd::Access, {accessCode_, AccessKeyByte(id3Low_)});
  } else {
    ContinueAfterAccess();
  }
  sendAfterHandling_ = true;
}

void TLink::OnReading() {
  const TSensorReading reading = DecodeReading(receiver_.Buffer.data());
  if (awaitingAnswer_ && request_.Command() != cmd::StartPolling) {
    // A reading still on the line after another request went out: shown, but it must not
    // wake the scheduler or the watchdog while that request is unanswered.
    FrameReceived(TFrameVerdict::Ignored);
    events_.ReadingReceived(reading, false);
    return;
  }
  FrameReceived(TFrameVerdict::Answer);
  if (state_ == TLinkState::lsStartPolling) {
    state_ = TLinkState::lsPolling;
    events_.StreamUp();
  }
  clock_.StartTimer(TimerId::Scheduler, kSchedulerTickMs);
  clock_.StartTimer(TimerId::StreamWatchdog, Command(cmd::StartPolling).TimeoutMs);
  events_.ReadingReceived(reading, true);
}

// ---- time-outs and failure

void TLink::DropLink(const std::string& message) {
  // Nothing armed earlier in this event may go out after the drop.
  sendAfterHandling_ = false;
  awaitingAnswer_ = false;
  timeoutCount_ = 0;
  errorRetryCount_ = 0;
  state_ = TLinkState::lsIdle;
  clock_.StopTimer(TimerId::Scheduler);
  clock_.StopTimer(TimerId::ResponseTimeout);
  events_.LinkLost(message);
}

void TLink::FallBackToParameters() {
  state_ = TLinkState::lsReadParameters;
  clock_.StopTimer(TimerId::Scheduler);
  events_.LinkLost("");
  sendAfterHandling_ = false;
  BuildRequest(cmd::ReadParameters);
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
  DiscardPartialFrame();
  ++timeoutCount_;
  events_.Frame({false, {}, request_.Command(), TFrameVerdict::TimeOut});
  const int repeats = Command(request_.Command()).TimeoutRepeats;
  switch (state_) {
    case TLinkState::lsReadParameters:
      if (established_) {
        if (timeoutCount_ <= repeats) {
          SendRequest();
        } else {
          DropLink(kMsgNoLink);
        }
      } else if (searching_) {
        events_.SearchStep();
      } else {
        awaitingAnswer_ = false;
        timeoutCount_ = 0;
        clock_.StopTimer(TimerId::Scheduler);
        clock_.StopTimer(TimerId::ResponseTimeout);
        events_.NotFound();
      }
      break;
    case TLinkState::lsStartPolling:
    case TLinkState::lsPolling:
      if (timeoutCount_ > repeats) FallBackToParameters();
      SendRequest();
      break;
    case TLinkState::lsIdle:
      break;
  }
}

void TLink::StreamSilent() {
  DiscardPartialFrame();
  events_.Frame({false, {}, request_.Command(), TFrameVerdict::TimeOut});
  FallBackToParameters();
  SendRequest();
}

// ---- the bus scan

void TLink::BeginScan() {
  for (TimerId id : {TimerId::Scheduler, TimerId::ResponseTimeout, TimerId::AveragingReread,
                     TimerId::StreamWatchdog}) {
    clock_.StopTimer(id);
  }
  state_ = TLinkState::lsIdle;
  awaitingAnswer_ = false;
  sendAfterHandling_ = false;
  searching_ = false;
  timeoutCount_ = 0;
  errorRetryCount_ = 0;
  receiver_.Reset();
  scanning_ = true;
}

void TLink::Probe(uint8_t address) {
  if (!scanning_) throw std::logic_error("probe outside the bus scan");
  // The request of the number search, without its events: nothing follows its answer.
  const uint8_t own = address_;
  address_ = address;
  BuildRequest(cmd::ReadParameters);
  address_ = own;
  probeBytes_.clear();
  SendRequest();
}

void TLink::ProbeTimedOut() {
  clock_.StopTimer(TimerId::ResponseTimeout);
  awaitingAnswer_ = false;
  DiscardPartialFrame();
  if (probeBytes_.empty()) {
    events_.Frame({false, {}, request_.Command(), TFrameVerdict::TimeOut});
  }
  TProbeResult r;
  r.Number = requestAddress_;
  r.Bytes.swap(probeBytes_);
  // One whole parameters frame and nothing else is an answer; anything else on the line means
  // more than one sender (or noise).
  const auto& b = r.Bytes;
  const size_t frameSize = static_cast<size_t>(Command(cmd::ReadParameters).ResponseLength) + 3;
  if (b.empty()) {
    r.Outcome = TProbeResult::TOutcome::Silent;
  } else if (b.size() == frameSize && b[0] == kResponseStart && b[2] == cmd::ReadParameters &&
             Crc8(b.data(), b.size() - 1) == b.back()) {
    r.Outcome = TProbeResult::TOutcome::Answered;
    r.Parameters = DecodeParameters(b.data());
  } else {
    r.Outcome = TProbeResult::TOutcome::Damaged;
  }
  events_.ProbeDone(r);
}

void TLink::EndScan() {
  scanning_ = false;
  awaitingAnswer_ = false;
  probeBytes_.clear();
  clock_.StopTimer(TimerId::ResponseTimeout);
  receiver_.Reset();
}

// ---- scheduler

void TLink::SchedulerTick() {
  if (asked_.empty()) return;
  // The operator's requests go in the command table's order; payloads are read now.
  const auto next = std::min_element(asked_.begin(), asked_.end(), [](uint8_t a, uint8_t b) {
    return Command(a).Rank < Command(b).Rank;
  });
  const uint8_t command = *next;
  const TCommandInfo& info = Command(command);
  if (command == cmd::TableWrite) {
    BuildRequest(command, {1});
  } else if (info.PayloadFrom == TPayloadFrom::Operator) {
    BuildRequest(command, events_.OperatorPayload(command));
  } else {
    BuildRequest(command);
  }
  SendRequest();
  if (command == cmd::ReadParameters && closing_) {
    clock_.Sleep(kCloseDelayMs);
    events_.ReadyToClose();
    return;
  }
  asked_.erase(std::find(asked_.begin(), asked_.end(), command));
}

void TLink::AveragingSettled() {
  if (state_ == TLinkState::lsPolling) {
    Ask(cmd::ReadParameters);
    clock_.StopTimer(TimerId::AveragingReread);
  } else {
    clock_.StartTimer(TimerId::AveragingReread, kAveragingRereadMs);
  }
}

}  // namespace lot5
