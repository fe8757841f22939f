#include "link/link.h"

#include "app/form.h"

namespace lot5 {

uint8_t AccessKeyByte(uint8_t id3Low) {
  return static_cast<uint8_t>((id3Low ^ 0x5A) + 0x17);
}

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
  F.P.Port.Write(Request.Block());
  clock.StopTimer(TimerId::Timer1);
  clock.StopTimer(TimerId::Timer2);
  clock.StopTimer(TimerId::Timer4);
  if (Request.Command() == 7) {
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
  BuildRequest(5);
}

void TLink::RequestStartPolling() {
  F.P.Clock.StopTimer(TimerId::Timer1);
  LinkState = TLinkState::lsStartPolling;
  BuildRequest(7);
}

void TLink::RequestWriteTablePoint() {
  const TTankTable& t = F.Tank.Table;
  const int i = TablePointIndex;
  BuildRequest(26, {Lo(t.Frequency[i]), Hi(t.Frequency[i]), Lo(t.Volume[i]), Hi(t.Volume[i]),
                    Lo(t.Slope[i]), Hi(t.Slope[i])});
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
  switch (command) {
    case 2:
      F.StaticText12.SetCaption(std::to_string(frame[3]));
      F.StaticText13.SetCaption(std::to_string(frame[4]));
      F.StaticText14.SetCaption(std::to_string(frame[5] | frame[6] << 8));
      RequestReadParameters();
      SendAfterHandling = true;
      break;
    case 5:
      OnParameters();
      break;
    case 6:
      RequestReadParameters();
      SendAfterHandling = true;
      F.Sensor.ShowReading(frame);
      break;
    case 7:
      OnReading();
      break;
    default:
      if (L == 2) OnAcknowledge(command, frame[3]);
      break;
  }
}

void TLink::OnAcknowledge(uint8_t command, uint8_t status) {
  if (status != 0) {
    if (command == 3) {
      RepeatOrDrop(4, true);
    } else {
      RepeatOrDrop(10, command != 27);
    }
    return;
  }
  switch (command) {
    case 3:
      F.ClearStatusLine();
      F.App.Settings.SensorNumber = NewAddress;
      F.App.SaveSettings();
      F.StaticText16.SetCaption(F.App.SensorNumberText());
      RequestReadParameters();
      SendAfterHandling = true;
      break;
    case 12:
      F.ClearStatusLine();
      F.P.Clock.StartTimer(TimerId::Timer1, 100);
      PendingWriteFullFrequency = true;
      break;
    case 11: {
      F.StaticText2.SetColor(clBtnFace);
      const int32_t d = F.Calibration.F1 - F.Calibration.F2;
      F.StaticText29.SetCaption(d > 4097 ? "Откалибровано для диапазона 4096"
                                : d > 2049 ? "Откалибровано для диапазона 2048"
                                           : "Откалибровано для диапазона 1024");
      F.Sensor.WriteVerifyPending = true;
      RequestReadParameters();
      SendAfterHandling = true;
      break;
    }
    case 16:
      F.ClearStatusLine();
      ContinueAfterAccess();
      SendAfterHandling = true;
      break;
    case 26:
      ++TablePointIndex;
      if (TablePointIndex < F.Tank.Table.PointCount) {
        RequestWriteTablePoint();
      } else {
        BuildRequest(27, {0});
      }
      SendAfterHandling = true;
      break;
    case 27:
      if (TableWriteStarting) {
        TableWriteStarting = false;
        RequestWriteTablePoint();
        SendAfterHandling = true;
      } else {
        FinishTableWrite();
      }
      break;
    default:  // 1, 4, 8, 9, 13, 14, 19, 29, 30, 31
      RequestReadParameters();
      SendAfterHandling = true;
      if (command == 30) F.P.Clock.StartTimer(TimerId::Timer3, 2000);
      break;
  }
}

void TLink::FinishTableWrite() {
  F.BitBtn9.SetCaption("Начать тарировку");
  F.Tank.TankCalibrationActive = false;
  for (TControl* b : {&F.BitBtn11, &F.BitBtn10, &F.BitBtn7, &F.BitBtn8}) b->SetEnabled(false);
  F.RxSpinEdit3.SetVisible(false);
  F.StaticText5.SetVisible(true);
  F.StaticText4.SetCaption(" ");
  F.StaticText5.SetCaption(" ");
  for (TControl* t : {&F.TabSheet3, &F.TabSheet2, &F.TabSheet4}) t->SetEnabled(true);
  F.VrShadowButton3.SetEnabled(true);
  F.VrUserLed1.SetActive(false);
  F.BitBtn9.SetEnabled(true);
  F.ClearStatusLine();
  RequestReadParameters();
  SendAfterHandling = true;
}

void TLink::ContinueAfterAccess() {
  if (F.Sensor.PollMode == 1) {
    RequestStartPolling();
  } else {
    BuildRequest(19, {1});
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
    BuildRequest(16, {AccessCode, AccessKeyByte(F.Sensor.Id3Low)});
  } else {
    F.StaticText30.SetCaption("");
    ContinueAfterAccess();
  }
  SendAfterHandling = true;
}

void TLink::OnReading() {
  IClock& clock = F.P.Clock;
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

void TLink::DropLink(const std::string& message) {
  F.ShowStatusError(message);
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
  BuildRequest(5);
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
      {&PendingSetAddress, 3},          {&PendingSetOutputForm, 4},
      {&PendingSetCodeRange, 29},       {&PendingSetAveraging, 30},
      {&PendingTableWriteBegin, 27},    {&PendingWriteEmptyFrequency, 12},
      {&PendingWriteFullFrequency, 11}, {&PendingReadParameters, 5},
  };
  for (const Entry& e : order) {
    if (!*e.flag) continue;
    // Payloads are read now, not when the flag was set.
    switch (e.command) {
      case 3:
        BuildRequest(3, {Lo(NewAddress)});
        break;
      case 4:
        BuildRequest(4, {Lo(F.ComboBox1.ItemIndex())});
        break;
      case 29:
        BuildRequest(29, {Lo(F.ComboBox4.ItemIndex())});
        break;
      case 30:
        BuildRequest(30, {Lo(F.ComboBox5.ItemIndex())});
        break;
      case 27:
        BuildRequest(27, {1});
        break;
      case 12:
        BuildRequest(12, {Lo(F.Calibration.F1), Hi(F.Calibration.F1)});
        break;
      case 11:
        BuildRequest(11, {Lo(F.Calibration.F2), Hi(F.Calibration.F2)});
        break;
      default:
        BuildRequest(5);
        break;
    }
    SendRequest();
    if (e.command == 5 && ExitAfterSend) {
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
