// A sensor calibration against the simulated sensor, in virtual time: the tab takes the
// frequencies of the simulated tank, the record is saved, and the pair goes into the sensor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "link/link.h"
#include "sim_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

const char* const kOverwrite = "Файл с таким именем существует. Перезаписать?";

// The default simulated tank is a 1000 x 500 x 1000 mm box (500 l) whose probe gives 28000
// dry and 8000 covered. The sensor starts with other stored frequencies, so a write shows.
class SimCalibration : public ::testing::Test {
 protected:
  SimCalibration() {
    s.Sensor.State.FEmpty = 30000;
    s.Sensor.State.FFull = 5000;
    s.Sensor.Tank.SetVolume(0);
  }

  TForm1& StartStreaming() {
    TForm1& f = s.Start();
    EXPECT_TRUE(s.RunUntilStreaming());
    f.PageControl1.SelectPage(&f.CalibrationTab.TabSheet3);
    return f;
  }

  bool Streaming(TForm1& f, const std::string& frequency) {
    return f.Link.State() == TLinkState::lsPolling &&
           f.StatusPanel.StaticText21.Caption() == frequency;
  }

  // Empty tank for "Пустой", full tank for "Полный", then the record panel is opened.
  void TakeEmptyAndFull(TForm1& f) {
    const size_t before = s.SentCount();
    f.CalibrationTab.BitBtn4.Click();
    // The fresh parameter block is read between readings, and the stream resumes.
    ASSERT_TRUE(
        s.RunUntil([&] { return s.SentCount() >= before + 2 && Streaming(f, "28000"); }, 2000));
    EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{5, 7}));
    f.CalibrationTab.BitBtn2.Click();
    EXPECT_EQ(f.CalibrationTab.StaticText8.Caption(), "28000");
    s.Sensor.Tank.SetVolume(500);
    ASSERT_TRUE(s.RunUntil([&] { return Streaming(f, "8000"); }, 2000));
    f.CalibrationTab.BitBtn3.Click();
    EXPECT_EQ(f.CalibrationTab.StaticText10.Caption(), "8000");
    f.CalibrationTab.BitBtn12.Click();
    f.CalibrationTab.RxSpinEdit4.TypeText("850");
    f.CalibrationTab.RxSpinEdit4.Exit();
    f.CalibrationTab.Edit6.SetText("А123ВС");
  }

  // The write has run its course: both acknowledged, parameters read back, stream running.
  bool WriteDone(TForm1& f) {
    return !f.CalibrationTab.StaticText29.Caption().empty() && !f.Calibration.VerifyPending() &&
           f.Link.State() == TLinkState::lsPolling && !f.Link.Asked(cmd::WriteEmptyFrequency) &&
           !f.Link.Asked(cmd::WriteFullFrequency);
  }

  fs::path RecordFile() const { return s.H.ProgramFolder() / "КАЛИБРОВКА" / "K_А123ВС.klb"; }

  SimHarness s;
};

TEST_F(SimCalibration, SensorEndsHoldingThePairAndThePanelShowsIt) {
  TForm1& f = StartStreaming();
  TakeEmptyAndFull(f);
  const size_t before = s.SentCount();
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(RecordFile()), CalibrationRecordBytes("28000", "08000", "4096", "0850"));
  ASSERT_TRUE(s.RunUntil([&] { return WriteDone(f); }, 3000));

  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{12, 11, 5, 7}));
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 12, {0x60, 0x6D}));      // 28000
  EXPECT_EQ(s.H.Port.Sent[before + 1].Bytes, Harness::Request(1, 11, {0x40, 0x1F}));  // 8000
  // 11 waits for the scheduler's tick 100 ms after the acknowledgement of 12.
  EXPECT_GE(s.H.Port.Sent[before + 1].Time - s.H.Port.Sent[before].Time, 110);
  EXPECT_EQ(s.Sensor.State.FEmpty, 28000);
  EXPECT_EQ(s.Sensor.State.FFull, 8000);
  EXPECT_EQ(f.StatusPanel.StaticText28.Caption(), "28000");  // "F пустой"
  EXPECT_EQ(f.StatusPanel.StaticText27.Caption(), "8000");   // "F полный"
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "Откалибровано для диапазона 4096");
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f.StatusLine.StaticText2.Color(), clBtnFace);
  EXPECT_FALSE(f.CalibrationTab.Panel3.Visible());
  // The status bar: the record saved first, then the pair read back as written.
  ASSERT_EQ(f.Outcomes.History().size(), 2u);
  EXPECT_EQ(f.Outcomes.History().front().rfind("Файл сохранен: " + RecordFile().string() + ", ", 0),
            0u);
  EXPECT_EQ(f.Outcomes.Text().rfind("Калибровка записана, ", 0), 0u) << f.Outcomes.Text();
}

TEST_F(SimCalibration, PairStoredWrongIsReportedOnce) {
  s.Sensor.Faults.MisStore = {1, 11};
  TForm1& f = StartStreaming();
  TakeEmptyAndFull(f);
  f.CalibrationTab.BitBtn13.Click();
  // The acknowledgement first says calibrated; the read-back takes that back.
  ASSERT_TRUE(s.RunUntil(
      [&] {
        return f.CalibrationTab.StaticText29.Caption() == "Откалибровано для диапазона 4096";
      },
      3000));
  ASSERT_TRUE(s.RunUntil(
      [&] {
        return !f.Calibration.VerifyPending() && f.Link.State() == TLinkState::lsPolling &&
               !f.Link.Asked(cmd::WriteFullFrequency);
      },
      3000));
  EXPECT_EQ(s.Sensor.State.FFull, 8001);
  EXPECT_EQ(f.StatusPanel.StaticText27.Caption(), "8001");
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Запись калибровки ошибка");
  EXPECT_EQ(f.StatusLine.StaticText2.Color(), clYellow);
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "");
  EXPECT_EQ(f.Outcomes.Text().rfind("Запись калибровки ошибка, ", 0), 0u) << f.Outcomes.Text();

  // Later parameter blocks are not compared.
  f.StatusLine.StaticText2.Click();
  const size_t before = s.SentCount();
  f.StatusPanel.VrShadowButton3.Click();  // "Обновить"
  ASSERT_TRUE(s.RunUntil(
      [&] { return s.SentCount() >= before + 2 && f.Link.State() == TLinkState::lsPolling; },
      2000));
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{5, 7}));
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
}

TEST_F(SimCalibration, ReadingsStreamWhileTheOverwriteQuestionIsOpen) {
  TForm1& f = StartStreaming();
  TakeEmptyAndFull(f);
  const std::string old = CalibrationRecordBytes("20000", "05000", "2048", "0700");
  WriteFileBytes(RecordFile(), old);

  std::string shownWhileOpen;
  s.H.Dialogs.WhileOpen = [&](const std::string&) {
    s.Sensor.Tank.SetVolume(250);  // 18000
    s.RunFor(1500);
    shownWhileOpen = f.StatusPanel.StaticText21.Caption();
  };
  s.H.Dialogs.AnswerTo[kOverwrite] = false;
  size_t before = s.SentCount();
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(shownWhileOpen, "18000");
  s.RunFor(1000);
  EXPECT_EQ(ReadFileBytes(RecordFile()), old);
  EXPECT_TRUE(s.SentCommandsFrom(before).empty());  // the stream ran, nothing was asked
  EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_TRUE(f.CalibrationTab.Panel3.Visible());

  s.H.Dialogs.AnswerTo[kOverwrite] = true;
  before = s.SentCount();
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(RecordFile()), CalibrationRecordBytes("28000", "08000", "4096", "0850"));
  ASSERT_TRUE(s.RunUntil([&] { return WriteDone(f); }, 3000));
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{12, 11, 5, 7}));
  EXPECT_EQ(s.Sensor.State.FEmpty, 28000);
  EXPECT_EQ(s.Sensor.State.FFull, 8000);
}

}  // namespace
}  // namespace lot5::test
