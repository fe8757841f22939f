// Fuzz target: arbitrary bytes as a calibration record file, read by the record's readers.
// Besides crashes and memory errors it stops on a number longer than the reader's field (five
// characters for F1 and F2, four for the working length).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "calibration/calibration_record.h"
#include "fuzz_program.h"

using namespace lot5;
using lot5::fuzz::Fail;

namespace {

void WriteAll(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + path);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) Fail("cannot write " + path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(fd);
}

bool Fits(int32_t v, int characters) {
  int32_t most = 1;
  for (int i = 0; i < characters; ++i) most *= 10;
  // The sign takes one of the characters.
  return v < most && v > -most / 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static test::TempFolder folder;
  static const std::string path = (folder.Path() / "K_1.klb").string();
  WriteAll(path, std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto pair = ReadCalibrationFrequencies(path)) {
    if (!Fits(pair->F1, 5) || !Fits(pair->F2, 5)) Fail("F1 or F2 longer than five characters");
  }
  if (!Fits(ReadCalibrationLength(path), 4)) Fail("a working length longer than four characters");
  return 0;
}
