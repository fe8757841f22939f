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

TEST(PortList, LinksFirstThenDevicesTakingFreeNumbers) {
  test::TempFolder program, devices;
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

  const std::vector<PortEntry> ports = ListSerialPorts(program.Path(), devices.Path());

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
  test::TempFolder program, devices;
  fs::create_directory(program.Path() / "ports");
  const fs::path target = devices.Path() / "pty";
  Touch(target);
  for (const char* link : {"COM12", "COM2", "COM1", "com4", "COM02"}) {
    fs::create_symlink(target, program.Path() / "ports" / link);
  }
  for (const char* d : {"ttyS0", "ttyACM0", "ttyACM1"}) Touch(devices.Path() / d);

  std::vector<std::string> names;
  for (const PortEntry& e : ListSerialPorts(program.Path(), devices.Path())) {
    names.push_back(e.Name);
  }
  // Lower-case and zero-padded names are no COMn entries.
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM12", "COM3", "COM4", "COM5"}));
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
