// The machine's serial ports as names "COMn" with their devices.
//
// Linux, following the convention Windows programs meet there: first the symbolic links
// ports/COMn next to the program (whose target exists), in ascending n; then the devices
// ttyS0.., ttyUSB0.., ttyACM0.. (each family from 0 to the first missing one), each taking the
// lowest number from 1 up that no link holds. A ttyS node counts only when a UART is behind
// it, as the kernel's tty class tells (most PCs have such nodes without one); it is skipped
// otherwise, and the family goes on. Windows: the registry's SERIALCOMM values.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace lot5::gui {

// `ttyClassRoot` is the kernel's tty class folder; without it every ttyS node counts.
std::vector<PortEntry> ListSerialPorts(
    const std::filesystem::path& programFolder, const std::filesystem::path& deviceRoot = "/dev",
    const std::filesystem::path& ttyClassRoot = "/sys/class/tty");

class SystemPortList : public IPortList {
 public:
  explicit SystemPortList(std::filesystem::path programFolder,
                          std::filesystem::path deviceRoot = "/dev",
                          std::filesystem::path ttyClassRoot = "/sys/class/tty")
      : programFolder_(std::move(programFolder)),
        deviceRoot_(std::move(deviceRoot)),
        ttyClassRoot_(std::move(ttyClassRoot)) {}
  std::optional<std::vector<PortEntry>> Ports() const override;

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path deviceRoot_;
  std::filesystem::path ttyClassRoot_;
};

}  // namespace lot5::gui
