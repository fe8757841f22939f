#include "text/file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace lot5 {
namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; the new content is in place either way, so a failure here
// does not fail the write.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a chain of symbolic links ends at (it may not exist); nullopt for a loop.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

// An existing target the user keeps from being written: read-only by its mode (whoever runs
// the program, root included), not writable for this process, or not a regular file.
bool Refused(const std::filesystem::path& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return true;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Not crash-safe: only for a writable file in a folder where no temporary can be made.
bool RewriteInPlace(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ok = ok && WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

constexpr std::string_view kTempMark = ".tmp";

// "." + name + ".tmp" + process id + "_" + a counter; the process id, or 0 for another name.
pid_t TemporaryOwner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark < 2) return 0;
  const std::string_view rest = name.substr(mark + kTempMark.size());
  const size_t underscore = rest.find('_');
  if (underscore == 0 || underscore == std::string_view::npos || underscore + 1 == rest.size()) {
    return 0;
  }
  const auto digits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(rest.substr(0, underscore)) || !digits(rest.substr(underscore + 1))) return 0;
  if (underscore > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, underscore))));
}

std::string ExeOf(const std::string& proc) {
  std::error_code ec;
  return std::filesystem::read_symlink(proc + "/exe", ec).string();
}

// Whether the process may still be writing that temporary: it runs this program, or it cannot
// be told what it runs.
bool MayStillWrite(pid_t pid) {
  if (pid == ::getpid()) return false;  // called before this process writes anything
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  const std::string exe = ExeOf("/proc/" + std::to_string(pid));
  return exe.empty() || exe == ExeOf("/proc/self");
}

}  // namespace

bool WriteFileReplacing(const std::filesystem::path& target, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  const std::optional<std::filesystem::path> resolved = FollowLinks(target);
  if (!resolved) return false;
  const std::filesystem::path& path = *resolved;
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && Refused(path, old)) return false;

  const std::filesystem::path folder = path.parent_path();
  std::filesystem::path temp;
  int fd = -1;
  // O_EXCL with a fresh name per attempt: never write into somebody else's file.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / ("." + path.filename().string() + std::string(kTempMark) +
                     std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(path, bytes);
      return false;
    }
  }
  if (fd < 0) return false;

  if (exists) {
    // The replacement keeps the owner (where allowed) and the permissions the file had.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    ::fchmod(fd, old.st_mode & 07777);
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& entry = it->path();
    const pid_t owner = TemporaryOwner(entry.filename().string());
    if (owner <= 0) continue;
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (MayStillWrite(owner)) continue;
    ::unlink(entry.c_str());
  }
}

bool AppendToFile(const std::filesystem::path& target, const std::string& bytes,
                  bool syncToDisk) {
  const int fd =
      ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat before {};
  bool ok = ::fstat(fd, &before) == 0 && !Refused(target, before);
  if (ok && !WriteAll(fd, bytes.data(), bytes.size())) {
    // Cut the torn piece off; a full disk must not leave half a row behind.
    if (::ftruncate(fd, before.st_size) == 0 && syncToDisk) ::fsync(fd);
    ok = false;
  }
  ok = ok && (!syncToDisk || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  return ok;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
    // Checked as it grows: the size fstat reports can be stale or false.
    if (out.size() > maxBytes) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return out;
}

}  // namespace lot5
