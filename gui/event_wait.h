// Runs the Qt event loop until a condition holds or a deadline passes: real-time waits in
// end-to-end checks and benchmarks, never a fixed sleep.
#pragma once

#include <functional>

namespace lot5::gui {

bool WaitFor(const std::function<bool()>& cond, int ms);

}  // namespace lot5::gui
