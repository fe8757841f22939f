// What the simulator takes from the program's settings file: the port, the sensor's number
// and the access code, each only where the program reads one it can use.
#include "program_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// The file's names in Windows-1251, byte by byte.
const std::string kPortSection =  // [Установки COM порта]
    "[\xd3\xf1\xf2\xe0\xed\xee\xe2\xea\xe8 COM \xef\xee\xf0\xf2\xe0]";
// A hex escape runs on over any hex digit that follows it, so each one must be followed by a
// backslash, a blank or another character that is not a hex digit.
const std::string kPortKey = "\xb9 COM \xef\xee\xf0\xf2\xe0 ";             // "№ COM порта "
const std::string kSensorSection = "[\xc4\xe0\xf2\xf7\xe8\xea]";           // [Датчик]
const std::string kSensorKey = "\xb9 \xe4\xe0\xf2\xf7\xe8\xea\xe0 ";       // "№ датчика "
const std::string kCodeKey = "\xca\xee\xe4 \xe4\xee\xf1\xf2\xf3\xef\xe0";  // "Код доступа"

// The file as the program writes it, with the three values as given.
std::string SettingsFile(const std::string& port, const std::string& sensor,
                         const std::string& code) {
  return kPortSection + "\r\n" + kPortKey + "=" + port + "\r\n\r\n" + kSensorSection + "\r\n" +
         kSensorKey + "=" + sensor + "\r\n" + kCodeKey + "=" + code + "\r\n";
}

// A temporary folder that stands in for the program's own, deleted with its content when the
// object goes. Path() is empty when no folder could be made.
class ProgramFolder {
 public:
  ProgramFolder() {
    // mkdtemp needs the six X at the end and overwrites them in place, which is why the name is
    // held in a modifiable string.
    std::string t = (fs::temp_directory_path() / "lot5-sim-settings-XXXXXX").string();
    if (::mkdtemp(t.data())) path_ = t;
  }
  ~ProgramFolder() {
    std::error_code ec;
    // This overload reports a file-system failure through ec instead of an exception, which would
    // end the program if it left a destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  fs::path SettingsPath() const { return path_ / fs::path(u8"Установки.ini"); }

 private:
  fs::path path_;
};

TEST(SimProgramSettings, TakesWhatTheProgramReadsAndNothingElse) {
  struct Case {
    const char* Name;
    std::string File;
    std::optional<int> Port;
    std::optional<int> Sensor;
    std::optional<int> Code;
  };
  // One comment line of 71680 x: the settings after it are well formed, so size alone is what
  // keeps them from being read.
  const std::string big = std::string(";") + std::string(70 * 1024, 'x') + "\r\n";
  // The rows fix the ranges: 1 to 65535 for the port, 0 to 255 for the number and the code. Worked
  // hexadecimal values: $1F = 16 + 15 = 31 and $A5 = 10 * 16 + 5 = 165.
  const Case cases[] = {
      {"as the program writes it", SettingsFile("4", "12", "165"), 4, 12, 165},
      {"hexadecimal after $", SettingsFile("4", "12", "$1F"), 4, 12, 31},
      {"hexadecimal after 0x", SettingsFile("0x10", "0X0c", "0x1f"), 16, 12, 31},
      {"signs", SettingsFile("+4", "-0", "-1"), 4, 0, std::nullopt},
      {"out of range", SettingsFile("0", "256", "300"), std::nullopt, std::nullopt, std::nullopt},
      {"range ends", SettingsFile("65535", "255", "0"), 65535, 255, 0},
      {"past the port range", SettingsFile("65536", "0", "255"), std::nullopt, 0, 255},
      {"not numbers", SettingsFile("COM4", "12a", "$"), std::nullopt, std::nullopt, std::nullopt},
      {"empty values", SettingsFile("", "", ""), std::nullopt, std::nullopt, std::nullopt},
      {"blanks around values", SettingsFile("  7\t", " 9 ", " $A5 "), 7, 9, 165},
      {"line feeds alone",
       kPortSection + "\n" + kPortKey + "=3\n" + kSensorSection + "\n" + kSensorKey + "=5\n", 3, 5,
       std::nullopt},
      // The program matches names without case and without the blanks around them.
      {"names in another case, keys without their blank",
       "[\xf3\xf1\xf2\xe0\xed\xee\xe2\xea\xe8 com \xcf\xce\xd0\xd2\xc0]\r\n\xb9 com "
       "\xef\xee\xf0\xf2\xe0=6\r\n[\xe4\xe0\xf2\xf7\xe8\xea]\r\n\xb9 \xe4\xe0\xf2\xf7\xe8\xea\xe0="
       "8\r\n\xea\xee\xe4 \xc4\xce\xd1\xd2\xd3\xcf\xc0 = 9\r\n",
       6, 8, 9},
      {"keys under the other section",
       kSensorSection + "\r\n" + kPortKey + "=4\r\n" + kPortSection + "\r\n" + kSensorKey +
           "=12\r\n" + kCodeKey + "=7\r\n",
       std::nullopt, std::nullopt, std::nullopt},
      {"a commented key", kSensorSection + "\r\n;" + kSensorKey + "=12\r\n", std::nullopt,
       std::nullopt, std::nullopt},
      {"the first of two keys",
       kSensorSection + "\r\n" + kSensorKey + "=12\r\n" + kSensorKey + "=13\r\n", std::nullopt, 12,
       std::nullopt},
      // Far bigger than any settings file: the program leaves it unread.
      {"too big to be a settings file", big + SettingsFile("4", "12", "165"), std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ProgramFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Binary mode keeps a lone line feed and a CR LF pair as they are.
    std::ofstream(folder.SettingsPath(), std::ios::binary) << c.File;
    const sim::TProgramSettings s = sim::ReadProgramSettings(folder.Path());
    EXPECT_EQ(s.ComPort, c.Port);
    // The optional is tested before it is dereferenced; a missing value stays nullopt and a
    // present one is compared as an int.
    EXPECT_EQ(s.SensorNumber ? std::optional<int>(*s.SensorNumber) : std::nullopt, c.Sensor);
    EXPECT_EQ(s.AccessCode ? std::optional<int>(*s.AccessCode) : std::nullopt, c.Code);
  }
}

TEST(SimProgramSettings, NoFileOrNotAFileGivesNothing) {
  ProgramFolder missing;
  ProgramFolder folderInstead;
  // A folder under the settings file's name: the path exists, yet there is no file to read.
  fs::create_directory(folderInstead.SettingsPath());
  // Pointers, since a list of the objects themselves would hold copies whose destructors delete
  // the same folders.
  for (const ProgramFolder* f : {&missing, &folderInstead}) {
    const sim::TProgramSettings s = sim::ReadProgramSettings(f->Path());
    EXPECT_FALSE(s.ComPort);
    EXPECT_FALSE(s.SensorNumber);
    EXPECT_FALSE(s.AccessCode);
  }
}

}  // namespace
}  // namespace lot5::test
