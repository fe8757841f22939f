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
// result is false.
// What the user set is honoured: a symbolic link is followed and the file it leads to is
// replaced in its own folder (the link stays); an existing file keeps its permissions (and its
// owner where the process may set it); a file that is read-only by its mode, not writable for
// this process or not a regular file is refused (false, nothing touched), whoever runs the
// program. Where no temporary file can be made beside an existing writable file (a
// write-protected folder), the file is rewritten in place instead.
bool WriteFileReplacing(const std::filesystem::path& target, const std::string& bytes);

// Removes the temporary files that WriteFileReplacing left behind when a process was killed
// during a save: only regular files named by its pattern whose process is gone or runs another
// program. Call it before this process writes anything.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// Appends the bytes (one line) at the end of the file, creating it if missing, and flushes it
// to the disk before returning true. A write that fails part way is cut back off, so the
// file keeps its old content; the result is then false. Refuses, as WriteFileReplacing does, a
// file read-only by its mode or one that is not a regular file. Without syncToDisk the bytes
// are left to the system (they outlive the program, not a power cut), so frequent small writes
// never wait for the disk.
bool AppendToFile(const std::filesystem::path& target, const std::string& bytes,
                  bool syncToDisk = true);

// Far above any file the program writes (a settings file is under 200 bytes, a table file
// under 5 KiB).
inline constexpr size_t kReadLimitBytes = 1 << 20;

// The file's bytes; nullopt if it cannot be opened or read, is not a regular file (a folder, a
// FIFO, a device) or holds more than maxBytes. Never waits for a writer.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         size_t maxBytes = kReadLimitBytes);

}  // namespace lot5
