// Whole-file reading and crash-safe whole-file replacement.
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

// The file's bytes; nullopt if it cannot be opened or read (a folder included).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace lot5
