// The program under fuzzing: TForm1 on the test fakes, built afresh for every input or kept
// from one input to the next and put back after each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fakes.h"

namespace lot5::fuzz {

// Stops the run with a message; libFuzzer keeps the input that led here.
[[noreturn]] void Fail(const std::string& what);

// Writes the input as the file `path`, with plain system calls: the streams of the standard
// library allocate a buffer of several kilobytes per file, which would dominate the run.
void WriteInputFile(const std::string& path, std::string_view bytes);

// What a control shows and holds, read and written through its public interface.
struct ControlState {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Enabled = false, Visible = false;
  std::string Caption, Hint;
  std::string FontName;
  int FontSize = 0;
  bool FontBold = false;
  TColor FontColor = 0, Color = 0;
  TAlign Alignment = TAlign::Left;
  bool Sunken = false, Transparent = false;
  // Page control.
  const TControl* ActivePage = nullptr;
  // Spin edit.
  int64_t Min = 0, Max = 0, Increment = 0;
  bool EditorEnabled = false;
  // Spin edit and edit.
  std::string Text;
  // Combo box.
  std::vector<std::string> Items;
  int ItemIndex = -1;
  // Gauge.
  int Position = 0;
  bool Vertical = false;
  TColor LowColor = 0, HighColor = 0;
  // Led.
  bool Active = false;
  // String grid.
  int Cols = 0, Rows = 0, RowHeight = 0, Row = 0, TopRow = 0;
  std::vector<int> ColWidths;
  std::vector<std::string> Cells;

  bool operator==(const ControlState&) const = default;
};

ControlState Capture(const TControl& c);

class ControlSnapshot;

class FuzzProgram {
 public:
  // Where each input starts: the form built but not yet created, or created (the first
  // request sent).
  enum class Stage { Built, Started };
  using Input = std::function<void(test::Harness&, const uint8_t*, size_t)>;
  // Puts back what an input changed besides the controls.
  using PutBack = std::function<void(test::Harness&)>;

  // A program built afresh for every input. Its owners hold references into the program, so a
  // program after any input cannot be put back member by member.
  FuzzProgram(Stage stage, Input input);
  // One program for all inputs, for inputs that change only controls and what `putBack`
  // restores: after each input the controls are set back to their state at `stage`, then
  // `putBack` runs.
  FuzzProgram(Stage stage, Input input, PutBack putBack);
  ~FuzzProgram();

  // Runs the input. Every n-th input (VerifyEvery) also runs on a freshly built program, and
  // the run stops if the two differ, so an input whose outcome depends on anything but its
  // bytes cannot go unnoticed; a kept program, once put back, must then not differ from a
  // fresh one either.
  void Run(const uint8_t* data, size_t size);
  // Runs the input and verifies it, whatever n.
  void RunVerified(const uint8_t* data, size_t size);
  // n of LOT5_FUZZ_VERIFY=n, 1024 by default, 0 never.
  static uint64_t VerifyEvery();

 private:
  void BuildProgram();
  void Execute(const uint8_t* data, size_t size, bool verify);
  void Verify(const uint8_t* data, size_t size, uint64_t index);
  void VerifyPutBack(uint64_t index);

  Stage stage_;
  Input input_;
  PutBack putBack_;
  std::unique_ptr<test::TempFolder> folder_;
  std::unique_ptr<test::Harness> h_;
  std::unique_ptr<ControlSnapshot> snapshot_;
  uint64_t runs_ = 0;
  uint64_t verifyEvery_ = 1024;
};

}  // namespace lot5::fuzz
