/*
 * Formats date and time with zero-padded fields: 5 March 2026, 09:07:03 gives 2026-03-05_09-07-03.
 */
#include "platform/date_time_stamp.h"

#include <cstdio>

namespace lot5 {

std::string DateTimeStamp(const LocalDate& d, const LocalTime& t) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", d.Year, d.Month, d.Day,
                t.Hour, t.Minute, t.Second);
  return stamp;
}

}  // namespace lot5
