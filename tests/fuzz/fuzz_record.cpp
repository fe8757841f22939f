// Fuzz target: arbitrary bytes as a calibration record file, read by the record's readers.
// Besides crashes and memory errors it stops on a number longer than the reader's field (five
// characters for F1 and F2, four for the working length).
#include <cstdint>
#include <string>
#include <string_view>

#include "calibration/calibration_record.h"
#include "fuzz_program.h"

using namespace lot5;
using lot5::fuzz::Fail;

namespace {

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
  lot5::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  if (const auto pair = ReadCalibrationFrequencies(path)) {
    if (!Fits(pair->F1, 5) || !Fits(pair->F2, 5)) Fail("F1 or F2 longer than five characters");
  }
  if (!Fits(ReadCalibrationLength(path), 4)) Fail("a working length longer than four characters");
  return 0;
}
