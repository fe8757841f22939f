// The dialogue with the sensor as a machine with a narrow face: it takes the serial port and
// the clock, and tells whoever listens. Calls in set the address, ask for commands and write a
// table; events out tell what the sensor answered and what became of the link. Every request
// on the line, whatever asked for it, is one transaction (`TTransaction`).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "link/answers.h"
#include "link/commands.h"
#include "link/frames.h"
#include "link/protocol.h"
#include "platform/platform.h"

namespace lot5 {

enum class TLinkState { lsIdle = 0, lsReadParameters = 1, lsStartPolling = 2, lsPolling = 3 };

// Link messages.
inline constexpr const char* kMsgNoLink = "Ошибка! Нет связи с ДУ";
inline constexpr const char* kMsgNotFound = "Нет связи с ДУ. Повторить или начать поиск № ДУ";
inline constexpr const char* kMsgSearchFailed = "Поиск БРАК";
inline constexpr const char* kMsgBadExchange = "Ошибка! Неправильный обмен";
inline constexpr const char* kMsgBadChecksum = "Ошибка! Неправильная КС";

// A row of the table whose answer was late or damaged may be stored or not: the sensor appends
// every row it takes, so the write begins again from its start, at most this many times.
inline constexpr int kTableWriteRestarts = 3;
// The line counts as quiet once no byte came for this long (a late answer has had its time).
inline constexpr int kQuietLineMs = 300;
// A line that never falls quiet this long (noise, a sensor that keeps sending) ends the write.
inline constexpr int kQuietWaitLimitMs = 3000;
// The longest answer (22 bytes at 19200 baud) with a margin: a probe hears a frame begun in
// its time to the end.
inline constexpr int kProbeFrameGraceMs = 15;

// What became of one frame on the line.
enum class TFrameVerdict {
  Request,      // a request sent for the first time
  Repeat,       // a request sent again (refused, damaged answer or no answer)
  Answer,       // an answer or a positive acknowledgement
  Refusal,      // an acknowledgement with a status other than 0
  BadChecksum,  // an answer whose checksum does not match
  TimeOut,      // no answer in time (no bytes)
  Unsolicited,  // an acknowledgement acted on only as an answer, when it was none
  Ignored,      // a reading while another request waits: shown, nothing follows
  WrongLength,  // a frame cut short: its bytes when the time to answer ran out
  NoFrame,      // bytes that made no frame (noise, an unknown command code)
};

// What one number of the bus scan gave back in its time to answer.
struct TProbeResult {
  enum class TOutcome { Silent, Answered, Damaged };
  uint8_t Number = 0;
  TOutcome Outcome = TOutcome::Silent;
  TSensorParameters Parameters;  // when Answered
  std::vector<uint8_t> Bytes;    // everything received
};

struct TFrameEvent {
  bool Sent = false;  // from the program; otherwise from the sensor
  std::vector<uint8_t> Bytes;
  uint8_t Command = 0;
  TFrameVerdict Verdict = TFrameVerdict::Request;
  uint8_t Status = 0;  // a refusal's status
};

// One row of a table as command 26 carries it.
struct TTableRowFrame {
  int32_t Frequency = 0;
  int32_t Volume = 0;
  int32_t Slope = 0;
};

// An operator's payload, read when the request is built at the scheduler's tick (a box changed
// between the click and the tick is sent as it is then).
using TPayloadSource = std::function<std::vector<uint8_t>()>;

// How a request ended.
enum class TRequestVerdict {
  Pending,     // not ended yet
  Answered,    // answered, or acknowledged with status 0
  Refused,     // refused past its repeats
  Damaged,     // damaged answers past the repeats
  TimedOut,    // unanswered past its repeats
  Superseded,  // another request took its place before it ended
};

// What a request is for; decides what its time-out means.
enum class TRequestPurpose {
  Dialogue,  // the dialogue with the sensor of the link's number
  Search,    // one number of the number search
  Probe,     // one number of the bus scan: heard, nothing follows
  Close,     // the last request before the program ends
};

// One request on the line, from its frame to its verdict.
struct TTransaction {
  TRequestFrame Frame;
  const TCommandInfo* Info = nullptr;  // the command's row
  uint8_t Address = 0;                 // the number it goes to
  TRequestPurpose Purpose = TRequestPurpose::Dialogue;
  int TimeOuts = 0;  // time-outs so far
  int Repeats = 0;   // repeats after refusals or damaged answers
  bool Sent = false;      // went out at least once: the next send is a repeat
  bool Awaiting = false;  // sent and not answered yet (for the stream: no reading yet)
  bool SendWhenHandled = false;  // goes out once the bytes in hand are handled
  int64_t Deadline = -1;         // when its time to answer runs out (steady ms)
  TRequestVerdict Verdict = TRequestVerdict::Pending;
  // A probe's hearing: every byte, and what the frame receiver made of them.
  std::vector<uint8_t> Heard;
  int ParameterFrames = 0;
  bool HeardDamage = false;
  bool FrameGrace = false;  // a frame under way at the time-out is heard to its end
  TSensorParameters Parameters;
  // The payload of the request its acknowledgement brings (F2 after F1).
  TPayloadSource FollowPayload;

  uint8_t Command() const { return Frame.Command(); }
};

// Everything a listener may hear; each event does nothing unless overridden.
class ILinkEvents {
 public:
  virtual ~ILinkEvents() = default;
  // A read of the parameters is being asked (not the stream's fall-back).
  virtual void ParametersAsked() {}
  virtual void IdentityReceived(const TSensorIdentity&) {}
  virtual void ParametersDecoded(const TSensorParameters&) {}
  // The first parameters since start, from the sensor with this number.
  virtual void FirstContact(uint8_t /*number*/) {}
  virtual void StreamUp() {}
  // A reading; `streamed` when it came as the answer of the stream.
  virtual void ReadingReceived(const TSensorReading&, bool /*streamed*/) {}
  // The sensor took the new number asked with command 3.
  virtual void AddressSet(uint8_t /*number*/) {}
  virtual void FrequenciesWritten() {}
  virtual void TableWritten() {}
  // The table write ended before the sensor confirmed the whole table: `written` rows of
  // `total` were confirmed since its last begin.
  virtual void TableWriteCut(size_t /*written*/, size_t /*total*/) {}
  // A message for the message line, or its clearing; the link goes on.
  virtual void LinkMessage(const std::string&) {}
  virtual void MessageCleared() {}
  // The link is lost with the message (empty: the stream fell back to reading the parameters).
  virtual void LinkLost(const std::string& /*message*/) {}
  // No answer before the first contact: the sensor is not found at the number.
  virtual void NotFound() {}
  // No answer during the number search: the next number, please.
  virtual void SearchStep() {}
  // The last request before closing has gone out.
  virtual void ReadyToClose() {}
  virtual void Frame(const TFrameEvent&) {}
  // A probe of the bus scan has had its time to answer.
  virtual void ProbeDone(const TProbeResult&) {}
  // A request has ended with its verdict.
  virtual void RequestEnded(const TTransaction&) {}
};

class TLink {
 public:
  TLink(ISerialPort& port, IClock& clock) : port_(port), clock_(clock) {}
  TLink(ISerialPort& port, IClock& clock, ILinkEvents& listener) : TLink(port, clock) {
    Subscribe(listener);
  }
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

  // Listeners hear every event in the order they subscribed.
  void Subscribe(ILinkEvents& listener) { listeners_.push_back(&listener); }

  // The number requests go to.
  void SetAddress(uint8_t address) { address_ = address; }
  uint8_t Address() const { return address_; }
  void SetAccessCode(uint8_t code) { accessCode_ = code; }
  uint8_t AccessCode() const { return accessCode_; }

  // An operator's request, sent at a tick of the scheduler in the order of the command table.
  // A command with an operator's payload needs its source; asked again before it went, the
  // later source holds.
  void Ask(uint8_t command, TPayloadSource payload = {}, TPayloadSource followPayload = {});
  bool Asked(uint8_t command) const;
  // Forgets the operator's requests (a new port may hold another sensor).
  void ForgetAsked();
  // Writes the table into the sensor: 27 begin, 26 for each row, 27 end.
  void WriteTable(const std::vector<TTableRowFrame>& rows);
  // A request of the table write is in hand or waits for the scheduler.
  bool TableWriteUnderWay() const;

  // Reads the parameters at once.
  void ReadParametersNow();
  // Reads the parameters of the sensor at this number at once (`search`: one step of the
  // number search).
  void ReadParametersAt(uint8_t address, bool search);
  // The number search ends without a sensor.
  void EndSearch();
  // The window is closing: true when one more request goes out first (then ReadyToClose).
  bool RequestClose();
  // Nothing more is handled (the program ends).
  void Halt() { halted_ = true; }

  // The bus scan. BeginScan stops the dialogue (no request follows any answer); each Probe
  // sends the read-parameters request to one number and hears everything that comes until
  // the request's time-out, then reports it (ProbeDone). EndScan leaves the link idle, to be
  // taken up again with ReadParametersNow.
  void BeginScan();
  void Probe(uint8_t address);
  void EndScan();
  bool Scanning() const { return scanning_; }
  bool Probing() const { return scanning_ && tx_.Awaiting; }

  // Events from the port and the clock.
  void Receive(const uint8_t* data, size_t count);
  void OnTimer(TimerId id);

  TLinkState State() const { return state_; }
  bool Established() const { return established_; }
  bool Searching() const {
    return tx_.Purpose == TRequestPurpose::Search && tx_.Verdict == TRequestVerdict::Pending;
  }
  // The request in hand: the one sent last, or about to be sent.
  const TTransaction& InHand() const { return tx_; }
  const TFrameReceiver& Receiver() const { return receiver_; }
  // The request sent last has not been answered yet (for command 7: no reading came yet).
  bool AwaitingAnswer() const { return tx_.Awaiting; }
  // Repeats of the request in hand after refusals or damaged answers.
  int RepeatCount() const { return tx_.Repeats; }
  // The table row the write is at.
  size_t TableRow() const { return write_.Next; }
  // The rows of the table being written (or written last).
  size_t TableRowCount() const { return write_.Rows.size(); }

 private:
  // An operator's request waiting for the scheduler.
  struct TAsked {
    uint8_t Command = 0;
    TPayloadSource Payload;
    TPayloadSource FollowPayload;
    bool Close = false;  // the last request before the program ends
  };
  // The table being written.
  struct TTableWrite {
    std::vector<TTableRowFrame> Rows;
    size_t Next = 0;        // the row the write is at
    bool Starting = false;  // the begin (27 with 1) is not acknowledged yet
    bool Active = false;    // from WriteTable until the end is acknowledged or the write is cut
    bool Quieting = false;  // a row's fate is unknown: waiting for a quiet line to begin again
    int Restarts = 0;
    int64_t QuietSince = 0;  // when the wait began (steady ms)
    int64_t LastByte = 0;    // when the last byte came during the wait
  };

  // The one way a request is made: the transaction in hand becomes this one.
  void Begin(uint8_t command, const std::vector<uint8_t>& payload = {},
             TRequestPurpose purpose = TRequestPurpose::Dialogue);
  void BeginAt(uint8_t address, uint8_t command, const std::vector<uint8_t>& payload,
               TRequestPurpose purpose);
  void SendRequest();
  void End(TRequestVerdict verdict);
  void RequestReadParameters(uint8_t address, TRequestPurpose purpose);
  void RequestReadParameters() { RequestReadParameters(address_, TRequestPurpose::Dialogue); }
  void RequestStartPolling();
  void RequestWriteTablePoint();
  // The request in hand is a row or the end of the table write and has no verdict yet: its
  // answer lost or damaged leaves the sensor's table unknown.
  bool WriteOutcomeUnknown() const;
  void AwaitQuietLine();
  void LineQuiet();
  void CutTableWrite();
  void ReceiveByte(uint8_t b);
  void ReportNoise();
  // Reports a frame cut short and empties the receiver; true when there was one.
  bool DiscardPartialFrame();
  void HearProbe(bool checksumGood);
  void ProbeTimedOut();
  void ProcessResponse();
  void RepeatOrDrop(const TCommandInfo& info, uint8_t status);
  // `answered`: the frame answers the request in hand.
  void OnAcknowledge(const TCommandInfo& info, uint8_t status, bool answered);
  void OnParameters();
  void OnReading(bool answered);
  void ContinueAfterAccess();
  void FallBackToParameters();
  void DropLink(const std::string& message);
  void FrameReceived(TFrameVerdict verdict, uint8_t status = 0);
  void SchedulerTick();
  void ResponseTimedOut();
  void StreamSilent();
  void AveragingSettled();
  void StopTimers(std::initializer_list<TimerId> ids);

  // Tells every listener.
  template <typename... Params, typename... Args>
  void Tell(void (ILinkEvents::*event)(Params...), Args&&... args) {
    for (ILinkEvents* l : listeners_) (l->*event)(args...);
  }

  ISerialPort& port_;
  IClock& clock_;
  std::vector<ILinkEvents*> listeners_;

  uint8_t address_ = 1;
  uint8_t accessCode_ = kDefaultAccessCode;
  TTransaction tx_;
  TFrameReceiver receiver_;
  TLinkState state_ = TLinkState::lsIdle;
  bool established_ = false;
  bool halted_ = false;
  bool scanning_ = false;
  // Received bytes that made no frame, reported once the data event is handled.
  std::vector<uint8_t> noise_;
  // What the last parameters said the access and the stream need.
  int32_t pollMode_ = 0;
  uint8_t id3Low_ = 0;
  std::vector<TAsked> asked_;
  TTableWrite write_;
};

}  // namespace lot5
