// The local date and time as file names carry them: "YYYY-MM-DD_HH-MM-SS".
#pragma once

#include <string>

#include "platform/platform.h"

namespace lot5 {

std::string DateTimeStamp(const LocalDate& d, const LocalTime& t);
// The time of day as a fitter reads it: "HH:MM:SS".
std::string ClockTimeText(const LocalTime& t);

}  // namespace lot5
