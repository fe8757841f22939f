/*
 * Joins the simulator to a real program through a pseudo-terminal and a poll loop without threads.
 * Open has to succeed before the loop can hear the program. The caller then repeats RunOnce, which
 * runs due calls, waits in ppoll and passes terminal input to OnInput, whose handler may queue
 * more work through At. Output writes to the terminal at once, so an answer is on time only if At
 * was given the right moment.
 */
#include "pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace lot5::sim {

int64_t MonotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TPty::~TPty() {
  Close();
}

std::optional<std::string> TPty::Open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return std::string("posix_openpt: ") + std::strerror(errno);
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    // The text is built before Close, because closing may itself change errno.
    const std::string err = std::string("grantpt/unlockpt: ") + std::strerror(errno);
    Close();
    return err;
  }
  const char* name = ptsname(master_);
  if (!name) {
    Close();
    return "ptsname failed";
  }
  // Copied, since a later ptsname call may overwrite the buffer it returned.
  slavePath_ = name;
  slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    const std::string err = "open " + slavePath_ + ": " + std::strerror(errno);
    Close();
    return err;
  }
  // Raw: no echo, no line editing, no output processing, as a serial line.
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  cfsetispeed(&t, B19200);
  cfsetospeed(&t, B19200);
  tcsetattr(slave_, TCSANOW, &t);
  // RunOnce reads until read fails and Write gives up on a full buffer; with a blocking master
  // both could stall the loop.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return std::nullopt;
}

void TPty::Close() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

void TPty::Write(const uint8_t* data, size_t count) {
  while (count > 0 && master_ >= 0) {
    const ssize_t n = ::write(master_, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // full or gone: the bytes are lost, as on a line nobody listens to
    data += n;
    count -= static_cast<size_t>(n);
  }
}

void TRealTimeHost::At(int64_t atUs, std::function<void()> fn) {
  const uint64_t seq = seq_++;
  calls_.emplace(seq, std::move(fn));
  queue_.push({atUs, seq});
}

void TRealTimeHost::Output(const std::vector<uint8_t>& bytes) {
  pty_.Write(bytes.data(), bytes.size());
  if (OnOutput) OnOutput(bytes, MonotonicUs());
}

void TRealTimeHost::Watch(int fd, std::function<void()> onReadable) {
  watched_[fd] = std::move(onReadable);
}

void TRealTimeHost::Unwatch(int fd) {
  watched_.erase(fd);
}

void TRealTimeHost::RunDue() {
  while (!queue_.empty() && queue_.top().at <= MonotonicUs()) {
    const Call c = queue_.top();
    queue_.pop();
    auto it = calls_.find(c.seq);
    // Moved out and erased before it runs, so it may call At itself; a call it makes for a time
    // already past still runs in this loop.
    auto fn = std::move(it->second);
    calls_.erase(it);
    fn();
  }
}

void TRealTimeHost::RunOnce(int maxWaitMs) {
  RunDue();
  int64_t waitUs = maxWaitMs < 0 ? -1 : int64_t{maxWaitMs} * 1000;
  if (!queue_.empty()) {
    const int64_t untilNext = std::max<int64_t>(0, queue_.top().at - MonotonicUs());
    // The nearer limit wins: with maxWaitMs 50 and a call due in 3200 us, the wait is 3200 us.
    waitUs = waitUs < 0 ? untilNext : std::min(waitUs, untilNext);
  }
  timespec ts{static_cast<time_t>(waitUs / 1'000'000),
              static_cast<long>(waitUs % 1'000'000) * 1000};
  std::vector<pollfd> fds;
  fds.push_back({pty_.MasterFd(), POLLIN, 0});
  for (const auto& [fd, fn] : watched_) fds.push_back({fd, POLLIN, 0});
  const int n = ::ppoll(fds.data(), fds.size(), waitUs < 0 ? nullptr : &ts, nullptr);
  if (n > 0) {
    if (fds[0].revents & POLLIN) {
      uint8_t buf[512];
      for (;;) {
        const ssize_t got = ::read(pty_.MasterFd(), buf, sizeof buf);
        if (got <= 0) break;
        if (OnInput) OnInput(buf, static_cast<size_t>(got), MonotonicUs());
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // Looked up again, because an earlier handler in this pass may have unwatched this
      // descriptor.
      auto it = watched_.find(fds[i].fd);
      if (it != watched_.end()) {
        auto fn = it->second;  // the handler may unwatch itself
        fn();
      }
    }
  }
  RunDue();
}

}  // namespace lot5::sim
