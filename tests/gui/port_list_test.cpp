#include "gui/port_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"

namespace lot5::gui {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) {
  test::WriteFileBytes(p, "");
}

// The tty class entry of a serial port as the kernel shows it: a device behind it and,
// optionally, the port type (0 unknown, 4 a 16550A).
void ClassEntry(const fs::path& ttyClass, const std::string& name, const char* type) {
  fs::create_directories(ttyClass / name / "device");
  if (type) test::WriteFileBytes(ttyClass / name / "type", std::string(type) + "\n");
}

TEST(PortList, LinksFirstThenDevicesTakingFreeNumbers) {
  test::TempFolder program, devices, ttyClass;
  ClassEntry(ttyClass.Path(), "ttyS0", "4");
  ClassEntry(ttyClass.Path(), "ttyS1", "4");
  ClassEntry(ttyClass.Path(), "ttyS3", "4");
  fs::create_directory(program.Path() / "ports");
  const fs::path adapter = devices.Path() / "adapter";
  Touch(adapter);
  fs::create_symlink(adapter, program.Path() / "ports" / "COM3");
  fs::create_symlink(devices.Path() / "gone", program.Path() / "ports" / "COM7");
  for (const char* d : {"ttyS0", "ttyS1", "ttyUSB0"}) Touch(devices.Path() / d);
  // Not a link, and families that stop at the first missing index.
  Touch(program.Path() / "ports" / "COM5");
  Touch(devices.Path() / "ttyS3");
  Touch(devices.Path() / "ttyACM1");

  const std::vector<PortEntry> ports =
      ListSerialPorts(program.Path(), devices.Path(), ttyClass.Path());

  const std::vector<std::pair<std::string, fs::path>> expected = {
      {"COM3", adapter},
      {"COM1", devices.Path() / "ttyS0"},
      {"COM2", devices.Path() / "ttyS1"},
      {"COM4", devices.Path() / "ttyUSB0"},
  };
  ASSERT_EQ(ports.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ports[i].Name, expected[i].first);
    EXPECT_TRUE(fs::equivalent(ports[i].Device, expected[i].second));
  }
}

TEST(PortList, LinksInAscendingNumberAndDevicesSkipEveryHeldNumber) {
  test::TempFolder program, devices, ttyClass;
  ClassEntry(ttyClass.Path(), "ttyS0", "4");
  fs::create_directory(program.Path() / "ports");
  const fs::path target = devices.Path() / "pty";
  Touch(target);
  for (const char* link : {"COM12", "COM2", "COM1", "com4", "COM02"}) {
    fs::create_symlink(target, program.Path() / "ports" / link);
  }
  for (const char* d : {"ttyS0", "ttyACM0", "ttyACM1"}) Touch(devices.Path() / d);

  std::vector<std::string> names;
  for (const PortEntry& e : ListSerialPorts(program.Path(), devices.Path(), ttyClass.Path())) {
    names.push_back(e.Name);
  }
  // Lower-case and zero-padded names are no COMn entries.
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM12", "COM3", "COM4", "COM5"}));
}

TEST(PortList, SerialNodeCountsOnlyWithAUartBehindIt) {
  test::TempFolder program, devices, ttyClass;
  struct Node {
    const char* name;
    bool classEntry;
    const char* type;  // nullptr: the kernel reports none
  };
  const Node nodes[] = {
      {"ttyS0", true, "4"},      // a 16550A
      {"ttyS1", true, "0"},      // reserved by the driver, no hardware
      {"ttyS2", false, "4"},     // no class entry
      {"ttyS3", true, nullptr},  // a driver that reports no type
      {"ttyS4", true, "1"},      // an 8250
      {"ttyUSB0", false, nullptr},
  };
  for (const Node& n : nodes) {
    Touch(devices.Path() / n.name);
    if (n.classEntry) ClassEntry(ttyClass.Path(), n.name, n.type);
  }
  // A class entry without a device behind it is a virtual terminal.
  fs::create_directories(ttyClass.Path() / "ttyS5");
  Touch(devices.Path() / "ttyS5");
  // Past the first missing node nothing more of the family is looked at.
  ClassEntry(ttyClass.Path(), "ttyS7", "4");
  Touch(devices.Path() / "ttyS7");

  const auto list = [&](const fs::path& classRoot) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const PortEntry& e : ListSerialPorts(program.Path(), devices.Path(), classRoot)) {
      out.emplace_back(e.Name, fs::path(e.Device).filename().string());
    }
    return out;
  };
  using Ports = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(list(ttyClass.Path()),
            (Ports{{"COM1", "ttyS0"}, {"COM2", "ttyS3"}, {"COM3", "ttyS4"}, {"COM4", "ttyUSB0"}}));
  // Without the kernel's tty class folder nothing tells a phantom node apart: all count.
  EXPECT_EQ(list(ttyClass.Path() / "absent"), (Ports{{"COM1", "ttyS0"},
                                                     {"COM2", "ttyS1"},
                                                     {"COM3", "ttyS2"},
                                                     {"COM4", "ttyS3"},
                                                     {"COM5", "ttyS4"},
                                                     {"COM6", "ttyS5"},
                                                     {"COM7", "ttyUSB0"}}));
}

TEST(PortList, NoPortsFolderAndNoDevicesGiveAnEmptyList) {
  test::TempFolder program, devices;
  EXPECT_TRUE(ListSerialPorts(program.Path(), devices.Path()).empty());
  const SystemPortList list(program.Path(), devices.Path());
  ASSERT_TRUE(list.Ports().has_value());
  EXPECT_TRUE(list.Ports()->empty());
}

}  // namespace
}  // namespace lot5::gui
