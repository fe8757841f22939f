#include "gui/port_list.h"

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lot5::gui {

namespace fs = std::filesystem;

namespace {

// n of a name "COMn" (n from 1, no leading zero); 0 for any other name.
int ComNumber(const std::string& name) {
  if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name[3] == '0') return 0;
  long n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n <= 65535 ? static_cast<int>(n) : 0;
}

// Whether a UART stands behind the ttyS node `name`, the way Qt's port enumeration decides
// it: its tty class entry has a device, and the port type is not 0 (unknown: a port the
// driver reserved without finding hardware). Qt asks the driver for the type; the class
// folder shows it too, and reading it needs no access to the device.
bool UartBehind(const fs::path& ttyClassRoot, const std::string& name) {
  std::error_code ec;
  if (!fs::is_directory(ttyClassRoot, ec)) return true;
  const fs::path entry = ttyClassRoot / name;
  if (!fs::exists(entry / "device", ec)) return false;
  std::ifstream typeFile(entry / "type");
  long type = 0;
  if (!typeFile || !(typeFile >> type)) return true;
  return type != 0;
}

}  // namespace

std::vector<PortEntry> ListSerialPorts(const fs::path& programFolder, const fs::path& deviceRoot,
                                       const fs::path& ttyClassRoot) {
  std::vector<PortEntry> result;
  std::error_code ec;

  std::map<int, std::string> links;  // ascending n
  for (fs::directory_iterator it(programFolder / "ports", ec), end; !ec && it != end;
       it.increment(ec)) {
    const int n = ComNumber(it->path().filename().string());
    if (n == 0 || !it->is_symlink(ec)) continue;
    // A dangling link does not count.
    const fs::path target = fs::canonical(it->path(), ec);
    if (ec) {
      ec.clear();
      continue;
    }
    links[n] = target.string();
  }
  std::set<int> taken;
  for (const auto& [n, device] : links) {
    result.push_back({"COM" + std::to_string(n), device});
    taken.insert(n);
  }

  int next = 1;
  for (const std::string family : {"ttyS", "ttyUSB", "ttyACM"}) {
    for (int i = 0;; ++i) {
      const std::string name = family + std::to_string(i);
      const fs::path device = deviceRoot / name;
      if (!fs::exists(device, ec)) break;
      if (family == "ttyS" && !UartBehind(ttyClassRoot, name)) continue;
      while (taken.count(next)) ++next;
      result.push_back({"COM" + std::to_string(next), device.string()});
      taken.insert(next);
    }
  }
  return result;
}

std::optional<std::vector<PortEntry>> SystemPortList::Ports() const {
#ifdef _WIN32
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<PortEntry> result;
  for (DWORD i = 0;; ++i) {
    char name[256], data[256];
    DWORD nameLen = sizeof name, dataLen = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data),
                      &dataLen) != ERROR_SUCCESS) {
      break;
    }
    if (type != REG_SZ) continue;
    result.push_back({std::string(data, strnlen(data, dataLen)), std::string(name, nameLen)});
  }
  RegCloseKey(key);
  return result;
#else
  return ListSerialPorts(programFolder_, deviceRoot_, ttyClassRoot_);
#endif
}

}  // namespace lot5::gui
