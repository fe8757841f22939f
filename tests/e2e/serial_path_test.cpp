// The real serial path in real time: the window layer's serial port and clock against the
// simulator program on a pseudo-terminal. Each test waits for conditions with deadlines.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <regex>

#include "link/link.h"
#include "live_program.h"

namespace lot5::e2e {
namespace {

// Simulated tank: 125 l in the 1000 x 500 x 1000 mm box is 250 mm, a quarter of the probe:
// F = 28000 - 0.25 * (28000 - 8000) = 23000 and level code 1024 of 4096; 250 l gives 18000
// and 2048.
class SerialPath : public testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<SimProcess>(
        folder_.Path(), std::vector<std::string>{"--volume", "125", "--temperature", "-7"});
    ASSERT_TRUE(sim_->WaitForPort(5000)) << sim_->Output();
    program_ = std::make_unique<LiveProgram>(folder_.Path());
    program_->Start();
  }

  bool Streaming(const std::string& frequency) {
    return program_->Form.Link.State() == TLinkState::lsPolling &&
           program_->Shown("StaticText21") == frequency;
  }

  test::TempFolder folder_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<LiveProgram> program_;
};

TEST_F(SerialPath, StartUpReachesTheStreamAndShowsTheSimulatorsReadings) {
  ASSERT_TRUE(WaitFor([&] { return Streaming("23000"); }, 5000)) << sim_->Output();
  EXPECT_EQ(program_->Shown("StaticText22"), "1024");
  EXPECT_EQ(program_->Shown("StaticText25"), "-7");
  EXPECT_EQ(program_->Shown("StaticText14"), "00345");
  EXPECT_TRUE(program_->Dialogs.Errors.empty());

  // A change in the tank reaches the panel through the running stream.
  sim_->Command("pour 125");
  EXPECT_TRUE(WaitFor([&] { return Streaming("18000"); }, 3000));
  EXPECT_EQ(program_->Shown("StaticText22"), "2048");

  // A setting goes out between readings, through the scheduler, and comes back on the panel.
  EXPECT_EQ(program_->Shown("StaticText26"), "12");
  program_->NextItem("ComboBox5");
  ASSERT_EQ(program_->Form.ModeTab.ComboBox5.ItemIndex(), 1);
  program_->ClickWidget("VrMediaButton9");
  EXPECT_TRUE(WaitFor([&] { return program_->Shown("StaticText26") == "25"; }, 3000))
      << sim_->Output();
}

TEST_F(SerialPath, SilenceIsReportedAndRefreshRecovers) {
  ASSERT_TRUE(WaitFor([&] { return Streaming("23000"); }, 5000)) << sim_->Output();

  sim_->Command("silent on");
  QElapsedTimer t;
  t.start();
  // 3000 ms watchdog, then the parameters request and 5 repeats 300 ms apart.
  ASSERT_TRUE(WaitFor([&] { return program_->Shown("StaticText2") == kMsgNoLink; }, 12000));
  EXPECT_GE(t.elapsed(), 3000 + 5 * 300);
  EXPECT_EQ(program_->Form.Link.State(), TLinkState::lsIdle);

  sim_->Command("silent off");
  sim_->Command("pour 125");
  program_->ClickWidget("VrShadowButton3");
  EXPECT_TRUE(WaitFor([&] { return Streaming("18000"); }, 5000)) << sim_->Output();
  EXPECT_EQ(program_->Shown("StaticText2"), "");
}

TEST_F(SerialPath, ReopeningThePortFindsTheSimulatorStillServing) {
  ASSERT_TRUE(WaitFor([&] { return Streaming("23000"); }, 5000)) << sim_->Output();
  // "Set port" with the same number closes the port and opens it again.
  program_->ClickWidget("VrMediaButton1");
  ASSERT_TRUE(WaitFor([&] { return program_->Form.Link.State() != TLinkState::lsPolling; }, 2000));
  sim_->Command("pour 125");
  EXPECT_TRUE(WaitFor([&] { return Streaming("18000"); }, 5000)) << sim_->Output();
  EXPECT_TRUE(sim_->Running());
  EXPECT_TRUE(program_->Dialogs.Errors.empty());
}

TEST_F(SerialPath, VanishedTerminalIsReportedWithoutCrashOrHang) {
  ASSERT_TRUE(WaitFor([&] { return Streaming("23000"); }, 5000)) << sim_->Output();
  sim_->Kill();
  ASSERT_TRUE(WaitFor([&] { return program_->Shown("StaticText2") == kMsgNoLink; }, 12000));
  EXPECT_EQ(program_->Form.Link.State(), TLinkState::lsIdle);
  EXPECT_FALSE(program_->Form.Terminated());
  // The failing port was reported once and closed.
  EXPECT_EQ(program_->Dialogs.Errors.size(), 1u);
  EXPECT_FALSE(program_->Port.IsOpen());
  // Still answering the operator: a refresh on the dead line ends in the same report.
  program_->ClickWidget("VrShadowButton3");
  EXPECT_EQ(program_->Shown("StaticText2"), "");
  EXPECT_TRUE(WaitFor([&] { return program_->Shown("StaticText2") == kMsgNoLink; }, 3000));
  EXPECT_FALSE(program_->Form.Terminated());
}

// The demo's set-up: the simulator takes the port, the sensor number and the access code from
// the settings file the program reads, so the two meet without being told: a code written in
// hexadecimal as the program reads it, and one the program does not use (outside 0..255), which
// leaves both on the built-in 165.
TEST(DemoSetUp, SimulatorFollowsTheProgramsSettingsFile) {
  for (const auto& [code, used] : {std::pair<const char*, int>{"300", 165}, {"$1F", 31}}) {
    SCOPED_TRACE(code);
    test::TempFolder folder;
    // [Установки COM порта] / "№ COM порта "=4 / [Датчик] / "№ датчика "=12 / "Код доступа"=code,
    // in Windows-1251.
    const std::string ini =
        "\x5b\xd3\xf1\xf2\xe0\xed\xee\xe2\xea\xe8\x20\x43\x4f\x4d\x20\xef\xee\xf0\xf2\xe0\x5d"
        "\r\n\xb9\x20\x43\x4f\x4d\x20\xef\xee\xf0\xf2\xe0\x20=4\r\n"
        "\x5b\xc4\xe0\xf2\xf7\xe8\xea\x5d\r\n\xb9\x20\xe4\xe0\xf2\xf7\xe8\xea\xe0\x20=12\r\n"
        "\xca\xee\xe4\x20\xe4\xee\xf1\xf2\xf3\xef\xe0=" +
        std::string(code) + "\r\n";
    test::WriteFileBytes(folder.Path() / std::filesystem::path(u8"Установки.ini"), ini);
    SimProcess sim(folder.Path(), {"--program-folder", folder.Path().string()}, "COM4", false);
    ASSERT_TRUE(sim.WaitForPort(5000)) << sim.Output();

    LiveProgram program(folder.Path());
    program.Start();
    ASSERT_TRUE(WaitFor([&] { return program.Form.Link.State() == TLinkState::lsPolling; }, 5000))
        << sim.Output();
    EXPECT_EQ(program.Shown("StaticText3"), " COM4");
    EXPECT_EQ(program.Shown("StaticText16"), " № ДУ по RS485 = 12");
    EXPECT_EQ(program.Form.Link.AccessCode(), used);
    sim.Command("state");
    const std::regex shown("access code " + std::to_string(used) + "\\b");
    EXPECT_TRUE(WaitFor([&] { return std::regex_search(sim.Output(), shown); }, 3000))
        << sim.Output();
  }
}

}  // namespace
}  // namespace lot5::e2e
