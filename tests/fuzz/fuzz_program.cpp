/*
 * Runs fuzz inputs, one at a time, against a program held in a test harness and makes it ready for
 * the next one. Given a put-back function it keeps the same program, restoring the controls from a
 * snapshot and leaving the rest to that function; otherwise it builds a new program after each
 * input. On selected runs the input is repeated on a fresh program and the two are compared, and a
 * kept program is compared again once put back. A difference aborts the process, which libFuzzer
 * reports as a crash.
 */
#include "fuzz_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "control_snapshot.h"

namespace lot5::fuzz {

using test::Harness;

void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** %s\n", what.c_str());
  // Never returns, so callers need no path for going on after a failure.
  std::abort();
}

void WriteInputFile(const std::string& path, std::string_view bytes) {
  // O_TRUNC drops the previous content: 4 bytes written over a 10-byte file leave 4, and an empty
  // input leaves an empty file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + path);
  while (!bytes.empty()) {
    // write may take fewer bytes than offered, so the part taken is cut off and the loop offers
    // the rest.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) Fail("cannot write " + path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(fd);
}

// Reads the common properties, then those of each kind the control turns out to be. Fields of
// other kinds keep their initial values, so two captures of like controls can be compared whole.
// Text serves both spin edits and plain edits.
ControlState Capture(const TControl& c) {
  ControlState s;
  s.Left = c.Left();
  s.Top = c.Top();
  s.Width = c.Width();
  s.Height = c.Height();
  s.Enabled = c.Enabled();
  s.Visible = c.Visible();
  s.Caption = c.Caption();
  s.Hint = c.Hint();
  s.FontName = c.Font().Name;
  s.FontSize = c.Font().Size;
  s.FontBold = c.Font().Bold;
  s.FontColor = c.Font().Color;
  s.Color = c.Color();
  s.Alignment = c.Alignment();
  s.Sunken = c.Sunken();
  s.Transparent = c.Transparent();
  if (const auto* p = dynamic_cast<const TPageControl*>(&c)) s.ActivePage = p->ActivePage();
  if (const auto* e = dynamic_cast<const TSpinEdit*>(&c)) {
    s.Min = e->MinValue();
    s.Max = e->MaxValue();
    s.Increment = e->Increment();
    s.EditorEnabled = e->EditorEnabled();
    s.Text = e->Text();
  }
  if (const auto* b = dynamic_cast<const TComboBox*>(&c)) {
    s.Items = b->Items();
    s.ItemIndex = b->ItemIndex();
  }
  if (const auto* e = dynamic_cast<const TEdit*>(&c)) s.Text = e->Text();
  if (const auto* g = dynamic_cast<const TGauge*>(&c)) {
    s.Position = g->Position();
    s.Vertical = g->Vertical();
    s.LowColor = g->LowColor();
    s.HighColor = g->HighColor();
  }
  if (const auto* l = dynamic_cast<const TLed*>(&c)) s.Active = l->Active();
  if (const auto* g = dynamic_cast<const TStringGrid*>(&c)) {
    s.Cols = g->ColCount();
    s.Rows = g->RowCount();
    s.ColWidths = g->ColWidths();
    s.RowHeight = g->DefaultRowHeight();
    // Row by row, the order in which ControlSnapshot::Restore reads them back.
    for (int r = 0; r < s.Rows; ++r) {
      for (int col = 0; col < s.Cols; ++col) s.Cells.push_back(g->Cell(col, r));
    }
    s.Row = g->Row();
    s.TopRow = g->TopRow();
  }
  return s;
}

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  // Exactly enough for two digits, a space and the terminating zero.
  char b[4];
  for (uint8_t x : bytes) {
    std::snprintf(b, sizeof b, "%02X ", x);
    s += b;
  }
  return s;
}

// The first difference between two programs after the same input, or empty.
std::string Difference(Harness& a, Harness& b) {
  const auto& sa = a.Port.Sent;
  const auto& sb = b.Port.Sent;
  // Runs to the longer list, so a surplus request counts as a difference: with 3 sent against 2,
  // index 2 is reported against "none". The bounds are tested before either element is read.
  for (size_t i = 0; i < std::max(sa.size(), sb.size()); ++i) {
    if (i >= sa.size() || i >= sb.size() || sa[i].Time != sb[i].Time ||
        sa[i].Bytes != sb[i].Bytes) {
      return "request " + std::to_string(i) + ": " +
             (i < sa.size() ? std::to_string(sa[i].Time) + " ms " + Hex(sa[i].Bytes) : "none") +
             " against " +
             (i < sb.size() ? std::to_string(sb[i].Time) + " ms " + Hex(sb[i].Bytes) : "none");
    }
  }
  if (a.Dialogs.MessageBoxes != b.Dialogs.MessageBoxes) return "message boxes";
  if (a.Dialogs.Errors != b.Dialogs.Errors) return "errors shown";
  if (a.Dialogs.Questions != b.Dialogs.Questions) return "questions asked";
  if (a.Process.ExitCode != b.Process.ExitCode || a.Process.ExitTime != b.Process.ExitTime) {
    return "process exit";
  }
  if (a.Clock.Now() != b.Clock.Now()) return "virtual time";
  for (int t = 0; t < kTimerCount; ++t) {
    const auto id = static_cast<TimerId>(t);
    if (a.Clock.TimerDue(id) != b.Clock.TimerDue(id) ||
        a.Clock.TimerInterval(id) != b.Clock.TimerInterval(id)) {
      return "Timer" + std::to_string(t + 1);
    }
  }
  const TLink& la = a.Form().Link;
  const TLink& lb = b.Form().Link;
  if (la.State() != lb.State() || la.RepeatCount() != lb.RepeatCount() ||
      la.AwaitingAnswer() != lb.AwaitingAnswer()) {
    return "link state or retry counters";
  }
  const TTankTable& ta = a.Form().TankTable.Table;
  const TTankTable& tb = b.Form().TankTable.Table;
  if (ta.PointCount != tb.PointCount || ta.Volume != tb.Volume || ta.LevelCode != tb.LevelCode ||
      ta.Frequency != tb.Frequency || ta.Slope != tb.Slope) {
    return "tank table";
  }
  const auto& ca = a.Form().AllControls();
  const auto& cb = b.Form().AllControls();
  // The loop below pairs the controls by position, so the counts must agree first.
  if (ca.size() != cb.size()) return "number of controls";
  for (size_t i = 0; i < ca.size(); ++i) {
    ControlState x = Capture(*ca[i]);
    ControlState y = Capture(*cb[i]);
    // A page is named by its place among the controls, not by its address.
    for (ControlState* s : {&x, &y}) s->ActivePage = nullptr;
    // ActivePage is cleared in both copies, so the pages are compared here by name, with no active
    // page counting as an empty name.
    const auto pa = dynamic_cast<const TPageControl*>(ca[i]);
    const auto pb = dynamic_cast<const TPageControl*>(cb[i]);
    if (pa && pb &&
        (pa->ActivePage() ? pa->ActivePage()->Name() : "") !=
            (pb->ActivePage() ? pb->ActivePage()->Name() : "")) {
      return "control " + ca[i]->Name() + " (active page)";
    }
    if (!(x == y)) return "control " + ca[i]->Name();
  }
  // An empty text means equal; both callers test for that.
  return {};
}

// Builds the program, and creates it for Started.
void Build(FuzzProgram::Stage stage, Harness& h) {
  if (stage == FuzzProgram::Stage::Started) {
    h.Start();
  } else {
    h.Build();
  }
}

}  // namespace

uint64_t FuzzProgram::VerifyEvery() {
  // The environment is read once, on the first call. Without the variable the interval is 1024; 0,
  // or text that does not start with a number, gives 0 and turns off the periodic checks in Run.
  static const uint64_t every = [] {
    const char* v = std::getenv("LOT5_FUZZ_VERIFY");
    return v ? std::strtoull(v, nullptr, 10) : uint64_t{1024};
  }();
  return every;
}

// The empty put-back function selects a new program for each input.
FuzzProgram::FuzzProgram(Stage stage, Input input) : FuzzProgram(stage, std::move(input), {}) {}

FuzzProgram::FuzzProgram(Stage stage, Input input, PutBack putBack)
    : stage_(stage),
      input_(std::move(input)),
      putBack_(std::move(putBack)),
      verifyEvery_(VerifyEvery()) {
  // Called from the body because it reads stage_ and putBack_, which must be set by then.
  BuildProgram();
}

FuzzProgram::~FuzzProgram() = default;

void FuzzProgram::BuildProgram() {
  // Released in order of dependence: the snapshot points to controls of the harness, and the
  // harness works in the folder, which is replaced after it is gone.
  snapshot_.reset();
  h_.reset();
  folder_ = std::make_unique<test::TempFolder>();
  h_ = std::make_unique<Harness>(folder_->Path());
  Build(stage_, *h_);
  // Taken last, so the recorded state is that of the program as built, or as started for Started.
  if (putBack_) snapshot_ = std::make_unique<ControlSnapshot>(h_->Form().AllControls());
}

void FuzzProgram::Run(const uint8_t* data, size_t size) {
  // The test for 0 comes first and guards the remainder. With 1024, the runs checked are those
  // where runs_ is 0, 1024, 2048 and so on.
  Execute(data, size, verifyEvery_ != 0 && runs_ % verifyEvery_ == 0);
}

void FuzzProgram::RunVerified(const uint8_t* data, size_t size) {
  Execute(data, size, true);
}

void FuzzProgram::Execute(const uint8_t* data, size_t size, bool verify) {
  const uint64_t index = runs_++;
  input_(*h_, data, size);
  // Must come before any putting back or rebuilding, while the program still shows what the input
  // did.
  if (verify) Verify(data, size, index);
  if (putBack_) {
    snapshot_->PutBack();
    // Runs after the snapshot, so a control it changes is noted again and set back after the next
    // input too.
    putBack_(*h_);
    if (verify) VerifyPutBack(index);
    return;
  }
  // The next program is built right away, so what this input allocated is freed within its run
  // and libFuzzer's leak check does not take the program kept for the next input for a leak.
  BuildProgram();
}

void FuzzProgram::Verify(const uint8_t* data, size_t size, uint64_t index) {
  // A folder of its own keeps the files of the two programs apart. Declared before the harness, it
  // is destroyed after it.
  test::TempFolder folder;
  Harness fresh(folder.Path());
  Build(stage_, fresh);
  input_(fresh, data, size);
  // For a kept program this finds state left over from earlier inputs; for a rebuilt one, both
  // started fresh, so it finds outcomes that vary between runs.
  const std::string d = Difference(*h_, fresh);
  if (!d.empty()) {
    Fail(std::string(putBack_ ? "The kept program and a freshly built one"
                              : "Two freshly built programs") +
         " differ after input " + std::to_string(index) + " in: " + d +
         ". The outcome depends on something besides the input.");
  }
}

void FuzzProgram::VerifyPutBack(uint64_t index) {
  test::TempFolder folder;
  Harness fresh(folder.Path());
  Build(stage_, fresh);
  // No input is run on the fresh program here. Difference also looks at requests sent, dialogs,
  // virtual time, timers, link and tank table, which the snapshot does not cover, so putBack_ has
  // to reset those.
  const std::string d = Difference(*h_, fresh);
  if (!d.empty()) {
    Fail("The kept program, put back after input " + std::to_string(index) +
         ", differs from a freshly built one in: " + d + ".");
  }
}

}  // namespace lot5::fuzz

// A smaller quarantine than AddressSanitizer's 256 MB: inputs are small and freed within their
// run, and a large quarantine only makes every run touch fresh memory.
extern "C" const char* __asan_default_options() {
  // AddressSanitizer calls this while starting up, and settings in ASAN_OPTIONS take precedence
  // over it.
  return "quarantine_size_mb=32";
}
