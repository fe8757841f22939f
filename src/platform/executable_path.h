// Where the running program file is, as the bytes the file system holds.
#pragma once

#include <string>

namespace lot5 {

// The absolute path of the running program file, whatever bytes its folder names hold (Qt's
// own answer is empty for a name that is not valid UTF-8); empty when it cannot be found.
std::string ExecutablePath();

}  // namespace lot5
