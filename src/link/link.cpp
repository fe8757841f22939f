#include "link/link.h"

#include "app/form.h"

namespace lot5 {

namespace {
uint8_t Lo(int32_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
uint8_t Hi(int32_t v) {
  return static_cast<uint8_t>((v >> 8) & 0xFF);
}
}  // namespace

// ---- transmitter

void TLink::BuildRequest(uint8_t command, std::initializer_list<uint8_t> payload) {
  Request.Bytes[0] = kRequestStart;
  Request.Bytes[1] = Lo(F.App.Settings.SensorNumber);
  Request.Bytes[2] = command;
  int n = 3;
  for (uint8_t b : payload) Request.Bytes[n++] = b;
  Request.Bytes[n] = Crc8(Request.Bytes.data(), n);
  Request.Length = n + 1;
  ErrorRetryCount = 0;
  TimeoutCount = 0;
}

void TLink::RedirectRequest(uint8_t address) {
  Request.Bytes[1] = address;
  const int n = Request.Length - 1;
  Request.Bytes[n] = Crc8(Request.Bytes.data(), n);
}

void TLink::SendRequest() {
  IClock& clock = F.P.Clock;
  clock.Sleep(10);
  Receiver.Reset();
  AwaitingAnswer = true;
  F.P.Port.Write(Request.Block());
  clock.StopTimer(TimerId::Timer1);
  clock.StopTimer(TimerId::Timer2);
  clock.StopTimer(TimerId::Timer4);
  if (Request.Command() == cmd::StartPolling) {
    clock.StartTimer(TimerId::Timer4, 3000);
  } else {
    clock.StartTimer(TimerId::Timer2, 300);
  }
}

void TLink::RequestReadParameters() {
  F.P.Clock.StopTimer(TimerId::Timer1);
  F.VrShadowButton3.SetEnabled(false);
  SendAfterHandling = false;
  LinkState = TLinkState::lsReadParameters;
  BuildRequest(cmd::ReadParameters);
}

void TLink::RequestStartPolling() {
  F.P.Clock.StopTimer(TimerId::Timer1);
  LinkState = TLinkState::lsStartPolling;
  BuildRequest(cmd::StartPolling);
}

void TLink::RequestWriteTablePoint() {
  const TTankTable& t = F.Tank.Table;
  const int i = TablePointIndex;
  BuildRequest(cmd::WriteTablePoint, {Lo(t.Frequency[i]), Hi(t.Frequency[i]), Lo(t.Volume[i]),
                                      Hi(t.Volume[i]), Lo(t.Slope[i]), Hi(t.Slope[i])});
}

// ---- receiver

void TLink::ApdComPort1TriggerAvail(const uint8_t* data, size_t count) {
  SendAfterHandling = false;
  for (size_t i = 0; i < count && !F.Terminated(); ++i) ReceiveByte(data[i]);
  if (SendAfterHandling && !F.Terminated()) {
    SendRequest();
    SendAfterHandling = false;
  }
}

void TLink::ReceiveByte(uint8_t b) {
  if (Receiver.Receive(b)) ProcessResponse();
}

// ---- dispatcher

void TLink::RepeatOrDrop(int limit, bool dropAtLimit) {
  if (ErrorRetryCount <= limit) {
    ++ErrorRetryCount;
    SendAfterHandling = true;
  } else if (dropAtLimit) {
    DropLink(kMsgBadExchange);
  } else {
    F.ShowStatusError(kMsgBadExchange);
  }
}

void TLink::ProcessResponse() {
  const uint8_t* frame = Receiver.Buffer.data();
  const int L = Receiver.BodyLength;
  if (Crc8(frame, L + 2) != frame[2 + L]) {
    if (ErrorRetryCount > 10) {
      DropLink(kMsgBadChecksum);
    } else {
      ++ErrorRetryCount;
      SendAfterHandling = true;
    }
    return;
  }
  const uint8_t command = frame[2];
  const TCommandInfo* info = FindCommand(command);
  if (info == nullptr) return;
  const bool answersRequest = AwaitingAnswer && command == Request.Command();
  // A stray acknowledgement must not store a number, write F2 or end a table write.
  if (info->OnlyAsAnswer && !answersRequest) return;
  if (answersRequest) AwaitingAnswer = false;
  switch (command) {
    case cmd::Identity:
      F.StaticText12.SetCaption(std::to_string(frame[3]));
      F.StaticText13.SetCaption(std::to_string(frame[4]));
      F.StaticText14.SetCaption(std::to_string(frame[5] | frame[6] << 8));
      RequestReadParameters();
      SendAfterHandling = true;
      break;
    case cmd::ReadParameters:
      OnParameters();
      break;
    case cmd::Reading:
      RequestReadParameters();
      SendAfterHandling = true;
      F.Sensor.ShowReading(frame);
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
    RepeatOrDrop(info.RefusalRetryLimit, info.DropAtLimit);
    return;
  }
  switch (info.Code) {
    case cmd::SetAddress:
      F.ClearStatusLine();
      F.App.Settings.SensorNumber = NewAddress;
      F.App.SaveSettings();
      F.StaticText16.SetCaption(F.App.SensorNumberText());
      RequestReadParameters();
      SendAfterHandling = true;
      break;
    case cmd::WriteEmptyFrequency:
      F.ClearStatusLine();
      F.P.Clock.StartTimer(TimerId::Timer1, 100);
      PendingWriteFullFrequency = true;
      break;
    case cmd::WriteFullFrequency:
      F.Calibration.FrequenciesWritten();
      F.Sensor.WriteVerifyPending = true;
      RequestReadParameters();
      SendAfterHandling = true;
      break;
    case cmd::Access:
      F.ClearStatusLine();
      ContinueAfterAccess();
      SendAfterHandling = true;
      break;
    case cmd::WriteTablePoint:
      ++TablePointIndex;
      if (TablePointIndex < F.Tank.Table.PointCount) {
        RequestWriteTablePoint();
      } else {
        BuildRequest(cmd::TableWrite, {0});
      }
      SendAfterHandling = true;
      break;
    case cmd::TableWrite:
      if (TableWriteStarting) {
        TableWriteStarting = false;
        RequestWriteTablePoint();
      } else {
        F.Tank.TableWritten();
        RequestReadParameters();
      }
      SendAfterHandling = true;
      break;
    default:  // 1, 4, 8, 9, 13, 14, 19, 29, 30, 31
      RequestReadParameters();
      SendAfterHandling = true;
      if (info.Code == cmd::SetAveraging) F.P.Clock.StartTimer(TimerId::Timer3, 2000);
      break;
  }
}

void TLink::ContinueAfterAccess() {
  if (F.Sensor.PollMode == 1) {
    RequestStartPolling();
  } else {
    BuildRequest(cmd::SetPollMode, {1});
  }
}

void TLink::OnParameters() {
  F.Sensor.DecodeParameters(Receiver.Buffer.data());
  if (!LinkEstablished) F.App.FirstContact();
  F.VrMediaButton1.SetEnabled(true);
  F.VrMediaButton2.SetEnabled(true);
  F.VrShadowButton1.SetVisible(false);
  F.VrShadowButton2.SetVisible(false);
  const int32_t version = F.Sensor.Version;
  if (version != 0) {
    F.StaticText30.SetCaption(" Версия ДУ = " + std::to_string(version / 10) + "." +
                              std::to_string(version % 10));
    BuildRequest(cmd::Access, {AccessCode, AccessKeyByte(F.Sensor.Id3Low)});
  } else {
    F.StaticText30.SetCaption("");
    ContinueAfterAccess();
  }
  SendAfterHandling = true;
}

void TLink::OnReading() {
  IClock& clock = F.P.Clock;
  if (AwaitingAnswer && Request.Command() != cmd::StartPolling) {
    // A reading still on the line after another request went out: shown, but it must not
    // wake the scheduler or the watchdog while that request is unanswered.
    F.Sensor.ShowReading(Receiver.Buffer.data());
    return;
  }
  if (LinkState == TLinkState::lsStartPolling) {
    LinkState = TLinkState::lsPolling;
    F.EnableSensorTabs();
    F.VrShadowButton3.SetEnabled(true);
  }
  clock.StartTimer(TimerId::Timer1, 100);
  clock.StartTimer(TimerId::Timer4, 3000);
  F.VrMediaButton2.SetEnabled(true);
  F.Sensor.ShowReading(Receiver.Buffer.data());
}

// ---- time-outs and failure

void TLink::ClearPendingRequests() {
  for (bool* flag : {&PendingSetAddress, &PendingSetOutputForm, &PendingSetCodeRange,
                     &PendingSetAveraging, &PendingTableWriteBegin, &PendingWriteEmptyFrequency,
                     &PendingWriteFullFrequency, &PendingReadParameters}) {
    *flag = false;
  }
}

void TLink::DropLink(const std::string& message) {
  F.ShowStatusError(message);
  // Nothing armed earlier in this event may go out after the drop.
  SendAfterHandling = false;
  AwaitingAnswer = false;
  TimeoutCount = 0;
  ErrorRetryCount = 0;
  LinkState = TLinkState::lsIdle;
  F.P.Clock.StopTimer(TimerId::Timer1);
  F.P.Clock.StopTimer(TimerId::Timer2);
  F.DisableSensorTabs();
  F.VrShadowButton3.SetEnabled(true);
}

void TLink::FallBackToParameters() {
  LinkState = TLinkState::lsReadParameters;
  F.P.Clock.StopTimer(TimerId::Timer1);
  F.VrShadowButton3.SetEnabled(true);
  F.DisableSensorTabs();
  SendAfterHandling = false;
  BuildRequest(cmd::ReadParameters);
}

void TLink::Timer2Timer() {
  Receiver.Reset();
  ++TimeoutCount;
  switch (LinkState) {
    case TLinkState::lsReadParameters:
      if (LinkEstablished) {
        if (TimeoutCount <= 5) {
          SendRequest();
        } else {
          DropLink(kMsgNoLink);
        }
      } else if (SearchActive) {
        F.App.SearchStep();
      } else {
        F.ShowStatusError(kMsgNotFound);
        AwaitingAnswer = false;
        TimeoutCount = 0;
        F.P.Clock.StopTimer(TimerId::Timer1);
        F.P.Clock.StopTimer(TimerId::Timer2);
        F.DisableSensorTabs();
        F.VrShadowButton1.SetVisible(true);
        F.VrShadowButton2.SetVisible(true);
      }
      break;
    case TLinkState::lsStartPolling:
    case TLinkState::lsPolling:
      if (TimeoutCount > 5) FallBackToParameters();
      SendRequest();
      break;
    case TLinkState::lsIdle:
      break;
  }
}

void TLink::Timer4Timer() {
  FallBackToParameters();
  SendRequest();
}

// ---- scheduler

void TLink::Timer1Timer() {
  struct Entry {
    bool* flag;
    uint8_t command;
  };
  const Entry order[] = {
      {&PendingSetAddress, cmd::SetAddress},
      {&PendingSetOutputForm, cmd::SetOutputForm},
      {&PendingSetCodeRange, cmd::SetCodeRange},
      {&PendingSetAveraging, cmd::SetAveraging},
      {&PendingTableWriteBegin, cmd::TableWrite},
      {&PendingWriteEmptyFrequency, cmd::WriteEmptyFrequency},
      {&PendingWriteFullFrequency, cmd::WriteFullFrequency},
      {&PendingReadParameters, cmd::ReadParameters},
  };
  for (const Entry& e : order) {
    if (!*e.flag) continue;
    // Payloads are read now, not when the flag was set.
    switch (e.command) {
      case cmd::SetAddress:
        BuildRequest(e.command, {Lo(NewAddress)});
        break;
      case cmd::SetOutputForm:
        BuildRequest(e.command, {Lo(F.ComboBox1.ItemIndex())});
        break;
      case cmd::SetCodeRange:
        BuildRequest(e.command, {Lo(F.ComboBox4.ItemIndex())});
        break;
      case cmd::SetAveraging:
        BuildRequest(e.command, {Lo(F.ComboBox5.ItemIndex())});
        break;
      case cmd::TableWrite:
        BuildRequest(e.command, {1});
        break;
      case cmd::WriteEmptyFrequency:
        BuildRequest(e.command, {Lo(F.Calibration.F1), Hi(F.Calibration.F1)});
        break;
      case cmd::WriteFullFrequency:
        BuildRequest(e.command, {Lo(F.Calibration.F2), Hi(F.Calibration.F2)});
        break;
      default:
        BuildRequest(cmd::ReadParameters);
        break;
    }
    SendRequest();
    if (e.command == cmd::ReadParameters && ExitAfterSend) {
      F.P.Clock.Sleep(100);
      F.Terminate(1);
      return;
    }
    *e.flag = false;
    return;
  }
}

void TLink::Timer3Timer() {
  if (LinkState == TLinkState::lsPolling) {
    PendingReadParameters = true;
    F.P.Clock.StopTimer(TimerId::Timer3);
  } else {
    F.P.Clock.StartTimer(TimerId::Timer3, 2000);
  }
}

void TLink::HandleWmClose() {
  if (LinkState == TLinkState::lsPolling) {
    ExitAfterSend = true;
    PendingReadParameters = true;
  } else {
    F.Terminate(1);
  }
}

}  // namespace lot5
