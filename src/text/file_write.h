// Whole-file reading, crash-safe whole-file replacement and appending. The bytes are written
// as given: Windows-1251 text with CR LF line ends comes from FormatText (text/format.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lot5 {

// Writes the bytes to a temporary file beside the target, flushes it to the disk and renames
// it over the target, so the target is always either the old or the new content, never empty
// or cut short. On any failure the temporary is removed, the target is left as it was and the
// result is false. The new file gets the usual permissions (0666 less the umask).
bool WriteFileReplacing(const std::filesystem::path& target, const std::string& bytes);

// Appends the bytes (one line) at the end of the file, creating it if missing, and flushes it
// to the disk before returning true. A write that fails part way is cut back off, so the
// file keeps its old content; the result is then false.
bool AppendToFile(const std::filesystem::path& target, const std::string& bytes);

// Far above any file the program writes (a settings file is under 200 bytes, a table file
// under 5 KiB).
inline constexpr size_t kReadLimitBytes = 1 << 20;

// The file's bytes; nullopt if it cannot be opened or read, is not a regular file (a folder, a
// FIFO, a device) or holds more than maxBytes. Never waits for a writer.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         size_t maxBytes = kReadLimitBytes);

}  // namespace lot5
