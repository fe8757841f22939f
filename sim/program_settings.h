// What the simulator takes from the program's settings file (Установки.ini in the program's
// folder), read with the program's own INI code, so the two meet without being told.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace lot5::sim {

// Each figure only when the file names one the program can use; otherwise the simulator keeps
// its own default, as the program keeps its built-in one.
struct TProgramSettings {
  std::optional<int> ComPort;           // 1..65535
  std::optional<uint8_t> SensorNumber;  // 0..255
  std::optional<uint8_t> AccessCode;    // 0..255
};

TProgramSettings ReadProgramSettings(const std::filesystem::path& programFolder);

}  // namespace lot5::sim
