/*
 * Reads the Linux link /proc/self/exe; a read error or a target that is not absolute gives an
 * empty string.
 */
#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

namespace lot5 {

std::string ExecutablePath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute()) return {};
  return exe.string();
}

}  // namespace lot5
