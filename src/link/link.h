// The dialogue with the sensor as a machine with a narrow face: it takes the serial port, the
// clock and an events interface. Calls in set the address, ask for commands and write a
// table; events out tell what the sensor answered and what became of the link.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/frames.h"
#include "link/protocol.h"
#include "platform/platform.h"
#include "link/answers.h"

namespace lot5 {

enum class TLinkState { lsIdle = 0, lsReadParameters = 1, lsStartPolling = 2, lsPolling = 3 };

// Link messages.
inline constexpr const char* kMsgNoLink = "Ошибка! Нет связи с ДУ";
inline constexpr const char* kMsgNotFound = "Нет связи с ДУ. Повторить или начать поиск № ДУ";
inline constexpr const char* kMsgSearchFailed = "Поиск БРАК";
inline constexpr const char* kMsgBadExchange = "Ошибка! Неправильный обмен";
inline constexpr const char* kMsgBadChecksum = "Ошибка! Неправильная КС";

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

class ILinkEvents {
 public:
  virtual ~ILinkEvents() = default;
  // The payload of an operator's request, read when the request is built.
  virtual std::vector<uint8_t> OperatorPayload(uint8_t command) = 0;
  // A read of the parameters is being asked (not the stream's fall-back).
  virtual void ParametersAsked() = 0;
  virtual void IdentityReceived(const TSensorIdentity& id) = 0;
  virtual void ParametersDecoded(const TSensorParameters& p) = 0;
  // The first parameters since start, from the sensor with this number.
  virtual void FirstContact(uint8_t number) = 0;
  virtual void StreamUp() = 0;
  // A reading; `streamed` when it came as the answer of the stream.
  virtual void ReadingReceived(const TSensorReading& r, bool streamed) = 0;
  // The sensor took the new number asked with command 3.
  virtual void AddressSet() = 0;
  virtual void FrequenciesWritten() = 0;
  virtual void TableWritten() = 0;
  // A message for the message line, or its clearing; the link goes on.
  virtual void LinkMessage(const std::string& text) = 0;
  virtual void MessageCleared() = 0;
  // The link is lost with the message (empty: the stream fell back to reading the parameters).
  virtual void LinkLost(const std::string& message) = 0;
  // No answer before the first contact: the sensor is not found at the number.
  virtual void NotFound() = 0;
  // No answer during the number search: the next number, please.
  virtual void SearchStep() = 0;
  // The last request before closing has gone out.
  virtual void ReadyToClose() = 0;
  virtual void Frame(const TFrameEvent&) {}
  // A probe of the bus scan has had its time to answer.
  virtual void ProbeDone(const TProbeResult&) {}
};

class TLink {
 public:
  TLink(ISerialPort& port, IClock& clock, ILinkEvents& events)
      : port_(port), clock_(clock), events_(events) {}

  // The number requests go to.
  void SetAddress(uint8_t address) { address_ = address; }
  uint8_t Address() const { return address_; }
  void SetAccessCode(uint8_t code) { accessCode_ = code; }
  uint8_t AccessCode() const { return accessCode_; }

  // An operator's request, sent at a tick of the scheduler in the order of the command table.
  void Ask(uint8_t command);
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
  // sends the read-parameters request to one number and keeps every byte that comes until
  // the request's time-out, then reports them (ProbeDone). EndScan leaves the link idle, to be
  // taken up again with ReadParametersNow.
  void BeginScan();
  void Probe(uint8_t address);
  void EndScan();
  bool Scanning() const { return scanning_; }
  bool Probing() const { return scanning_ && awaitingAnswer_; }

  // Events from the port and the clock.
  void Receive(const uint8_t* data, size_t count);
  void OnTimer(TimerId id);

  TLinkState State() const { return state_; }
  bool Established() const { return established_; }
  bool Searching() const { return searching_; }
  const TRequestFrame& Request() const { return request_; }
  const TFrameReceiver& Receiver() const { return receiver_; }
  // The request sent last has not been answered yet (for command 7: no reading came yet).
  bool AwaitingAnswer() const { return awaitingAnswer_; }
  // Repeats of the request in hand after refusals or damaged answers.
  int RepeatCount() const { return errorRetryCount_; }
  // The table row the write is at.
  size_t TableRow() const { return rowIndex_; }

 private:
  void BuildRequest(uint8_t command, std::initializer_list<uint8_t> payload = {});
  void BuildRequest(uint8_t command, const std::vector<uint8_t>& payload);
  void SendRequest();
  void RequestReadParameters();
  void RequestStartPolling();
  void RequestWriteTablePoint();
  void ReceiveByte(uint8_t b);
  void ReportNoise();
  void DiscardPartialFrame();
  void ProbeTimedOut();
  void ProcessResponse();
  void RepeatOrDrop(const TCommandInfo& info, uint8_t status);
  void OnAcknowledge(const TCommandInfo& info, uint8_t status);
  void OnParameters();
  void OnReading();
  void ContinueAfterAccess();
  void FallBackToParameters();
  void DropLink(const std::string& message);
  void FrameReceived(TFrameVerdict verdict, uint8_t status = 0);
  void SchedulerTick();
  void ResponseTimedOut();
  void StreamSilent();
  void AveragingSettled();

  ISerialPort& port_;
  IClock& clock_;
  ILinkEvents& events_;

  uint8_t address_ = 1;
  uint8_t requestAddress_ = 1;  // the number the request in hand went to
  uint8_t accessCode_ = kDefaultAccessCode;
  TRequestFrame request_;
  TFrameReceiver receiver_;
  int timeoutCount_ = 0;
  int errorRetryCount_ = 0;
  bool repeat_ = false;  // the next send repeats the request in hand
  bool sendAfterHandling_ = false;
  TLinkState state_ = TLinkState::lsIdle;
  bool awaitingAnswer_ = false;
  bool established_ = false;
  bool searching_ = false;
  bool closing_ = false;
  bool halted_ = false;
  bool scanning_ = false;
  std::vector<uint8_t> probeBytes_;
  // Received bytes that made no frame, reported once the data event is handled.
  std::vector<uint8_t> noise_;
  // What the last parameters said the access and the stream need.
  int32_t pollMode_ = 0;
  uint8_t id3Low_ = 0;
  // Operator requests waiting for the scheduler.
  std::vector<uint8_t> asked_;
  // The table being written.
  std::vector<TTableRowFrame> rows_;
  size_t rowIndex_ = 0;
  bool tableWriteStarting_ = false;
};

}  // namespace lot5
