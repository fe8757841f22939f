#include "program_settings.h"

#include "text/file_write.h"
#include "text/ini_file.h"

namespace lot5::sim {

namespace {

// The program reads no bigger settings file; one past this leaves it on its defaults, and
// the simulator with it.
constexpr size_t kReadLimitBytes = 64 * 1024;

template <typename T>
std::optional<T> InRange(int32_t v, int32_t lo, int32_t hi) {
  if (v < lo || v > hi) return std::nullopt;
  return static_cast<T>(v);
}

}  // namespace

TProgramSettings ReadProgramSettings(const std::filesystem::path& programFolder) {
  TProgramSettings s;
  const auto bytes =
      ReadWholeFile(programFolder / std::filesystem::path(u8"Установки.ini"), kReadLimitBytes);
  if (!bytes) return s;
  const TIniFile ini = TIniFile::Parse(*bytes);
  // -1 stands for a missing or unreadable value: outside every range below.
  s.ComPort = InRange<int>(ini.ReadInteger("Установки COM порта", "№ COM порта ", -1), 1, 65535);
  s.SensorNumber = InRange<uint8_t>(ini.ReadInteger("Датчик", "№ датчика ", -1), 0, 255);
  s.AccessCode = InRange<uint8_t>(ini.ReadInteger("Датчик", "Код доступа", -1), 0, 255);
  return s;
}

}  // namespace lot5::sim
