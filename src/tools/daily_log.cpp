#include "tools/daily_log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/date_time_stamp.h"
#include "text/file_write.h"

namespace lot5 {

namespace fs = std::filesystem;

namespace {

bool SameDay(const LocalDate& a, const LocalDate& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

std::string DateText(const LocalDate& d) {
  char s[16];
  std::snprintf(s, sizeof s, "%02d.%02d.%04d", d.Day, d.Month, d.Year);
  return s;
}

}  // namespace

std::string DailyLogFileName(const LocalDate& d) {
  char s[32];
  std::snprintf(s, sizeof s, "L_%04d-%02d-%02d.txt", d.Year, d.Month, d.Day);
  return s;
}

std::optional<LocalDate> DailyLogFileDate(const std::string& name) {
  // Exactly "L_YYYY-MM-DD.txt": a log saved by hand carries a time as well and stays.
  if (name.size() != 16 || !name.starts_with("L_") || !name.ends_with(".txt") || name[6] != '-' ||
      name[9] != '-') {
    return std::nullopt;
  }
  auto number = [&](size_t at, size_t digits) -> int {
    int v = 0;
    for (size_t i = at; i < at + digits; ++i) {
      if (name[i] < '0' || name[i] > '9') return -1;
      v = v * 10 + (name[i] - '0');
    }
    return v;
  };
  const LocalDate d{number(2, 4), number(7, 2), number(10, 2)};
  if (d.Year < 0 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > 31) return std::nullopt;
  return d;
}

int64_t DayNumber(const LocalDate& d) {
  // Days from civil, counted in eras of 400 years.
  const int64_t y = d.Year - (d.Month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (d.Month + (d.Month > 2 ? -3 : 9)) + 2) / 5 + d.Day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TDailyLogFile::TDailyLogFile(IClock& clock, TMessageBoxes& boxes, std::string folder,
                             int keepDays)
    : clock_(clock),
      boxes_(boxes),
      folder_(std::move(folder)),
      keepDays_(keepDays),
      day_(clock.Today()) {
  std::error_code ec;
  fs::create_directories(fs::path(folder_), ec);
  RemoveOldFiles(day_);
}

TDailyLogFile::~TDailyLogFile() {
  // The program is ending: no box any more.
  told_ = true;
  Flush();
}

std::string TDailyLogFile::Path() const {
  return folder_ + DailyLogFileName(day_);
}

void TDailyLogFile::Add(const std::string& line, bool streamedReading) {
  const LocalDate today = clock_.Today();
  if (!SameDay(today, day_)) TurnDay(today);
  if (sessionHeaderDue_) {
    // Sessions of one day follow each other in its file.
    pending_ += (startedHere_ ? "----- продолжение работы: " : "----- запуск программы: ") +
                DateText(day_) + " " + ClockTimeText(clock_.TimeOfDay()) + " -----\n";
    sessionHeaderDue_ = false;
    startedHere_ = true;
  }
  const bool waited = !pending_.empty();
  pending_ += line;
  pending_ += '\n';
  const int64_t now = clock_.SteadyMs();
  if (!streamedReading) {
    Flush();
  } else if (!waited) {
    pendingSinceMs_ = now;
  } else if (now - pendingSinceMs_ >= kDailyLogReadingsDelayMs ||
             pending_.size() >= kDailyLogPendingBytes) {
    Flush();
  }
}

void TDailyLogFile::Flush() {
  if (pending_.empty()) return;
  const fs::path path(Path());
  bool ok = AppendToFile(path, pending_, false);
  if (!ok) {
    // The folder may have gone since the start.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(fs::path(folder_), ec))) {
      fs::create_directories(fs::path(folder_), ec);
      ok = AppendToFile(path, pending_, false);
    }
  }
  if (!ok) {
    lost_ += static_cast<uint64_t>(std::count(pending_.begin(), pending_.end(), '\n'));
    if (!told_) {
      told_ = true;
      boxes_.Show(kMsgDailyLogUnwritable + path.string() + kMsgDailyLogUnwritableTail);
    }
  }
  pending_.clear();
  // A burst must not keep its buffer for the rest of the day.
  if (pending_.capacity() > 2 * kDailyLogPendingBytes) pending_.shrink_to_fit();
}

void TDailyLogFile::TurnDay(const LocalDate& today) {
  Flush();
  day_ = today;
  sessionHeaderDue_ = true;
  RemoveOldFiles(today);
}

void TDailyLogFile::RemoveOldFiles(const LocalDate& today) {
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder_), ec);
  if (ec) return;
  const int64_t todayNumber = DayNumber(today);
  for (const fs::directory_entry& entry : it) {
    const std::optional<LocalDate> date = DailyLogFileDate(entry.path().filename().string());
    // Only the program's own files: a link or a folder of that name is someone else's.
    if (!date || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (todayNumber - DayNumber(*date) > keepDays_) fs::remove(entry.path(), ec);
  }
}

}  // namespace lot5
