// The controls of a program kept from one input to the next: their state once, and putting
// them back to it after each input.
#pragma once

#include <cstddef>
#include <vector>

#include "fuzz_program.h"

namespace lot5::fuzz {

class ControlSnapshot {
 public:
  // Takes the state of the controls as they are now, and follows their changes through
  // OnChange (which the window layer would use; a hook already there is still called).
  explicit ControlSnapshot(const std::vector<TControl*>& controls);
  ControlSnapshot(const ControlSnapshot&) = delete;
  ControlSnapshot& operator=(const ControlSnapshot&) = delete;

  // Sets every control changed since back through its public setters; stops the run when
  // one cannot be put back.
  void PutBack();

 private:
  struct Entry {
    TControl* Control = nullptr;
    // The control as its kind, where it is one (found once: the casts are not free).
    TPageControl* Pages = nullptr;
    TSpinEdit* Spin = nullptr;
    TComboBox* Combo = nullptr;
    TEdit* Edit = nullptr;
    TGauge* Gauge = nullptr;
    TLed* Led = nullptr;
    TStringGrid* Grid = nullptr;
    ControlState State;
  };
  // After Restore: all but a grid's cells, which it sets one by one.
  static bool Matches(const Entry& e);
  static void Restore(const Entry& e);

  std::vector<Entry> entries_;
  // Entries changed since the last PutBack, each once.
  std::vector<size_t> changed_;
  std::vector<bool> isChanged_;
};

}  // namespace lot5::fuzz
