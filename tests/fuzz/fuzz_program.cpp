#include "fuzz_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lot5::fuzz {

using test::Harness;

void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** %s\n", what.c_str());
  std::abort();
}

void WriteInputFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + path);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) Fail("cannot write " + path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(fd);
}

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
    for (int r = 0; r < s.Rows; ++r) {
      for (int col = 0; col < s.Cols; ++col) s.Cells.push_back(g->Cell(col, r));
    }
    s.Row = g->Row();
    s.TopRow = g->TopRow();
  }
  return s;
}

void Apply(TControl& c, const ControlState& s, const std::vector<const std::string*>* places) {
  c.SetBounds(s.Left, s.Top, s.Width, s.Height);
  c.SetEnabled(s.Enabled);
  c.SetVisible(s.Visible);
  c.SetCaption(s.Caption);
  c.SetHint(s.Hint);
  const TFont& f = c.Font();
  if (f.Name != s.FontName || f.Size != s.FontSize || f.Bold != s.FontBold ||
      f.Color != s.FontColor) {
    c.SetFont({s.FontName, s.FontSize, s.FontBold, s.FontColor});
  }
  c.SetColor(s.Color);
  c.SetAlignment(s.Alignment);
  c.SetSunken(s.Sunken);
  c.SetTransparent(s.Transparent);
  if (auto* p = dynamic_cast<TPageControl*>(&c))
    p->SetActivePage(const_cast<TControl*>(s.ActivePage));
  if (auto* e = dynamic_cast<TSpinEdit*>(&c)) {
    if (e->MinValue() != s.Min || e->MaxValue() != s.Max || e->Increment() != s.Increment) {
      e->SetRange(s.Min, s.Max, s.Increment);
    }
    // The text goes back as it was, typed or not.
    e->SetEditorEnabled(true);
    e->TypeText(s.Text);
    e->SetEditorEnabled(s.EditorEnabled);
  }
  if (auto* b = dynamic_cast<TComboBox*>(&c)) {
    if (b->Items() != s.Items) b->SetItems(s.Items);
    b->SetItemIndex(s.ItemIndex);
  }
  if (auto* e = dynamic_cast<TEdit*>(&c)) e->SetText(s.Text);
  if (auto* g = dynamic_cast<TGauge*>(&c)) {
    g->SetPosition(s.Position);
    if (g->Vertical() != s.Vertical) g->SetVertical(s.Vertical);
    if (g->LowColor() != s.LowColor || g->HighColor() != s.HighColor) {
      g->SetColors(s.LowColor, s.HighColor);
    }
  }
  if (auto* l = dynamic_cast<TLed*>(&c)) l->SetActive(s.Active);
  if (auto* g = dynamic_cast<TStringGrid*>(&c)) {
    if (g->ColCount() != s.Cols || g->RowCount() != s.Rows) g->SetSize(s.Cols, s.Rows);
    if (g->ColWidths() != s.ColWidths) g->SetColWidths(s.ColWidths);
    if (g->DefaultRowHeight() != s.RowHeight) g->SetDefaultRowHeight(s.RowHeight);
    const size_t n = s.Cells.size();
    if (places && places->size() == n && n > 0 && g->ColCount() == s.Cols &&
        &g->Cell(0, 0) == (*places)[0] && &g->Cell(s.Cols - 1, s.Rows - 1) == (*places)[n - 1]) {
      // The cells are where they were saved: compare them in place, which is much cheaper than
      // a thousand calls into the instrumented model.
      for (size_t k = 0; k < n; ++k) {
        if (*(*places)[k] != s.Cells[k]) {
          g->SetCell(static_cast<int>(k % s.Cols), static_cast<int>(k / s.Cols), s.Cells[k]);
        }
      }
    } else {
      for (int r = 0; r < s.Rows; ++r) {
        for (int col = 0; col < s.Cols; ++col) g->SetCell(col, r, s.Cells[r * s.Cols + col]);
      }
    }
    g->SetRow(s.Row);
    g->SetTopRow(s.TopRow);
  }
}

namespace {

// Replaces an object by a copy of its saved state in the same place, so that everything
// holding a reference to it stays valid (the form's owners hold references to the form).
template <class T>
void PutBack(T& live, const T& saved) {
  std::destroy_at(&live);
  std::construct_at(&live, saved);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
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
  const auto& ca = a.Form().AllControls();
  const auto& cb = b.Form().AllControls();
  if (ca.size() != cb.size()) return "number of controls";
  for (size_t i = 0; i < ca.size(); ++i) {
    ControlState x = Capture(*ca[i]);
    ControlState y = Capture(*cb[i]);
    // A page is named by its place among the controls, not by its address.
    for (ControlState* s : {&x, &y}) s->ActivePage = nullptr;
    const auto pa = dynamic_cast<const TPageControl*>(ca[i]);
    const auto pb = dynamic_cast<const TPageControl*>(cb[i]);
    if (pa && pb &&
        (pa->ActivePage() ? pa->ActivePage()->Name() : "") !=
            (pb->ActivePage() ? pb->ActivePage()->Name() : "")) {
      return "control " + ca[i]->Name() + " (active page)";
    }
    if (!(x == y)) return "control " + ca[i]->Name();
  }
  return {};
}

}  // namespace

struct FuzzProgram::Saved {
  TVirtualClock Clock;
  test::FakeSerialPort Port;
  test::FakeDialogs Dialogs;
  test::FakePortList PortList;
  test::FakeProcess Process;
  std::vector<ControlState> Controls;
};

FuzzProgram::FuzzProgram(Stage stage, Input input) : stage_(stage), input_(std::move(input)) {
  if (const char* v = std::getenv("LOT5_FUZZ_VERIFY")) verifyEvery_ = std::strtoull(v, nullptr, 10);
  Save();
}

FuzzProgram::~FuzzProgram() = default;

void FuzzProgram::Save() {
  h_.reset();
  folder_ = std::make_unique<test::TempFolder>();
  h_ = std::make_unique<Harness>(folder_->Path());
  TForm1& f = stage_ == Stage::Started ? h_->Start() : h_->Build();
  controls_ = f.AllControls();
  dirty_.assign(controls_.size(), 0);
  dirtyList_.clear();
  std::vector<ControlState> states;
  cellPlaces_.assign(controls_.size(), {});
  for (size_t i = 0; i < controls_.size(); ++i) {
    states.push_back(Capture(*controls_[i]));
    if (const auto* g = dynamic_cast<const TStringGrid*>(controls_[i])) {
      for (int r = 0; r < g->RowCount(); ++r) {
        for (int col = 0; col < g->ColCount(); ++col) cellPlaces_[i].push_back(&g->Cell(col, r));
      }
    }
    controls_[i]->OnChange = [this, i] {
      if (!dirty_[i]) {
        dirty_[i] = 1;
        dirtyList_.push_back(i);
      }
    };
  }
  saved_.reset(new Saved{h_->Clock, h_->Port, h_->Dialogs, h_->PortList, h_->Process,
                         std::move(states)});
}

void FuzzProgram::Restore() {
  // The owners hold references into the program they belong to, so a program is not put back
  // member by member: the next input gets a program built afresh.
  Save();
}

void FuzzProgram::Run(const uint8_t* data, size_t size) {
  input_(*h_, data, size);
  if (verifyEvery_ != 0 && runs_ % verifyEvery_ == 0) Verify(data, size);
  ++runs_;
  // Putting the program back right away frees within this run what the input allocated, so
  // libFuzzer's leak check does not take the state kept for the next input for a leak.
  if (h_->Form().Terminated()) {
    Save();  // a form that ended its process cannot be put back (the end is private to it)
  } else {
    Restore();
  }
}

void FuzzProgram::Verify(const uint8_t* data, size_t size) {
  test::TempFolder folder;
  Harness fresh(folder.Path());
  if (stage_ == Stage::Started) {
    fresh.Start();
  } else {
    fresh.Build();
  }
  input_(fresh, data, size);
  const std::string d = Difference(*h_, fresh);
  if (!d.empty()) {
    Fail("The program put back to its saved state and a freshly built one differ after input " +
         std::to_string(runs_) + " in: " + d +
         ". State that FuzzProgram does not put back leaked from an earlier input.");
  }
}

}  // namespace lot5::fuzz

// A smaller quarantine than AddressSanitizer's 256 MB: inputs are small and freed within their
// run, and a large quarantine only makes every run touch fresh memory.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32";
}
