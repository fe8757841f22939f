/*
 * Writes the calibration record as fixed-width text, reads its numbers back and finds a record by
 * registration number. The two readers depend on the exact layout FormatCalibrationRecord
 * produces: one walks from the start of the file, the other jumps to a byte offset. A change to
 * the format string therefore has to be matched in both.
 */
#include "calibration/calibration_record.h"

#include <filesystem>
#include <system_error>

#include "text/file_write.h"
#include "text/format.h"
#include "text/scan.h"
#include "text/work_file_name.h"

namespace lot5 {

namespace {
// Byte of the working length: right only with the two-byte line end of the first line.
constexpr size_t kLengthOffset = 42;
}  // namespace

// With one byte per character the first line takes 31 bytes and its line end two; the nine of
// "Длина ДУ " then put the length at 31 + 2 + 9 = 42, which is kLengthOffset. The widths are
// minimums, so a longer number would shift what follows it.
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
  // Skips "F1"; the three characters skipped after the first number are " F2".
  if (!in.ReadChars(2)) return std::nullopt;
  // A frequency longer than its five places is a damaged record, not two numbers.
  const auto f1 = in.ReadInteger(5);
  // Six digits such as 123456 would otherwise be read as 12345 with a 6 left over.
  if (!f1 || in.AtDigit() || !in.ReadChars(3)) return std::nullopt;
  const auto f2 = in.ReadInteger(5);
  if (!f2 || in.AtDigit()) return std::nullopt;
  pair.F1 = *f1;
  pair.F2 = *f2;
  return pair;
}

std::optional<std::string> FindCalibrationRecord(const std::string& folder,
                                                 const std::string& number) {
  namespace fs = std::filesystem;
  const auto exact =
      WorkFileName(folder, kCalibrationFilePrefix, number, kCalibrationFileExtension);
  if (!exact) return std::nullopt;
  std::error_code ec;
  if (fs::exists(fs::path(*exact), ec)) return exact;
  // Both sides of the comparison go through the same spelling, so Latin and Cyrillic look-alikes
  // match in either direction.
  const std::string wanted = CyrillicSpelling(TrimmedRegistrationNumber(number));
  const std::string prefix = kCalibrationFilePrefix, extension = kCalibrationFileExtension;
  // The first in name order, so the same record is found every time.
  std::optional<std::string> found;
  // An error ends the loop without throwing; a folder that cannot be opened gives no match.
  for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The size test comes first because the later subtractions are unsigned and would wrap on a
    // name shorter than prefix plus extension.
    if (name.size() < prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
      continue;
    }
    const std::string other =
        name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    if (CyrillicSpelling(other) != wanted) continue;
    const std::string path = folder + name;
    // Directory order is unspecified, hence the comparison instead of taking the first hit.
    if (!found || path < *found) found = path;
  }
  return found;
}

int32_t ReadCalibrationLength(const std::string& path) {
  const auto bytes = ReadWholeFile(std::filesystem::path(path));
  if (!bytes) return 0;
  TTextScanner in(*bytes);
  in.Seek(kLengthOffset);
  return in.ReadInteger(4).value_or(0);
}

}  // namespace lot5
