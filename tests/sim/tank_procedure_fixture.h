// The tank calibration procedure's fixture against the simulated sensor: the questions and
// messages the tests meet, sample headers and rows, and the steps the tests share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tank_fixture.h"

namespace lot5::test {

inline const char* const kOverwrite = "Таблица с таким именем существует. Перезаписать?";
inline const char* const kFinished = "Тарировка завершена?";
inline const char* const kBadNumber = "Ошибка! Неправильно введен гос.номер";
inline const char* const kTableKept = "Таблица не открыта: T_А123ВС.tar оставлена как есть";
inline const char* const kInvalidTable = "Ошибка! Неверная таблица тарировки";
inline const char* const kWriting = "Ожидание! Идет запись таблицы тарировки";
inline const std::vector<std::string> kHeader = {"АТП-5", "КамАЗ 5320", "А123ВС", "Иванов",
                                                 "Петров"};
inline const std::vector<std::string> kMine = {"АТП-5", "ЗИЛ 130", "В777ОР", "Сидоров", "Петров"};
inline const std::vector<Row> kRising = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27700}};

class TankProcedure : public TankTest {
 protected:
  // Starts a calibration under the header, with no file of that name yet.
  void StartCalibration(const std::vector<std::string>& header = kHeader) {
    SetHeader(header);
    f->TankTab.BitBtn9.Click();
    ASSERT_TRUE(f->TankProcedure.TankCalibrationActive()) << f->StatusLine.StaticText2.Caption();
  }
  void Accept() { f->TankTab.BitBtn10.Click(); }
  // A calibration of three points at 0, 10 and 20 l: F 28000, 27600, 27200.
  void TakeThreePoints() {
    StartAt(0);
    StartCalibration();
    for (int litres : {0, 10, 20}) {
      Fill(litres);
      Accept();
    }
  }
  // F1 and F2 typed into the replacement panel and applied.
  void TypePair(const std::string& f1, const std::string& f2) {
    f->ReplacementPanel.BitBtn17.Click();
    f->ReplacementPanel.RxSpinEdit6.TypeText(f1);
    f->ReplacementPanel.RxSpinEdit7.TypeText(f2);
    f->ReplacementPanel.VrMediaButton7.Click();
  }
  // Answers the finish's question with Yes and finishes.
  void Finish() {
    s.H.Dialogs.AnswerTo[kFinished] = true;
    f->TankTab.BitBtn9.Click();
  }
  bool WriteEnded() const { return !f->TankProcedure.TankCalibrationActive(); }
  // A calibration in progress whose finish was refused (its last frequency rises), which gives
  // "Продолжить тарировку" back while points can still be taken; the sensor reads F = 26800.
  void InProgressAfterARefusedFinish() {
    StartAt(30);
    Continue(kMine, kRising);
    Finish();
    ASSERT_EQ(f->StatusLine.StaticText2.Caption(), kInvalidTable);
    ASSERT_TRUE(f->TankTab.BitBtn6.Enabled());
  }
  // The next point goes to the calibration's own file, after its rows.
  void NextPointGoesToItsOwnFile(const std::vector<std::string>& header) {
    Accept();
    std::vector<Row> all = kRising;
    all.push_back(Reading(30));
    EXPECT_EQ(FileOf("В777ОР"), FileBytes(header, 10, all));
  }
  static uint8_t Lo(int v) { return static_cast<uint8_t>(v & 0xFF); }
  static uint8_t Hi(int v) { return static_cast<uint8_t>(v >> 8 & 0xFF); }
  std::filesystem::path ProtocolFile() const {
    return s.H.ProgramFolder() / "ПРОТОКОЛ" / "P_А123ВС.txt";
  }
};

}  // namespace lot5::test
