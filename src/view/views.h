// The window's controls grouped by the part of the window they belong to. Each owner of the
// program's state is given only the views it draws; the window model holds them all.
#pragma once

#include <array>
#include <string>

#include "controls/controls.h"

namespace lot5 {

// The tab "Установки": the COM port, the sensor's RS-485 number and the number search.
// Written by the connection's owner (TApp).
struct TSettingsTab {
  explicit TSettingsTab(TControl& parent)
      : TabSheet1{TControlKind::TabSheet, "TabSheet1", &parent} {}

  TControl TabSheet1;                                          // "Установки"
  TControl Label6{TControlKind::Label, "Label6", &TabSheet1};  // "№ COM порта "
  TSpinEdit RxSpinEdit1{"RxSpinEdit1", &TabSheet1};            // COM port number
  TControl VrMediaButton1{TControlKind::MediaButton, "VrMediaButton1", &TabSheet1};  // set port
  TControl Label7{TControlKind::Label, "Label7", &TabSheet1};  // "№ ДУ по RS485"
  TSpinEdit RxSpinEdit2{"RxSpinEdit2", &TabSheet1};            // RS-485 number
  TControl VrMediaButton2{TControlKind::MediaButton, "VrMediaButton2", &TabSheet1};  // set number
  TControl VrShadowButton1{TControlKind::ShadowButton, "VrShadowButton1", &TabSheet1};  // search
  TControl VrShadowButton2{TControlKind::ShadowButton, "VrShadowButton2", &TabSheet1};  // retry
};

// The tab "Режим ДУ": the sensor's output form, code range and averaging period.
// Written by TSensorMode; the tab's enabling by TSensorTabs.
struct TModeTab {
  explicit TModeTab(TControl& parent) : TabSheet2{TControlKind::TabSheet, "TabSheet2", &parent} {}

  TControl TabSheet2;                                          // "Режим ДУ"
  TControl Label2{TControlKind::Label, "Label2", &TabSheet2};  // "Форма выдачи"
  TComboBox ComboBox1{"ComboBox1", &TabSheet2};                // output form
  TControl VrMediaButton4{TControlKind::MediaButton, "VrMediaButton4", &TabSheet2};  // apply
  TControl Label29{TControlKind::Label, "Label29", &TabSheet2};                      // "N max"
  TComboBox ComboBox4{"ComboBox4", &TabSheet2};                                      // code range
  TControl VrMediaButton8{TControlKind::MediaButton, "VrMediaButton8", &TabSheet2};  // apply
  TControl Label30{TControlKind::Label, "Label30", &TabSheet2};  // "Т усредн. сек"
  TComboBox ComboBox5{"ComboBox5", &TabSheet2};                  // averaging period
  TControl VrMediaButton9{TControlKind::MediaButton, "VrMediaButton9", &TabSheet2};  // apply
};

// The tab "Калибровка": the level gauge and its scales, F1/F2 and the record panel.
// Written by TCalibration; the tab's enabling by TSensorTabs.
struct TCalibrationTab {
  explicit TCalibrationTab(TControl& parent)
      : TabSheet3{TControlKind::TabSheet, "TabSheet3", &parent} {}

  TControl TabSheet3;                                          // "Калибровка"
  TGauge VrGauge2{"VrGauge2", &TabSheet3};                     // level gauge
  TControl Panel4{TControlKind::Panel, "Panel4", &TabSheet3};  // frequency scale
  TControl Label8{TControlKind::Label, "Label8", &Panel4};     // "30000"
  TControl Label5{TControlKind::Label, "Label5", &Panel4};     // "20000"
  TControl Label11{TControlKind::Label, "Label11", &Panel4};   // "10000"
  TControl Panel2{TControlKind::Panel, "Panel2", &TabSheet3};  // code scale
  TControl Label12{TControlKind::Label, "Label12", &Panel2};   // "0"
  TControl Label13{TControlKind::Label, "Label13", &Panel2};   // middle of the code scale
  TControl Label14{TControlKind::Label, "Label14", &Panel2};   // top of the code scale
  TControl BitBtn4{TControlKind::BitBtn, "BitBtn4", &TabSheet3};  // "Начать калибровку"
  TControl BitBtn2{TControlKind::BitBtn, "BitBtn2", &TabSheet3};                // "Пустой"
  TControl StaticText7{TControlKind::StaticText, "StaticText7", &TabSheet3};    // "Норма F1="
  TControl StaticText8{TControlKind::StaticText, "StaticText8", &TabSheet3};    // F1 value
  TControl StaticText11{TControlKind::StaticText, "StaticText11", &TabSheet3};  // F1 error
  TControl BitBtn3{TControlKind::BitBtn, "BitBtn3", &TabSheet3};                // "Полный"
  TControl StaticText9{TControlKind::StaticText, "StaticText9", &TabSheet3};    // "Норма F2="
  TControl StaticText10{TControlKind::StaticText, "StaticText10", &TabSheet3};  // F2 value
  TControl StaticText23{TControlKind::StaticText, "StaticText23", &TabSheet3};  // F2 error
  TControl BitBtn12{TControlKind::BitBtn, "BitBtn12", &TabSheet3};  // "Принять и сохранить"
  TControl Panel3{TControlKind::Panel, "Panel3", &TabSheet3};  // record details
  TControl Label1{TControlKind::Label, "Label1", &Panel3};  // "Рабочая длина ДУ, мм"
  TSpinEdit RxSpinEdit4{"RxSpinEdit4", &Panel3};            // working length
  TControl Label15{TControlKind::Label, "Label15", &Panel3};      // "Гос. номер"
  TEdit Edit6{"Edit6", &Panel3};                                  // registration number
  TControl BitBtn13{TControlKind::BitBtn, "BitBtn13", &Panel3};   // "Сохранить"
  TControl BitBtn14{TControlKind::BitBtn, "BitBtn14", &Panel3};   // "Отмена"
  TComboBox ComboBox3{"ComboBox3", &TabSheet3};                   // gauge scale
  TControl BitBtn5{TControlKind::BitBtn, "BitBtn5", &TabSheet3};  // "Сброс"
  TControl StaticText29{TControlKind::StaticText, "StaticText29", &TabSheet3};  // result text
};

// The tab "Тарировка": the header fields, the procedure's buttons, the reading and the grid.
// Each control has one writer: the header fields TTankFile; the grid, the next point's fields
// and the volume step TTankGrid; the procedure's buttons and the reading TTankProcedure; the
// row editor TTankEditing; "Замена датчика" and the hold of the table's buttons TReplacement;
// the tab's enabling TSensorTabs.
struct TTankTab {
  explicit TTankTab(TControl& parent) : TabSheet4{TControlKind::TabSheet, "TabSheet4", &parent} {}

  TControl TabSheet4;                                            // "Тарировка"
  TControl Label33{TControlKind::Label, "Label33", &TabSheet4};  // "Предприятие"
  TEdit Edit2{"Edit2", &TabSheet4};
  TControl Label34{TControlKind::Label, "Label34", &TabSheet4};  // "Автомобиль"
  TEdit Edit1{"Edit1", &TabSheet4};
  TControl Label35{TControlKind::Label, "Label35", &TabSheet4};  // "Гос. номер"
  TEdit Edit3{"Edit3", &TabSheet4};
  TControl Label39{TControlKind::Label, "Label39", &TabSheet4};  // "Тарировку выполнил"
  TEdit Edit4{"Edit4", &TabSheet4};
  TControl Label40{TControlKind::Label, "Label40", &TabSheet4};  // "Присутствовал"
  TEdit Edit5{"Edit5", &TabSheet4};
  TControl Label38{TControlKind::Label, "Label38", &TabSheet4};  // "Номер пломбы"
  TEdit Edit7{"Edit7", &TabSheet4};
  TControl Label37{TControlKind::Label, "Label37", &TabSheet4};  // "Дискретность тарировки"
  TSpinEdit RxSpinEdit8{"RxSpinEdit8", &TabSheet4};  // volume step
  TControl BitBtn9{TControlKind::BitBtn, "BitBtn9", &TabSheet4};  // "Начать/Закончить тарировку"
  TControl BitBtn6{TControlKind::BitBtn, "BitBtn6", &TabSheet4};  // "Продолжить тарировку"
  TControl Label42{TControlKind::Label, "Label42", &TabSheet4};  // "Точка тарировки"
  TControl StaticText4{TControlKind::StaticText, "StaticText4", &TabSheet4};  // point number
  TControl Label3{TControlKind::Label, "Label3", &TabSheet4};                 // "Объем"
  TControl StaticText5{TControlKind::StaticText, "StaticText5", &TabSheet4};  // first volume
  TSpinEdit RxSpinEdit3{"RxSpinEdit3", &TabSheet4};                           // volume editor
  TControl Label43{TControlKind::Label, "Label43", &TabSheet4};               // "N Code"
  TControl StaticText6{TControlKind::StaticText, "StaticText6", &TabSheet4};  // level code
  TControl Label4{TControlKind::Label, "Label4", &TabSheet4};                 // "F"
  TControl StaticText1{TControlKind::StaticText, "StaticText1", &TabSheet4};  // frequency
  TControl BitBtn10{TControlKind::BitBtn, "BitBtn10", &TabSheet4};            // "Принять"
  TControl BitBtn11{TControlKind::BitBtn, "BitBtn11", &TabSheet4};            // "Протокол"
  TControl BitBtn7{TControlKind::BitBtn, "BitBtn7", &TabSheet4};              // "Удалить"
  TStringGrid StringGrid1{"StringGrid1", &TabSheet4};                         // tank table
  TControl BitBtn15{TControlKind::BitBtn, "BitBtn15", &TabSheet4};  // "Замена датчика"
  TControl BitBtn8{TControlKind::BitBtn, "BitBtn8", &TabSheet4};    // "Редактировать"
  TSpinEdit RxSpinEdit5{"RxSpinEdit5", &TabSheet4};                 // volume edit of a row
  TControl VrMediaButton3{TControlKind::MediaButton, "VrMediaButton3", &TabSheet4};  // apply edit

  // "Принять", "Удалить" and "Редактировать".
  void EnablePointButtons(bool enabled) {
    for (size_t i = 0; i < 3; ++i) SetHoldable(i, enabled);
  }
  // "Начать/Закончить тарировку" and "Продолжить тарировку".
  void EnableStartButton(bool enabled) { SetHoldable(3, enabled); }
  void EnableContinueButton(bool enabled) { SetHoldable(4, enabled); }
  // Those five are what the replacement panel holds back while it is in the grid's place: a
  // point, a new or continued table would change the table behind it; "Закончить тарировку"
  // (`finishing`) stays, since it only writes that table into the sensor. While held, a change
  // meant for them is kept for the release instead of shown over the panel.
  void HoldTableButtons(bool finishing);
  // Gives the buttons the state they had at the hold, or the one set while held.
  void ReleaseTableButtons();
  // The point buttons and "Протокол": what a calibration in progress offers.
  void EnableCalibrationButtons(bool enabled) {
    EnablePointButtons(enabled);
    BitBtn11.SetEnabled(enabled);
  }

 private:
  std::array<TControl*, 5> Holdable() {
    return {&BitBtn10, &BitBtn7, &BitBtn8, &BitBtn9, &BitBtn6};
  }
  void SetHoldable(size_t i, bool enabled);

  bool buttonsHeld_ = false;
  std::array<bool, 5> heldEnabled_{};
};

// Panel1, the sensor status panel beside the tabs. Its values are written by TSensorStatus, the
// link LED and "Обновить" by TSensorTabs.
struct TStatusPanel {
  explicit TStatusPanel(TControl& parent) : Panel1{TControlKind::Panel, "Panel1", &parent} {}

  TControl Panel1;                                            // sensor status panel
  TControl Label27{TControlKind::Label, "Label27", &Panel1};  // "Состояние датчика"
  TLed VrUserLed1{"VrUserLed1", &Panel1};                     // link LED
  TGauge VrGauge1{"VrGauge1", &Panel1};                       // activity bar
  TControl Label18{TControlKind::Label, "Label18", &Panel1};  // "ID ЛОТ-5"
  TControl StaticText12{TControlKind::StaticText, "StaticText12", &Panel1};  // Id1
  TControl StaticText13{TControlKind::StaticText, "StaticText13", &Panel1};  // Id2
  TControl StaticText14{TControlKind::StaticText, "StaticText14", &Panel1};  // Id3
  TControl Label19{TControlKind::Label, "Label19", &Panel1};  // "Форма выдачи"
  TControl StaticText15{TControlKind::StaticText, "StaticText15", &Panel1};  // output form
  TControl Label26{TControlKind::Label, "Label26", &Panel1};                 // "Code max"
  TControl StaticText18{TControlKind::StaticText, "StaticText18", &Panel1};  // code range
  TControl Label31{TControlKind::Label, "Label31", &Panel1};  // "Т усредн. сек"
  TControl StaticText26{TControlKind::StaticText, "StaticText26", &Panel1};  // averaging
  TControl Label21{TControlKind::Label, "Label21", &Panel1};                 // "F Min"
  TControl StaticText19{TControlKind::StaticText, "StaticText19", &Panel1};
  TControl Label22{TControlKind::Label, "Label22", &Panel1};  // "F Max"
  TControl StaticText20{TControlKind::StaticText, "StaticText20", &Panel1};
  TControl Label32{TControlKind::Label, "Label32", &Panel1};  // "F полный"
  TControl StaticText27{TControlKind::StaticText, "StaticText27", &Panel1};
  TControl Label36{TControlKind::Label, "Label36", &Panel1};  // "F пустой"
  TControl StaticText28{TControlKind::StaticText, "StaticText28", &Panel1};
  TControl Label25{TControlKind::Label, "Label25", &Panel1};  // "Uout"
  TControl StaticText17{TControlKind::StaticText, "StaticText17", &Panel1};
  TControl Label23{TControlKind::Label, "Label23", &Panel1};  // "Частота"
  TControl StaticText21{TControlKind::StaticText, "StaticText21", &Panel1};
  TControl Label28{TControlKind::Label, "Label28", &Panel1};  // "Температура"
  TControl StaticText25{TControlKind::StaticText, "StaticText25", &Panel1};
  TControl Label24{TControlKind::Label, "Label24", &Panel1};  // "Уровень"
  TControl StaticText22{TControlKind::StaticText, "StaticText22", &Panel1};
  TControl VrShadowButton3{TControlKind::ShadowButton, "VrShadowButton3", &Panel1};  // "Обновить"
};

// Panel5, F1 and F2 of a new sensor for the table recalculation; shown in place of the grid.
// Written by TReplacement.
struct TReplacementPanel {
  explicit TReplacementPanel(TControl& parent) : Panel5{TControlKind::Panel, "Panel5", &parent} {}

  TControl Panel5;  // F1/F2 input for recalculation
  TControl StaticText24{TControlKind::StaticText, "StaticText24", &Panel5};  // "Ввод F1 и F2"
  TControl BitBtn16{TControlKind::BitBtn, "BitBtn16", &Panel5};              // "Из файла"
  TControl BitBtn17{TControlKind::BitBtn, "BitBtn17", &Panel5};              // "Ручной"
  TControl Label16{TControlKind::Label, "Label16", &Panel5};                 // "F1"
  TSpinEdit RxSpinEdit6{"RxSpinEdit6", &Panel5};
  TControl Label17{TControlKind::Label, "Label17", &Panel5};  // "F2"
  TSpinEdit RxSpinEdit7{"RxSpinEdit7", &Panel5};
  TControl VrMediaButton7{TControlKind::MediaButton, "VrMediaButton7", &Panel5};  // apply F1/F2
  TControl BitBtn18{TControlKind::BitBtn, "BitBtn18", &Panel5};  // "Перерасчет таблицы"
  // Tick marks of the two gauge scales (unnamed lines).
};
// The strip under the tabs: the message line and, beside it, the port, the sensor's number and
// its version. A click on any of them clears the message line unless it is locked. The message
// line is written only through the calls below, which any owner may make; the port, number and
// version fields by TApp.
class TStatusLine {
 public:
  // `pages` is the page control that a lock disables.
  TStatusLine(TControl& form, TControl& pages);

  TControl StaticText2;   // message line
  TControl StaticText3;   // port field
  TControl StaticText16;  // RS-485 number
  TControl StaticText30;  // sensor version

  // Yellow message line with the text.
  void ShowError(const std::string& text) { Show(text, clYellow); }
  void Show(const std::string& text, TColor background);
  // The text stays on the normal background.
  void Calm() { StaticText2.SetColor(clBtnFace); }
  // Empties the message line, or brings back the standing message.
  void Clear();
  // A message that comes back whenever the line is cleared, until it is set empty.
  void SetStanding(const std::string& text) { standing_ = text; }
  const std::string& Standing() const { return standing_; }
  // Clears the message line only when it shows this text.
  void ClearIfShowing(const std::string& text);
  void StaticText2Click();
  // Disables all four tabs and keeps the message line until the program ends.
  void Lock();
  bool Locked() const { return locked_; }

 private:
  TControl& pages_;
  bool locked_ = false;
  std::string standing_;
};

// The three tabs that need a sensor, with the link LED and "Обновить" that go with them.
class TSensorTabs {
 public:
  TSensorTabs(TModeTab& mode, TCalibrationTab& calibration, TTankTab& tank, TStatusPanel& status)
      : mode_(mode), calibration_(calibration), tank_(tank), status_(status) {}
  void Enable();
  void Disable();
  void DisableMode();
  // The link LED lit: no sensor answers.
  void ShowLinkDown() { status_.VrUserLed1.SetActive(true); }
  void EnableRefresh(bool enabled) { status_.VrShadowButton3.SetEnabled(enabled); }
  // The mode and the sensor calibration stay as they are while points are taken.
  void DisableModeAndCalibration();

 private:
  TModeTab& mode_;
  TCalibrationTab& calibration_;
  TTankTab& tank_;
  TStatusPanel& status_;
};

}  // namespace lot5
