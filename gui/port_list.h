// The machine's serial ports as names "COMn" with their devices.
//
// Linux, following the convention Windows programs meet there: first the symbolic links
// ports/COMn next to the program (whose target exists), in ascending n; then the devices
// ttyS0.., ttyUSB0.., ttyACM0.. (each family from 0 to the first missing one), each taking the
// lowest number from 1 up that no link holds. Windows: the registry's SERIALCOMM values.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace lot5::gui {

std::vector<PortEntry> ListSerialPorts(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& deviceRoot = "/dev");

class SystemPortList : public IPortList {
 public:
  explicit SystemPortList(std::filesystem::path programFolder,
                          std::filesystem::path deviceRoot = "/dev")
      : programFolder_(std::move(programFolder)), deviceRoot_(std::move(deviceRoot)) {}
  std::optional<std::vector<PortEntry>> Ports() const override;

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path deviceRoot_;
};

}  // namespace lot5::gui
