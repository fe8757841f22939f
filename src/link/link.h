// The dialogue with the sensor: transmitter, receiver hand-off, time-outs, dispatch of
// answers and the request scheduler.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "link/commands.h"
#include "link/frames.h"
#include "link/protocol.h"

namespace lot5 {

class TForm1;

enum class TLinkState { lsIdle = 0, lsReadParameters = 1, lsStartPolling = 2, lsPolling = 3 };

// Link messages.
inline constexpr const char* kMsgNoLink = "Ошибка! Нет связи с ДУ";
inline constexpr const char* kMsgNotFound = "Нет связи с ДУ. Повторить или начать поиск № ДУ";
inline constexpr const char* kMsgSearchFailed = "Поиск БРАК";
inline constexpr const char* kMsgBadExchange = "Ошибка! Неправильный обмен";
inline constexpr const char* kMsgBadChecksum = "Ошибка! Неправильная КС";

class TLink {
 public:
  explicit TLink(TForm1& form) : F(form) {}

  // Transmitter.
  void BuildRequest(uint8_t command, std::initializer_list<uint8_t> payload = {});
  void SendRequest();
  void RequestReadParameters();
  void RequestStartPolling();
  void RequestWriteTablePoint();
  // Replaces the address byte of the current frame and recomputes its checksum.
  void RedirectRequest(uint8_t address);

  // Receiver and dispatcher.
  void ApdComPort1TriggerAvail(const uint8_t* data, size_t count);
  void ReceiveByte(uint8_t b);
  void ProcessResponse();

  // Clears the operator's pending requests (a new port may hold another sensor).
  void ClearPendingRequests();

  // Time-outs and failure.
  void DropLink(const std::string& message);
  void Timer2Timer();
  void Timer4Timer();

  // Scheduler, delayed refresh and close.
  void Timer1Timer();
  void Timer3Timer();
  void HandleWmClose();

  TRequestFrame Request;
  TFrameReceiver Receiver;
  int TimeoutCount = 0;
  int ErrorRetryCount = 0;
  bool SendAfterHandling = false;
  TLinkState LinkState = TLinkState::lsIdle;
  // The request sent last has not been answered yet (for command 7: no reading came yet).
  // Nothing but a repeat or a time-out fall-back is sent meanwhile.
  bool AwaitingAnswer = false;

  bool LinkEstablished = false;
  bool SearchActive = false;

  // Pending requests, served in this order.
  bool PendingSetAddress = false;
  bool PendingSetOutputForm = false;
  bool PendingSetCodeRange = false;
  bool PendingSetAveraging = false;
  bool PendingTableWriteBegin = false;
  bool PendingWriteEmptyFrequency = false;
  bool PendingWriteFullFrequency = false;
  bool PendingReadParameters = false;
  bool ExitAfterSend = false;

  int32_t NewAddress = 0;

  // Table write.
  int32_t TablePointIndex = 0;
  bool TableWriteStarting = false;

  uint8_t AccessCode = kDefaultAccessCode;

 private:
  void RepeatOrDrop(int limit, bool dropAtLimit);
  void OnAcknowledge(const TCommandInfo& info, uint8_t status);
  void OnParameters();
  void OnReading();
  void ContinueAfterAccess();
  void FallBackToParameters();

  TForm1& F;
};

}  // namespace lot5
