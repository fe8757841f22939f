#include "platform/date_time_stamp.h"

#include <cstdio>

namespace lot5 {

std::string DateTimeStamp(const LocalDate& d, const LocalTime& t) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", d.Year, d.Month, d.Day,
                t.Hour, t.Minute, t.Second);
  return stamp;
}

std::string ClockTimeText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  return text;
}

}  // namespace lot5
