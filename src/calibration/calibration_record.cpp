#include "calibration/calibration_record.h"

#include <filesystem>

#include "text/file_write.h"
#include "text/format.h"
#include "text/scan.h"

namespace lot5 {

namespace {
// Byte of the working length: right only with the two-byte line end of the first line.
constexpr size_t kLengthOffset = 42;
}  // namespace

std::string FormatCalibrationRecord(const TCalibrationRecord& r) {
  return FormatText("F1 %05d F2 %05d Диапазон %04d\nДлина ДУ %04d\n ", r.F1, r.F2, r.RangeSize,
                    r.WorkingLength);
}

bool WriteCalibrationRecord(const std::string& path, const TCalibrationRecord& record) {
  return WriteFileReplacing(std::filesystem::path(path), FormatCalibrationRecord(record));
}

std::optional<TCalibrationPair> ReadCalibrationFrequencies(const std::string& path) {
  const auto bytes = ReadWholeFile(std::filesystem::path(path));
  if (!bytes) return std::nullopt;
  TTextScanner in(*bytes);
  TCalibrationPair pair;
  if (!in.ReadChars(2)) return std::nullopt;
  // A frequency longer than its five places is a damaged record, not two numbers.
  const auto f1 = in.ReadInteger(5);
  if (!f1 || in.AtDigit() || !in.ReadChars(3)) return std::nullopt;
  const auto f2 = in.ReadInteger(5);
  if (!f2 || in.AtDigit()) return std::nullopt;
  pair.F1 = *f1;
  pair.F2 = *f2;
  return pair;
}

int32_t ReadCalibrationLength(const std::string& path) {
  const auto bytes = ReadWholeFile(std::filesystem::path(path));
  if (!bytes) return 0;
  TTextScanner in(*bytes);
  in.Seek(kLengthOffset);
  return in.ReadInteger(4).value_or(0);
}

}  // namespace lot5
