// Start-up: folders, settings file, port check, opening the port and the first request.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// Windows-1251 bytes of the texts, as iconv -f UTF-8 -t CP1251 gives them.
const std::string kSectionPortCp = "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE8 COM \xEF\xEE\xF0\xF2\xE0";
// The blank before the closing quote belongs to the key. A key written without it is accepted too,
// as a case below shows.
const std::string kKeyPortCp = "\xB9 COM \xEF\xEE\xF0\xF2\xE0 ";
const std::string kSectionSensorCp = "\xC4\xE0\xF2\xF7\xE8\xEA";
const std::string kKeySensorCp = "\xB9 \xE4\xE0\xF2\xF7\xE8\xEA\xE0 ";

// The whole file as the program writes it, with CR LF line ends and an empty line between the
// sections. It is compared byte for byte, so blanks count.
std::string SettingsText(const std::string& port, const std::string& sensor) {
  return "[" + kSectionPortCp + "]\r\n" + kKeyPortCp + "=" + port + "\r\n\r\n[" + kSectionSensorCp +
         "]\r\n" + kKeySensorCp + "=" + sensor + "\r\n";
}

// The sensor answers at number 9 alone: the start-up request goes unanswered, the operator
// types 9 and asks again, and the number that answered is saved as the sensor number.
void FoundAtNumber9(Harness& h) {
  TForm1& f = h.Form();
  // The waits go by the texts on the status line. A failed ASSERT leaves this helper but not the
  // test that called it, so the test's own checks still run.
  ASSERT_TRUE(h.Clock.RunUntilCondition(
      [&] { return f.StatusLine.StaticText2.Caption() == kMsgNotFound; }, 1000));
  f.SettingsTab.RxSpinEdit2.TypeText("9");
  f.SettingsTab.VrShadowButton2.Click();
  ASSERT_TRUE(h.Clock.RunUntilCondition(
      [&] { return f.StatusLine.StaticText16.Caption() == " № ДУ по RS485 = 9"; }, 1000));
}

TEST(Startup, FirstStartCreatesFoldersAndSettingsAndSendsCommand5After110ms) {
  Harness h;
  TForm1& f = h.Start();
  for (const char* folder : {"ТАБЛИЦЫ", "ПРОТОКОЛ", "КАЛИБРОВКА"}) {
    EXPECT_TRUE(fs::is_directory(h.ProgramFolder() / fs::path(folder))) << folder;
  }
  EXPECT_EQ(ReadFileBytes(h.SettingsFile()), SettingsText("1", "1"));
  EXPECT_EQ(h.Port.OpenedCom, 1);
  EXPECT_EQ(h.Port.LastSettings.Baud, 19200);
  EXPECT_TRUE(h.Port.LastSettings.Dtr);
  EXPECT_FALSE(h.Port.LastSettings.Rts);
  EXPECT_EQ(h.Port.flushInputCount, 1);
  EXPECT_EQ(h.Port.flushOutputCount, 1);
  // Exactly one request is out when Start returns. Its second byte is the sensor's address and its
  // third the command.
  ASSERT_EQ(h.Port.Sent.size(), 1u);
  const std::vector<uint8_t> cmd5{0x31, 0x01, 0x05, 0x8E};  // CRC-8/MAXIM of 31 01 05
  EXPECT_EQ(h.Port.Sent[0].Bytes, cmd5);
  EXPECT_EQ(h.Port.Sent[0].Time - h.Port.OpenedAt, 110);
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
  // The wait for an answer is counted from the sending, so it ends 110 + 300 = 410 ms after the
  // port was opened.
  EXPECT_EQ(h.Clock.TimerDue(TimerId::ResponseTimeout), h.Port.Sent[0].Time + 300);
  // Port present: the sensor tabs are open before the sensor answers.
  EXPECT_TRUE(f.ModeTab.TabSheet2.Enabled());
  EXPECT_FALSE(f.StatusPanel.VrUserLed1.Active());
  EXPECT_EQ(f.StatusLine.StaticText3.Caption(), " COM1");
  EXPECT_EQ(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = 1");
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.SettingsTab.TabSheet1);
  EXPECT_EQ(f.Form1.Left(), 60);
  EXPECT_EQ(f.Form1.Top(), 60);
  EXPECT_EQ(f.ReplacementPanel.Panel5.Left(), 48);
  EXPECT_EQ(f.ReplacementPanel.Panel5.Top(), 256);
  EXPECT_EQ(f.TankTab.StringGrid1.Cell(0, 0), "  N ");
  EXPECT_EQ(f.TankTab.StringGrid1.Cell(1, 0), "Объем");
  EXPECT_EQ(f.TankTab.StringGrid1.Cell(2, 0), "Code N");
  EXPECT_EQ(f.TankTab.StringGrid1.Cell(3, 0), "F");
  EXPECT_FALSE(f.CalibrationTab.Panel3.Visible());
  EXPECT_FALSE(f.CalibrationTab.Panel2.Visible());
  EXPECT_TRUE(f.CalibrationTab.Panel4.Visible());
}

TEST(Startup, MissingPortSendsNothingAndDisablesSensorTabs) {
  Harness h;
  // COM1 is wanted. The entry com1 differs from it in case and must not be taken for it.
  h.PortList.List = std::vector<PortEntry>{{"COM2", "/dev/ttyS1"}, {"com1", "/dev/x"}};
  TForm1& f = h.Start();
  EXPECT_TRUE(f.App.PortMissing);
  EXPECT_EQ(h.Port.openCount, 0);
  EXPECT_TRUE(h.Port.Sent.empty());
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Запрашиваемый номер COM порта отсутствует");
  EXPECT_EQ(f.StatusLine.StaticText2.Color(), clYellow);
  for (TControl* t : {&f.ModeTab.TabSheet2, &f.CalibrationTab.TabSheet3, &f.TankTab.TabSheet4})
    EXPECT_FALSE(t->Enabled());
  for (TControl* b : {&f.SettingsTab.VrShadowButton1, &f.SettingsTab.VrShadowButton2,
                      &f.StatusPanel.VrShadowButton3}) {
    EXPECT_FALSE(b->Enabled());
  }
  EXPECT_TRUE(f.StatusPanel.VrUserLed1.Active());
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.SettingsTab.TabSheet1);
  // Time runs on well past the 110 and 300 ms of a normal start, to show that no timer sends a
  // request later.
  h.Clock.RunFor(5000);
  EXPECT_TRUE(h.Port.Sent.empty());
}

TEST(Startup, UnreadablePortListCountsAsMissingWithoutMessage) {
  Harness h;
  // An unset list means that it could not be read, unlike a list that lacks the port. Nothing is
  // sent in either case, but here the status line stays empty.
  h.PortList.List = std::nullopt;
  TForm1& f = h.Start();
  EXPECT_TRUE(f.App.PortMissing);
  EXPECT_TRUE(h.Port.Sent.empty());
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
}

// One sensor number is expected in three forms: in full on the status line, clipped to 0..255 in
// the editor, and as its low byte in the request. 300 gives "300", 255 and 44.
struct SettingsCase {
  const char* name;
  std::string file;
  int port;
  int sensor;
  std::string sensorText;
  int64_t sensorSpin;
  uint8_t address;
};

TEST(Startup, SettingsFileCasesAndFileLeftUnchanged) {
  // Hex is read with 0x and 0X. Text, missing keys and numbers beyond 32 bits give 1; the low 32
  // bits of 4294967296 would have given 0. The binary case states its length of 7, because its
  // first byte is zero and would end a plain C string.
  const SettingsCase cases[] = {
      {"plain", SettingsText("12", "7"), 12, 7, "7", 7, 7},
      {"hex", SettingsText("0x0A", "0X10"), 10, 16, "16", 16, 16},
      {"no blank before =", "[" + kSectionPortCp + "]\r\n\xB9 COM \xEF\xEE\xF0\xF2\xE0=3\r\n", 3, 1,
       "1", 1, 1},
      {"text", SettingsText("abc", "x1"), 1, 1, "1", 1, 1},
      {"missing keys", "[other]\r\nkey=5\r\n", 1, 1, "1", 1, 1},
      {"empty", "", 1, 1, "1", 1, 1},
      {"binary", std::string("\x00\xFF\x3D\x5B\x5D\x0A\x01", 7), 1, 1, "1", 1, 1},
      {"huge", SettingsText("99999999999", "4294967296"), 1, 1, "1", 1, 1},
      {"above 255", SettingsText("1", "300"), 1, 300, "300", 255, 300 & 0xFF},
      {"negative", SettingsText("-3", "-1"), -3, -1, "-1", 0, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteFileBytes(folder.Path() / fs::path("Установки.ini"), c.file);
    Harness h(folder.Path());
    // The list offers whichever port the case expects, even COM-3, so that the port check passes
    // and a request goes out.
    h.PortList.List = std::vector<PortEntry>{{"COM" + std::to_string(c.port), "/dev/null"}};
    TForm1& f = h.Start();
    EXPECT_EQ(f.App.Settings.ComPortNumber, c.port);
    EXPECT_EQ(f.App.Settings.SensorNumber, c.sensor);
    EXPECT_EQ(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = " + c.sensorText);
    EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Value(), c.sensorSpin);
    EXPECT_EQ(f.StatusLine.StaticText3.Caption(), " COM" + std::to_string(c.port));
    // Unusable values are replaced in memory and stay in the file as written.
    EXPECT_EQ(ReadFileBytes(folder.Path() / fs::path("Установки.ini")), c.file);
    ASSERT_EQ(h.Port.Sent.size(), 1u);
    EXPECT_EQ(h.Port.Sent[0].Bytes[1], c.address);
  }
}

TEST(Startup, UnwritableProgramFolderShowsSettingsMessageAndGoesOn) {
  // A regular file where the program folder should be: nothing can be created in it, even
  // for root, who ignores permission bits.
  TempFolder folder;
  WriteFileBytes(folder.Path() / "blocked", "not a folder");
  Harness h(folder.Path() / "blocked");
  TForm1& f = h.Start();
  // One message in all: the three folders cannot be created either, and that adds none.
  ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
  EXPECT_EQ(h.Dialogs.MessageBoxes[0], "Файл Установки.INI не удается открыть");
  EXPECT_EQ(f.App.Settings.ComPortNumber, 1);
  EXPECT_EQ(h.Port.Sent.size(), 1u);
}

TEST(Startup, PortThatCannotBeOpenedIsReportedAndNothingIsSent) {
  Harness h;
  h.Port.OpenError = "Порт занят другой программой";
  TForm1& f = h.Start();
  ASSERT_EQ(h.Dialogs.Errors.size(), 1u);
  EXPECT_EQ(h.Dialogs.Errors[0], "Порт занят другой программой");
  EXPECT_TRUE(h.Port.Sent.empty());
  EXPECT_EQ(f.Link.State(), TLinkState::lsIdle);
}

// A file where ПРОТОКОЛ/ belongs: reported at the start, and the dialogs that would save there
// say so and open in the folder above instead of wherever the program was started from.
TEST(Startup, AFileInPlaceOfTheProtocolFolderIsReportedAndSaveDialogsOpenAboveIt) {
  TempFolder folder;
  WriteFileBytes(folder.Path() / fs::path("ПРОТОКОЛ"), "not a folder");
  Harness h(folder.Path());
  TForm1& f = h.Start();
  const std::string above = folder.Path().string() + "/";
  const std::string protocols = above + "ПРОТОКОЛ/";
  ASSERT_EQ(f.App.Folders.ProtocolFolder, protocols);
  EXPECT_EQ(h.Dialogs.MessageBoxes,
            std::vector<std::string>{"Не удается создать папку " + protocols});
  const std::string told =
      "Папка " + protocols + " недоступна (на ее месте файл или она удалена). Окно сохранения "
      "открыто в папке " + above;
  h.Dialogs.MessageBoxes.clear();
  f.ExchangeLog.SaveClick();
  f.Protocol.ChooseExportFile(TExportFile::Pdf);
  // The tables' folder is there: its dialog opens in it, silently.
  f.Protocol.ChooseExportFile(TExportFile::Csv);
  EXPECT_EQ(h.Dialogs.MessageBoxes, (std::vector<std::string>{told, told}));
  ASSERT_EQ(h.Dialogs.SaveDialogs.size(), 3u);
  EXPECT_EQ(h.Dialogs.SaveDialogs[0].Folder, above);
  EXPECT_EQ(h.Dialogs.SaveDialogs[1].Folder, above);
  EXPECT_EQ(h.Dialogs.SaveDialogs[2].Folder, f.App.Folders.TablesFolder);
}

TEST(Startup, AccessCodeKeyIsKeptAsWrittenAndUsedWhenItIsACode) {
  const std::string key = "\xCA\xEE\xE4 \xE4\xEE\xF1\xF2\xF3\xEF\xE0";  // Код доступа
  struct Case {
    std::string Text;
    uint8_t Sent;
  };
  // 60 is 0x3C in decimal. 300 and -1 do not fit a byte; their low eight bits would be 44 and 255,
  // but the default is expected.
  const Case cases[] = {
      {"0x3C", 0x3C},
      {"60", 60},
      {"300", kDefaultAccessCode},
      {"-1", kDefaultAccessCode},
      {"\xEA\xEE\xE4", kDefaultAccessCode},  // a word, in Windows-1251
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TempFolder folder;
    WriteFileBytes(folder.Path() / fs::path("Установки.ini"),
                   SettingsText("1", "1") + key + "=" + c.Text + "\r\n");
    Harness h(folder.Path());
    // The sensor answers at 9 while the file says 1, which forces a save. Without one, an
    // unchanged key would prove nothing.
    ScriptedSensor sensor(h, 9);
    TForm1& f = h.Start();
    EXPECT_EQ(f.Link.AccessCode(), c.Sent);
    FoundAtNumber9(h);
    // The code's text survives the save as typed: 0x3C does not become 60, and an unusable text is
    // not replaced by the default.
    EXPECT_EQ(ReadFileBytes(folder.Path() / fs::path("Установки.ini")),
              SettingsText("1", "9") + key + "=" + c.Text + "\r\n");
  }
}

TEST(Startup, ProgramFolderNamedInWindows1251BytesHoldsTheFiles) {
  TempFolder root;
  // "Программа" in Windows-1251: not valid UTF-8.
  const fs::path folder = root.Path() / "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";
  fs::create_directory(folder);
  Harness h(folder);
  h.Start();
  for (const char* name : {"ТАБЛИЦЫ", "ПРОТОКОЛ", "КАЛИБРОВКА"}) {
    EXPECT_TRUE(fs::is_directory(folder / fs::path(name))) << name;
  }
  EXPECT_EQ(ReadFileBytes(folder / fs::path("Установки.ini")), SettingsText("1", "1"));
  // A single entry in the parent shows that no second folder appeared under a converted name.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 1);
  EXPECT_EQ(h.Port.Sent.size(), 1u);
}

TEST(Startup, ProgramFolderThatCannotBeFoundIsReportedAndTheProgramStops) {
  // Run in an empty current folder, where a relative path would put the files.
  TempFolder current;
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process and is put back at the end. The loop uses
  // EXPECT, since the early return of an ASSERT would leave later tests in this folder.
  fs::current_path(current.Path());
  for (const char* file : {"", "lot5", "/"}) {
    SCOPED_TRACE(file);
    Harness h;
    h.SetProgramFile(file);
    h.Start();
    EXPECT_EQ(h.Dialogs.MessageBoxes,
              std::vector<std::string>{"Не удается определить папку программы"});
    EXPECT_EQ(h.Process.ExitCode, 1);
    EXPECT_EQ(h.Port.openCount, 0);
    EXPECT_TRUE(fs::is_empty(current.Path()));
  }
  fs::current_path(before);
}

TEST(Startup, SettingsFileThatCannotBeReadIsReportedGivesDefaultsAndIsNeverWritten) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Make;
    std::function<bool(const fs::path&)> Kept;
  };
  const auto isFifo = [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); };
  const auto isZeroLink = [](const fs::path& p) {
    return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero";
  };
  const std::string big = SettingsText("7", "7") + std::string(100 * 1024, ';') + "\r\n";
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, isFifo},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       isZeroLink},
      {"100 KiB", [&](const fs::path& p) { WriteFileBytes(p, big); },
       [&](const fs::path& p) { return ReadFileBytes(p) == big; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const fs::path settings = folder.Path() / fs::path("Установки.ini");
    c.Make(settings);
    Harness h(folder.Path());
    ScriptedSensor sensor(h);
    TForm1& f = h.Start();
    EXPECT_EQ(f.App.Settings.ComPortNumber, 1);
    EXPECT_EQ(f.App.Settings.SensorNumber, 1);
    EXPECT_EQ(h.Dialogs.MessageBoxes, std::vector<std::string>{kMsgSettingsUnread});
    ASSERT_FALSE(h.Port.Sent.empty());
    EXPECT_EQ(h.Port.Sent[0].Bytes, Harness::Request(1, 5));
    // The first contact saves the settings; a file that was not read keeps what it holds.
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
    EXPECT_TRUE(f.Link.Established());
    EXPECT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    EXPECT_TRUE(c.Kept(settings));
  }
}

TEST(Startup, ReadOnlySettingsFileIsNotReplacedAndTheSaveIsReported) {
  TempFolder folder;
  const fs::path settings = folder.Path() / fs::path("Установки.ini");
  WriteFileBytes(settings, SettingsText("1", "4"));
  // Renaming a new file over this one needs write permission on the folder and not on the file, so
  // the read-only bits have to be respected by the program itself.
  fs::permissions(settings, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Harness h(folder.Path());
  ScriptedSensor sensor(h, 9);
  TForm1& f = h.Start();
  EXPECT_EQ(f.App.Settings.SensorNumber, 4);
  FoundAtNumber9(h);
  EXPECT_EQ(h.Dialogs.MessageBoxes,
            std::vector<std::string>{"Файл Установки.INI не удается открыть"});
  EXPECT_EQ(ReadFileBytes(settings), SettingsText("1", "4"));
  EXPECT_EQ(fs::status(settings).permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A child process that runs until killed: this program, or another one.
pid_t StartChild(bool otherProgram) {
  // The child shares this test's executable. With otherProgram it turns into sleep, and if execl
  // fails it falls into the pause loop.
  const pid_t pid = fork();
  if (pid == 0) {
    if (otherProgram) execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    for (;;) pause();
  }
  if (otherProgram) {
    // The child is this program until its exec has happened; wait for that, with a deadline.
    std::error_code ec;
    // The exe link in /proc names the program a process runs, so while both links are equal the
    // exec has not happened. With ec a failed read gives an empty path instead of an exception,
    // which also ends the loop.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::read_symlink(exe, ec) == self && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }
  return pid;
}

void StopChild(pid_t pid) {
  kill(pid, SIGKILL);
  // Until it is waited for, the killed child keeps its process number and would still look
  // present.
  waitpid(pid, nullptr, 0);
}

TEST(Startup, StaleTemporariesOfThisProgramAreRemovedAndNothingElse) {
  TempFolder folder;
  const fs::path p = folder.Path();
  for (const char* sub : {"ТАБЛИЦЫ", "ТАБЛИЦЫ/АРХИВ", "ПРОТОКОЛ", "КАЛИБРОВКА"})
    fs::create_directory(p / fs::path(sub));
  const pid_t gone = StartChild(false);
  StopChild(gone);
  const pid_t other = StartChild(true);
  const pid_t running = StartChild(false);
  const std::string g = std::to_string(gone), o = std::to_string(other),
                    r = std::to_string(running), self = std::to_string(getpid());

  const std::vector<fs::path> stale = {
      p / fs::path(".Установки.ini.tmp" + g + "_0"),
      p / fs::path(".Установки.ini.tmp" + self + "_12"),
      p / fs::path("ТАБЛИЦЫ/.T_А123ВС.tar.tmp" + g + "_3"),
      p / fs::path("ТАБЛИЦЫ/АРХИВ/.T_А123ВС_2026-12-15_09-00-00.tar.tmp" + g + "_0"),
      p / fs::path("КАЛИБРОВКА/.K_1.klb.tmp" + o + "_0"),
      p / fs::path("ПРОТОКОЛ/.P_1.txt.tmp" + g + "_1"),
  };
  const std::vector<fs::path> kept = {
      p / fs::path("ПРОТОКОЛ/.P_2.txt.tmp" + r + "_0"),  // another copy may be saving now
      p / fs::path(".Установки.ini.tmp"),
      p / fs::path("Установки.ini.tmp" + g + "_0"),
      p / fs::path(".x.tmp" + g + "_a"),
      p / fs::path(".x.tmp_0"),
      p / fs::path("ТАБЛИЦЫ/T_А123ВС.tar"),
      p / fs::path("ТАБЛИЦЫ/АРХИВ/T_А123ВС_2026-12-15_09-00-00.tar"),
  };
  for (const auto& f : stale) WriteFileBytes(f, "x");
  for (const auto& f : kept) WriteFileBytes(f, "x");
  const fs::path folderLike = p / fs::path(".d.tmp" + g + "_0");
  fs::create_directory(folderLike);

  Harness h(p);
  h.Start();
  StopChild(other);
  StopChild(running);
  for (const auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_directory(folderLike));
}

}  // namespace
}  // namespace lot5::test
