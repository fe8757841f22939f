// The main window model: the views of its controls, the owners of the program's state, and
// the event handlers the window layer calls. It builds everything, binds each control to its
// owner's handler and starts; each owner listens to the link for itself.
#pragma once

#include <memory>
#include <vector>

#include "app/app.h"
#include "calibration/calibration.h"
#include "controls/controls.h"
#include "link/link.h"
#include "platform/platform.h"
#include "report/protocol.h"
#include "sensor/sensor_mode.h"
#include "sensor/sensor_status.h"
#include "tank/assistant.h"
#include "tank/editing.h"
#include "tank/procedure.h"
#include "tank/replacement.h"
#include "tank/tank_file.h"
#include "tank/tank_grid.h"
#include "tools/bus_scan.h"
#include "tools/exchange_log.h"
#include "tools/outcomes.h"
#include "view/message_boxes.h"
#include "view/outcomes.h"
#include "view/views.h"

namespace lot5 {

inline constexpr const char* kFormCaption = "Датчик уровня ЛОТ-5. Davirar_UZA_5_dod_3_3";

class TForm1 {
 public:
  explicit TForm1(TPlatform& platform);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Events from the window layer or the test harness.
  void FormCreate();
  void ApdComPort1TriggerAvail(const uint8_t* data, size_t count);
  void OnTimer(TimerId id);
  // The window's close request.
  void HandleWmClose();
  // The open port failed (adapter pulled, device gone).
  void PortFailure(const std::string& reason);
  bool Terminated() const { return App.Terminated(); }
  // A sensor or tank calibration is under way (points or frequencies of this sensor are held).
  bool CalibrationUnderWay() const {
    return Calibration.InProgress() || TankProcedure.TankCalibrationActive();
  }
  void Terminate(int code) { App.Terminate(code); }

  // Every named control, for the window layer and tests.
  const std::vector<TControl*>& AllControls() const { return all_; }
  TControl* FindControl(const std::string& name) const;

  // The platform as given, but for the dialogs, which are counted while open.
  TDialogsInUse Dialogs;
  TPlatform P;

  // ---- the window
  TControl Form1{TControlKind::Form, "Form1", nullptr};
  TControl Image1{TControlKind::Image, "Image1", &Form1};  // logo
  TControl Label9{TControlKind::Label, "Label9", &Form1};  // company heading
  TPageControl PageControl1{"PageControl1", &Form1};       // the four work tabs
  TSettingsTab SettingsTab{PageControl1};
  TModeTab ModeTab{PageControl1};
  TCalibrationTab CalibrationTab{PageControl1};
  TTankTab TankTab{PageControl1};
  TStatusPanel StatusPanel{Form1};
  TStatusLine StatusLine{Form1, PageControl1};
  TReplacementPanel ReplacementPanel{Form1};
  TSensorTabs SensorTabs{ModeTab, CalibrationTab, TankTab, StatusPanel};

  // Tick marks of the two gauge scales (unnamed lines).
  std::vector<std::unique_ptr<TControl>> ScaleTicks;

  // Non-visual components' design settings.
  int DesignPortSpeed = 9600;
  std::string OpenDialog1Filter, OpenDialog2Filter;

  // Owners of the program's state. Each one that hears the link subscribes itself when built,
  // so the order here is the order in which they hear an event.
  TMessageBoxes Boxes{P.Dialogs};
  // The status bar under the window: the last outcome, or what is under way.
  TOutcomes Outcomes{P.Clock};
  TLink Link{P.Port, P.Clock};
  TApp App{{P, SettingsTab, StatusLine, SensorTabs, Link, Boxes, Sensor, Outcomes,
            [this] { return CalibrationUnderWay(); }}};
  TExchangeLog ExchangeLog{{P.Clock, P.Dialogs, Boxes, App.Folders, &Link,
                            [this](bool hide) { App.RememberLogHiding(hide); }}};
  TSensorStatus Sensor{StatusPanel, Link};
  TSensorMode Mode{ModeTab, Link};
  TCalibration Calibration{CalibrationTab, StatusLine, Boxes,       P.Dialogs,
                           Link,           Sensor,     App.Folders, Outcomes};
  TTankTableModel TankTable;
  TTankGrid TankGrid{TankTab, TankTable};
  TTankFile TankFile{TankTab, TankTable,   TankGrid, StatusLine,
                     Boxes,   App.Folders, P.Clock,  Outcomes};
  TProtocol Protocol{{TankTab, TankTable, TankGrid, Sensor.Values(), App.Folders, P.Clock,
                      P.Dialogs, StatusLine, Boxes, Outcomes}};
  TTankProcedure TankProcedure{{TankTab, Mode, StatusLine, SensorTabs, TankTable, TankGrid,
                                TankFile, Link, P.Dialogs, Boxes, Sensor.Values(), App.Folders,
                                OpenDialog1Filter, [this] { Protocol.WriteProtocolReport(); }}};
  // Trend, steady sign, points taken by themselves and suspicious steps.
  TTankAssistant TankAssistant{{Link, P.Clock, Sensor.Values(), TankTable, TankTab, TankProcedure,
                                [this] { return Dialogs.Open(); },
                                [this](const std::string& text) { ExchangeLog.Event(text); },
                                [this](const TAssistantSettings& s) { App.RememberAssistant(s); }}};
  TTankEditing TankEditing{TankTab,  StatusLine,    TankTable, TankGrid,
                           TankFile, TankProcedure, P.Dialogs};
  TReplacement Replacement{{ReplacementPanel, TankTab, StatusLine, P.Dialogs, TankTable, TankGrid,
                            TankFile, TankProcedure, Calibration.Pair, Sensor.Values(),
                            App.Folders, OpenDialog2Filter, Outcomes}};
  // The bus scan beside the window.
  TBusScan BusScan{{Link, P.Port, [this](uint8_t n) { App.UseScannedNumber(n); },
                    [this] { return CalibrationUnderWay(); }}};
  // Hears the table write last, so its outcome is the one the status bar keeps.
  TTableWriteOutcomes TableWriteOutcomes{Link, P.Clock, Outcomes};

 private:
  // Design-time state of every control.
  void DesignLayout();
  void BindHandlers();
  void CollectControls(TControl* c);

  std::vector<TControl*> all_;
};

}  // namespace lot5
