// The registration number as it is settled before anything is written under it.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace lot5 {

// The typed number without the spaces around it; when it can name a file and holds Latin
// letters that look like Cyrillic ones, the fitter is asked whether to convert them (Yes) or
// keep them as typed (No).
std::string SettledRegistrationNumber(std::string_view typed, IDialogs& dialogs);

}  // namespace lot5
