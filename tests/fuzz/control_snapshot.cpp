/*
 * Takes the state of a set of controls once and later returns the changed ones to it. The
 * constructor captures each control and wraps its OnChange, so that a change leaves the control's
 * index in a list. PutBack walks that list, writes the captured state back and compares the
 * result, leaving unlisted controls alone. A change that does not reach OnChange is therefore not
 * undone.
 */
#include "control_snapshot.h"

namespace lot5::fuzz {

// Keeps the raw pointers, so the controls must be non-null and still exist when PutBack runs.
ControlSnapshot::ControlSnapshot(const std::vector<TControl*>& controls) {
  entries_.reserve(controls.size());
  for (TControl* c : controls) {
    Entry e;
    e.Control = c;
    // The casts are made once here; a pointer stays null when the control is not of that kind, and
    // Matches and Restore choose their extra fields by testing it.
    e.Pages = dynamic_cast<TPageControl*>(c);
    e.Spin = dynamic_cast<TSpinEdit*>(c);
    e.Combo = dynamic_cast<TComboBox*>(c);
    e.Edit = dynamic_cast<TEdit*>(c);
    e.Gauge = dynamic_cast<TGauge*>(c);
    e.Led = dynamic_cast<TLed*>(c);
    e.Grid = dynamic_cast<TStringGrid*>(c);
    e.State = Capture(*c);
    entries_.push_back(std::move(e));
  }
  // Sized before the hooks go in, because they index it.
  isChanged_.assign(entries_.size(), false);
  for (size_t i = 0; i < entries_.size(); ++i) {
    TControl& c = *entries_[i].Control;
    // The hook holds this object's address, so the snapshot must stay in place while the controls
    // can report changes. The handler found here is kept and still runs, after the change is
    // noted.
    c.OnChange = [this, i, hook = std::move(c.OnChange)] {
      // A control that changes three times is listed once, at its first change.
      if (!isChanged_[i]) {
        isChanged_[i] = true;
        changed_.push_back(i);
      }
      if (hook) hook();
    };
  }
}

namespace {

bool SameFont(const TFont& f, const ControlState& s) {
  return f.Name == s.FontName && f.Size == s.FontSize && f.Bold == s.FontBold &&
         f.Color == s.FontColor;
}

}  // namespace

// What Capture reads but a grid's cells, compared in place.
bool ControlSnapshot::Matches(const Entry& e) {
  const TControl& c = *e.Control;
  const ControlState& s = e.State;
  if (c.Left() != s.Left || c.Top() != s.Top || c.Width() != s.Width || c.Height() != s.Height ||
      c.Enabled() != s.Enabled || c.Visible() != s.Visible || c.Caption() != s.Caption ||
      c.Hint() != s.Hint || !SameFont(c.Font(), s) || c.Color() != s.Color ||
      c.Alignment() != s.Alignment || c.Sunken() != s.Sunken || c.Transparent() != s.Transparent) {
    return false;
  }
  if (e.Pages && e.Pages->ActivePage() != s.ActivePage) return false;
  if (e.Spin && (e.Spin->MinValue() != s.Min || e.Spin->MaxValue() != s.Max ||
                 e.Spin->Increment() != s.Increment || e.Spin->EditorEnabled() != s.EditorEnabled ||
                 e.Spin->Text() != s.Text)) {
    return false;
  }
  if (e.Combo && (e.Combo->Items() != s.Items || e.Combo->ItemIndex() != s.ItemIndex)) {
    return false;
  }
  if (e.Edit && e.Edit->Text() != s.Text) return false;
  if (e.Gauge && (e.Gauge->Position() != s.Position || e.Gauge->Vertical() != s.Vertical ||
                  e.Gauge->LowColor() != s.LowColor || e.Gauge->HighColor() != s.HighColor)) {
    return false;
  }
  if (e.Led && e.Led->Active() != s.Active) return false;
  if (const TStringGrid* g = e.Grid) {
    if (g->ColCount() != s.Cols || g->RowCount() != s.Rows || g->ColWidths() != s.ColWidths ||
        g->DefaultRowHeight() != s.RowHeight || g->Row() != s.Row || g->TopRow() != s.TopRow) {
      return false;
    }
  }
  return true;
}

void ControlSnapshot::Restore(const Entry& e) {
  TControl& c = *e.Control;
  const ControlState& s = e.State;
  c.SetBounds(s.Left, s.Top, s.Width, s.Height);
  c.SetEnabled(s.Enabled);
  c.SetVisible(s.Visible);
  c.SetCaption(s.Caption);
  c.SetHint(s.Hint);
  if (!SameFont(c.Font(), s)) c.SetFont({s.FontName, s.FontSize, s.FontBold, s.FontColor});
  c.SetColor(s.Color);
  c.SetAlignment(s.Alignment);
  c.SetSunken(s.Sunken);
  c.SetTransparent(s.Transparent);
  // Another page would run the handler of the page shown: that is no putting back.
  if (e.Pages && e.Pages->ActivePage() != s.ActivePage) {
    Fail("an input changed the page shown by " + c.Name());
  }
  if (TSpinEdit* x = e.Spin) {
    if (x->MinValue() != s.Min || x->MaxValue() != s.Max || x->Increment() != s.Increment) {
      x->SetRange(s.Min, s.Max, s.Increment);
    }
    // The text goes back as typed into the box: every text a box holds is one typing gives.
    if (x->Text() != s.Text) {
      // Typing is preceded by enabling the editor, so the captured flag can only be put back after
      // the text.
      x->SetEditorEnabled(true);
      x->TypeText(s.Text);
    }
    if (x->EditorEnabled() != s.EditorEnabled) x->SetEditorEnabled(s.EditorEnabled);
  }
  if (TComboBox* x = e.Combo) {
    if (x->Items() != s.Items) x->SetItems(s.Items);
    // The index refers to the captured items, so the list goes back first.
    x->SetItemIndex(s.ItemIndex);
  }
  if (e.Edit) e.Edit->SetText(s.Text);
  if (TGauge* x = e.Gauge) {
    x->SetPosition(s.Position);
    if (x->Vertical() != s.Vertical) x->SetVertical(s.Vertical);
    if (x->LowColor() != s.LowColor || x->HighColor() != s.HighColor) {
      x->SetColors(s.LowColor, s.HighColor);
    }
  }
  if (e.Led) e.Led->SetActive(s.Active);
  if (TStringGrid* g = e.Grid) {
    TControl::TUpdate batch(*g);
    if (g->ColCount() != s.Cols || g->RowCount() != s.Rows) g->SetSize(s.Cols, s.Rows);
    if (g->ColWidths() != s.ColWidths) g->SetColWidths(s.ColWidths);
    if (g->DefaultRowHeight() != s.RowHeight) g->SetDefaultRowHeight(s.RowHeight);
    // Cells were captured row by row: with 4 columns, column 1 of row 2 is at 2 * 4 + 1 = 9.
    size_t i = 0;
    for (int r = 0; r < s.Rows; ++r) {
      for (int col = 0; col < s.Cols; ++col) g->SetCell(col, r, s.Cells[i++]);
    }
    g->SetRow(s.Row);
    // Compared after the row is selected, so any scrolling that causes is undone too.
    if (g->TopRow() != s.TopRow) g->SetTopRow(s.TopRow);
  }
}

void ControlSnapshot::PutBack() {
  // The flags stay set during this loop: a listed control that reports a change while being
  // restored is not appended to the vector being iterated, which could invalidate the iteration.
  for (const size_t i : changed_) {
    const Entry& e = entries_[i];
    Restore(e);
    // Reading the control again catches a setter that adjusted or ignored the captured value.
    if (!Matches(e)) Fail("control " + e.Control->Name() + " cannot be put back");
  }
  // Restoring changed them once more.
  for (const size_t i : changed_) isChanged_[i] = false;
  changed_.clear();
}

}  // namespace lot5::fuzz
