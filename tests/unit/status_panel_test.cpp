// Decoding the parameters answer and readings onto the panel and the gauges.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

class PanelTest : public ::testing::Test {
 protected:
  Harness h;
  // Null until SetUp stores the form that Start() returns, so nothing may use it from a
  // constructor.
  TForm1* f = nullptr;
  void SetUp() override {
    f = &h.Start();
    h.Clock.RunFor(20);
  }
  // Stands in for the serial port: the frame goes straight to the form's receive handler, so its
  // effect can be checked as soon as the call returns.
  void Feed(const std::vector<uint8_t>& frame) {
    f->ApdComPort1TriggerAvail(frame.data(), frame.size());
  }
  // Command 5 carries the parameters; Reading below uses command 7 for temperature, level and
  // frequency.
  void Params(const SensorParams& p) { Feed(Harness::Answer(1, 5, p.Payload())); }
  void Reading(uint16_t level, uint16_t freq, int8_t t = 20) {
    Feed(Harness::Answer(1, 7, ReadingPayload(t, level, freq)));
  }
  // The pair taken on the calibration tab and its record saved under this number; the sensor
  // acknowledges the write of F1 and then of F2, and the program asks for the parameters,
  // whose answer is the test's to give.
  void WritePair(int32_t f1, int32_t f2, const std::string& number) {
    TCalibrationTab& tab = f->CalibrationTab;
    tab.BitBtn4.Click();
    GiveReading(h, f1);
    tab.BitBtn2.Click();
    GiveReading(h, f2);
    tab.BitBtn3.Click();
    tab.BitBtn12.Click();
    tab.RxSpinEdit4.TypeText("850");
    tab.Edit6.SetText(number);
    tab.BitBtn13.Click();
    // The write of F2 is awaited only after F1 has been answered. Each pass waits up to 1000 ms of
    // virtual time until the last frame sent has the command in its third byte, then answers it
    // with a single 0 byte.
    for (const uint8_t command : {cmd::WriteEmptyFrequency, cmd::WriteFullFrequency}) {
      // ASSERT macros need a function that returns void; a failure here ends WritePair, and the
      // calling test goes on.
      ASSERT_TRUE(
          h.Clock.RunUntilCondition([&] { return h.Port.Sent.back().Bytes[2] == command; }, 1000));
      Feed(Harness::Answer(1, command, {0}));
    }
    // The request for the parameters must be out before the caller feeds the answer that settles
    // the write check.
    ASSERT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, cmd::ReadParameters));
  }
};

TEST_F(PanelTest, IdentityLimitsTemperatureAndFrequencies) {
  SensorParams p;
  p.Id1 = 5;
  p.Id2 = 12;
  p.Id3 = 345;
  p.FMin = 1234;
  p.FMax = 32100;
  // 0xF6 is 246 as an unsigned byte and 246 - 256 = -10 as a signed one, so the caption shows
  // whether the sign survives.
  p.Temperature = static_cast<int8_t>(0xF6);
  p.FEmpty = 21000;
  p.FFull = 4321;
  Params(p);
  // The identity numbers are padded with zeros to two, two and five digits, while the frequencies
  // further down are shown unpadded.
  EXPECT_EQ(f->StatusPanel.StaticText12.Caption(), "05");
  EXPECT_EQ(f->StatusPanel.StaticText13.Caption(), "12");
  EXPECT_EQ(f->StatusPanel.StaticText14.Caption(), "00345");
  EXPECT_EQ(f->StatusPanel.StaticText19.Caption(), "1234");
  EXPECT_EQ(f->StatusPanel.StaticText20.Caption(), "32100");
  EXPECT_EQ(f->StatusPanel.StaticText25.Caption(), "-10");
  EXPECT_EQ(f->StatusPanel.StaticText28.Caption(), "21000");
  EXPECT_EQ(f->StatusPanel.StaticText27.Caption(), "4321");
  EXPECT_EQ(f->Sensor.Values().FMin, 1234);
  EXPECT_EQ(f->Sensor.Values().FMax, 32100);
}

TEST_F(PanelTest, ModeFlags) {
  struct Case {
    uint8_t flags;
    const char *uout, *averaging, *range, *label13, *label14;
  };
  // Bit 0 set gives OFF, bit 1 set gives averaging 25 instead of 12, and bits 2 and 3 hold the
  // range number. 0x0B is 1011 in binary: both low bits set and range number 2, hence OFF, 25 and
  // 4096. Keep the order of the cases, because the second one expects the labels left by the
  // first.
  const Case cases[] = {
      {0x0B, "OFF", "25", "4096", "2000", "4000"},
      {0x0C, "ON", "12", "ERROR", "2000", "4000"},  // labels kept from the answer before
      {0x04, "ON", "12", "2048", "1000", "2000"},
      {0x01, "OFF", "12", "1024", "500", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    SensorParams p;
    p.ModeFlags = c.flags;
    Params(p);
    EXPECT_EQ(f->StatusPanel.StaticText17.Caption(), c.uout);
    EXPECT_EQ(f->StatusPanel.StaticText26.Caption(), c.averaging);
    EXPECT_EQ(f->StatusPanel.StaticText18.Caption(), c.range);
    EXPECT_EQ(f->CalibrationTab.Label13.Caption(), c.label13);
    EXPECT_EQ(f->CalibrationTab.Label14.Caption(), c.label14);
  }
}

TEST_F(PanelTest, OutputFormSwitchOnlyWhenTheBitChanges) {
  // The selected item and both panels start opposite to what Litre output sets, so an answer that
  // leaves one of them alone fails the checks below.
  f->CalibrationTab.ComboBox3.SetItemIndex(1);
  f->CalibrationTab.Panel2.SetVisible(true);
  f->CalibrationTab.Panel4.SetVisible(false);
  SensorParams p;
  // Bit 0 is the output form and the bits above it are the version: 0x2B is 43, so the form bit is
  // 1 and 43 / 2 gives 21, shown as 2.1. 0x2A keeps the version and clears the form bit.
  p.FormAndVersion = 0x2B;  // Litre, version 21
  Params(p);
  EXPECT_EQ(f->Sensor.Values().Version, 21);
  EXPECT_EQ(f->StatusPanel.StaticText15.Caption(), "Litre");
  EXPECT_EQ(f->CalibrationTab.ComboBox3.ItemIndex(), 0);
  EXPECT_FALSE(f->CalibrationTab.ComboBox3.Enabled());
  EXPECT_TRUE(f->CalibrationTab.Panel4.Visible());
  EXPECT_FALSE(f->CalibrationTab.Panel2.Visible());
  EXPECT_EQ(f->StatusLine.StaticText30.Caption(), " Версия ДУ = 2.1");
  // Same bit again: none of these controls is touched.
  f->CalibrationTab.ComboBox3.SetEnabled(true);
  // A caption the program would not write itself; it survives only if the second answer skips the
  // update.
  f->StatusPanel.StaticText15.SetCaption("x");
  Params(p);
  EXPECT_TRUE(f->CalibrationTab.ComboBox3.Enabled());
  EXPECT_EQ(f->StatusPanel.StaticText15.Caption(), "x");
  // Back to Code.
  p.FormAndVersion = 0x2A;
  Params(p);
  EXPECT_EQ(f->StatusPanel.StaticText15.Caption(), "Code");
  EXPECT_TRUE(f->CalibrationTab.ComboBox3.Enabled());
}

TEST_F(PanelTest, ReadingLimitAndActivityBar) {
  // 16383 is the highest level that is still accepted.
  Reading(16383, 20000, -5);
  EXPECT_EQ(f->StatusPanel.StaticText22.Caption(), "16383");
  EXPECT_EQ(f->TankTab.StaticText6.Caption(), "16383");
  EXPECT_EQ(f->StatusPanel.StaticText21.Caption(), "20000");
  EXPECT_EQ(f->TankTab.StaticText1.Caption(), "20000");
  EXPECT_EQ(f->StatusPanel.StaticText25.Caption(), "-5");
  EXPECT_EQ(f->StatusPanel.VrGauge1.Position(), 5);
  // One above the limit rejects the reading as a whole: frequency 10000 and temperature 30 are
  // dropped with the level, and the activity bar does not advance.
  Reading(16384, 10000, 30);
  EXPECT_EQ(f->StatusPanel.StaticText22.Caption(), "16383");
  EXPECT_EQ(f->StatusPanel.StaticText21.Caption(), "20000");
  EXPECT_EQ(f->StatusPanel.StaticText25.Caption(), "-5");
  EXPECT_EQ(f->StatusPanel.VrGauge1.Position(), 5);
  // An accepted reading moves the bar by 5, so 19 more after the first give 5 + 19 x 5 = 100. The
  // one after that wraps to 0.
  for (int i = 0; i < 19; ++i) Reading(1, 20000);
  EXPECT_EQ(f->StatusPanel.VrGauge1.Position(), 100);
  Reading(1, 20000);
  EXPECT_EQ(f->StatusPanel.VrGauge1.Position(), 0);
}

TEST_F(PanelTest, FrequencyScalePositions) {
  // The scale runs backwards, from 100 at 1000 to 0 at 35000, which makes 340 per step: 10000
  // gives 25000 / 340 = 73.5, rounded to 74. Frequencies outside the scale stop at its ends.
  const std::pair<uint16_t, int> cases[] = {{1000, 100}, {10000, 74}, {18000, 50}, {30000, 15},
                                            {35000, 0},  {40000, 0},  {0, 100}};
  for (auto [freq, pos] : cases) {
    SCOPED_TRACE(freq);
    // 55 is not among the expected positions, so a gauge that was not moved fails the check.
    f->CalibrationTab.VrGauge2.SetPosition(55);
    Reading(100, freq);
    EXPECT_EQ(f->CalibrationTab.VrGauge2.Position(), pos);
  }
  Reading(100, 40000);
  // The cap of 35000 applies to the gauge's value alone; the reading and its caption keep 40000.
  EXPECT_EQ(f->Sensor.Values().GaugeFrequency, 35000);
  EXPECT_EQ(f->Sensor.Values().Frequency, 40000);
  EXPECT_EQ(f->StatusPanel.StaticText21.Caption(), "40000");
}

TEST_F(PanelTest, CodeScalePositions) {
  struct Case {
    uint8_t flags;
    uint16_t level;
    int pos;
  };
  // Positions are cut down, not rounded: 1022 x 100 / 1023 is 99.9 and gives 99. Range number 1
  // (0x04) reaches 100 at 2046, twice 1023, and a level beyond the range stays at 100.
  const Case cases[] = {{0x00, 1022, 99},  {0x00, 1023, 100}, {0x04, 2045, 99},
                        {0x04, 2046, 100}, {0x08, 2048, 50},  {0x00, 5000, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SensorParams p;
    p.ModeFlags = c.flags;
    Params(p);  // Code output
    f->CalibrationTab.ComboBox3.Choose(1);
    Reading(c.level, 40000);
    EXPECT_EQ(f->CalibrationTab.VrGauge2.Position(), c.pos);
    EXPECT_EQ(f->Sensor.Values().GaugeFrequency, 40000);  // not lowered on the code scale
  }
  // Code range 3 freezes the code-scale gauge.
  SensorParams p;
  // Range number 3 gives no maximum to scale by, so the gauge keeps its 42. The code scale chosen
  // in the loop is still on, as an unchanged output form leaves the combo box alone.
  p.ModeFlags = 0x0C;
  Params(p);
  f->CalibrationTab.VrGauge2.SetPosition(42);
  Reading(10, 40000);
  EXPECT_EQ(f->CalibrationTab.VrGauge2.Position(), 42);
}

TEST_F(PanelTest, WriteVerifyComparesTheSensorsFrequenciesOnce) {
  SensorParams p;
  p.FEmpty = 20000;
  // One away from the 5000 written below, so the smallest difference is enough to report a failed
  // write.
  p.FFull = 5001;
  Params(p);  // the limits the pair is taken within
  TakeCalibrationPair(h, 20000, 5000);
  // The sensor's F2 differs from the pair here too, but taking a pair does not arm the check;
  // writing it does.
  Params(p);  // no check pending
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
  WritePair(20000, 5000, "X1");
  Params(p);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Запись калибровки ошибка");
  // The comparison has used up the pending check, so the second round needs a write of its own.
  EXPECT_FALSE(f->Calibration.VerifyPending());
  f->StatusLine.Clear();
  WritePair(20000, 5000, "X2");
  p.FFull = 5000;
  Params(p);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
}

TEST(StaleValues, ValuesOfALostLinkAreGreyedUntilTheFirstFreshAnswer) {
  Harness h;
  ScriptedSensor sensor{h};
  TForm1& f = h.StartStreaming();
  h.Clock.RunFor(300);
  TStatusPanel& p = f.StatusPanel;
  TControl* const fields[] = {&p.StaticText12, &p.StaticText13, &p.StaticText14, &p.StaticText15,
                              &p.StaticText18, &p.StaticText26, &p.StaticText19, &p.StaticText20,
                              &p.StaticText27, &p.StaticText28, &p.StaticText17, &p.StaticText21,
                              &p.StaticText25, &p.StaticText22};
  // Filled in the order of fields, so that shown[i] is the caption of fields[i] before the link is
  // lost.
  std::vector<std::string> shown;
  for (TControl* c : fields) {
    EXPECT_EQ(c->Font().Color, clBlack) << c->Name();
    shown.push_back(c->Caption());
  }
  EXPECT_EQ(p.StaticText21.Caption(), "15000");

  sensor.Silent = true;
  ASSERT_TRUE(h.Clock.RunUntilCondition(
      [&] { return f.StatusLine.StaticText2.Caption() == "Ошибка! Нет связи с ДУ"; }, 10000));
  for (size_t i = 0; i < std::size(fields); ++i) {
    SCOPED_TRACE(fields[i]->Name());
    EXPECT_EQ(fields[i]->Font().Color, clGray);
    // Losing the link changes the colour only; the last values stay readable.
    EXPECT_EQ(fields[i]->Caption(), shown[i]);
  }
  // The labels beside them keep their colour.
  EXPECT_EQ(p.Label23.Font().Color, clBlack);

  // "Обновить": grey until the sensor's first answer, black from it on.
  sensor.Silent = false;
  sensor.Frequency = 14000;
  p.VrShadowButton3.Click();
  EXPECT_EQ(p.StaticText21.Font().Color, clGray);
  // The parameters answer comes before the stream is up again.
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return p.StaticText21.Font().Color == clBlack; },
                                        1000));
  // Proves that the fields turned black on the answer itself, before polling had resumed.
  EXPECT_NE(f.Link.State(), TLinkState::lsPolling);
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 2000));
  // Leaves time for fresh readings, so that 14000 replaces the 15000 kept from before the break.
  h.Clock.RunFor(300);
  for (TControl* c : fields) EXPECT_EQ(c->Font().Color, clBlack) << c->Name();
  EXPECT_EQ(p.StaticText21.Caption(), "14000");
}

}  // namespace
}  // namespace lot5::test
