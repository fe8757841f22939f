/*
 * Keeps the state of the window's controls and reports changes through Changed(), which calls
 * OnChange at once or holds it back during an update. Many setters return early on an equal value,
 * so setting the same state again causes no rendering. Operator actions such as Click, Choose and
 * the spin arrows have handlers of their own, separate from OnChange. The spin editor adds the
 * most rules: its text, the last value held and the typed flag together decide what leaving the
 * box or pressing an arrow does.
 */
#include "controls/controls.h"

#include <algorithm>
#include <limits>

namespace lot5 {

TControl::TControl(TControlKind kind, std::string name, TControl* parent)
    : kind_(kind), name_(std::move(name)), parent_(parent) {
  // The parent stores a bare pointer without owning it, and nothing takes it off the list again,
  // so a child has to live as long as Children() is used.
  if (parent_) parent_->children_.push_back(this);
}

void TControl::Changed() {
  if (updating_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  if (OnChange) OnChange();
}

void TControl::EndUpdate() {
  // The order of the tests matters: an unmatched call stops before the decrement, an inner
  // EndUpdate stops while the count is above zero, and the outermost one goes on only if something
  // changed. Two nested updates around three changes give one OnChange.
  if (updating_ == 0 || --updating_ > 0 || !changedWhileUpdating_) return;
  // Reset before Changed(), so a handler that opens an update of its own starts with a clear flag.
  changedWhileUpdating_ = false;
  Changed();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
}

#define LOT5_SETTER(Name, field)           \
  void TControl::Name(decltype(field) v) { \
    if (field == v) return;                \
    field = v;                             \
    Changed();                             \
  }
LOT5_SETTER(SetEnabled, enabled_)
LOT5_SETTER(SetVisible, visible_)
LOT5_SETTER(SetColor, color_)
LOT5_SETTER(SetAlignment, alignment_)
LOT5_SETTER(SetSunken, sunken_)
LOT5_SETTER(SetTransparent, transparent_)
#undef LOT5_SETTER

void TControl::SetCaption(const std::string& v) {
  if (caption_ == v) return;
  caption_ = v;
  Changed();
}

void TControl::SetHint(const std::string& v) {
  if (hint_ == v) return;
  hint_ = v;
  Changed();
}

// Notifies even for an equal font, since TFont has no comparison.
void TControl::SetFont(const TFont& f) {
  font_ = f;
  Changed();
}

// The walk covers the control and its ancestors, so a button on a hidden or disabled panel does
// not respond although its own flags are set.
void TControl::Click() {
  for (const TControl* c = this; c; c = c->Parent()) {
    if (!c->Enabled() || !c->Visible()) return;
  }
  if (OnClick) OnClick();
}

void TPageControl::SetActivePage(TControl* page) {
  if (active_ == page) return;
  active_ = page;
  Changed();
  // Runs after active_ is set, so the handler sees the new page; clearing the page with null
  // raises OnChange alone.
  if (OnPageShow && page) OnPageShow(page);
}

void TPageControl::SelectPage(TControl* page) {
  // A locked page control takes no choice, as its tabs cannot be clicked then.
  if (page && page->Enabled() && Enabled()) SetActivePage(page);
}

// The shown text is not limited here; that waits for SetValue or for leaving the box after typing.
void TSpinEdit::SetRange(int64_t min, int64_t max, int64_t increment) {
  min_ = min;
  max_ = max;
  increment_ = increment;
  Changed();
}

void TSpinEdit::SetMinValue(int64_t min) {
  if (min == min_) return;
  min_ = min;
  Changed();
}

void TSpinEdit::SetMaxValue(int64_t max) {
  if (max == max_) return;
  max_ = max;
  Changed();
}

void TSpinEdit::SetEditorEnabled(bool v) {
  editorEnabled_ = v;
  Changed();
}

int64_t TSpinEdit::Limit(int64_t v) const {
  // A box never given a range takes any value. Where the minimum has reached or passed the
  // maximum (a volume editor after a row at the top of the scale) the maximum holds: the
  // editors stop there.
  if (min_ == 0 && max_ == 0) return v;
  // The maximum is applied last and so wins: with min 120 and max 100, a value of 50 becomes 120
  // and then 100. std::clamp would be undefined for such limits.
  return std::min(std::max(v, min_), max_);
}

// Bypasses Limit and clears typed_, so Correct() leaves a design value outside the range alone.
void TSpinEdit::SetInitialValue(int64_t v) {
  text_ = std::to_string(v);
  held_ = v;
  typed_ = false;
  Changed();
}

bool IsTypedInteger(std::string_view text, bool negativeAllowed) {
  if (negativeAllowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int64_t> TypedInteger(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || !IsTypedInteger(text, false)) return std::nullopt;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Accumulated towards the sign's end, so the most negative value reads too.
  int64_t v = 0;
  for (const char c : text) {
    const int digit = c - '0';
    if (negative) {
      // The limit is tested before multiplying. At v = -922337203685477580 a digit 8 still fits
      // and gives exactly the minimum, while a 9 returns the minimum early.
      if (v < (std::numeric_limits<int64_t>::min() + digit) / 10) {
        return std::numeric_limits<int64_t>::min();
      }
      v = v * 10 - digit;
    } else {
      if (v > (kMax - digit) / 10) return kMax;
      v = v * 10 + digit;
    }
  }
  return v;
}

bool TSpinEdit::Accepts(std::string_view text) const {
  return IsTypedInteger(text, min_ < 0);
}

std::optional<int64_t> TSpinEdit::Value() const {
  return TypedInteger(text_);
}

// Refuses a number outside the limits instead of moving it to the nearest one, so a handler does
// not use a value the operator has not seen.
std::optional<int64_t> TSpinEdit::ValidValue() const {
  const auto v = Value();
  if (!v || Limit(*v) != *v) return std::nullopt;
  return v;
}

void TSpinEdit::SetValue(int64_t v) {
  // held_ and typed_ are updated before the early return, because a typed number already within
  // the limits must also stop counting as typed. The comparison is on text, so a typed "007" is
  // rewritten as "7".
  held_ = Limit(v);
  typed_ = false;
  const std::string t = std::to_string(held_);
  if (t == text_) return;
  text_ = t;
  Changed();
}

void TSpinEdit::Correct() {
  const auto v = Value();
  // With a range of 1..3000 a typed "5000" becomes "3000"; an empty box stays empty.
  if (typed_ && v) SetValue(*v);
}

bool TSpinEdit::TypeText(const std::string& text) {
  if (!editorEnabled_ || !Accepts(text)) return false;
  // Set even when the text is the same: typing an out-of-range design value again makes it subject
  // to the limits on leaving.
  typed_ = true;
  if (text == text_) return true;
  text_ = text;
  Changed();
  return true;
}

namespace {
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
}  // namespace

int64_t SaturatingAdd(int64_t a, int64_t b) {
  // The comparison is rearranged so that it cannot overflow itself.
  if (b > 0 && a > kInt64Max - b) return kInt64Max;
  if (b < 0 && a < kInt64Min - b) return kInt64Min;
  return a + b;
}

void TSpinEdit::StepUp() {
  const std::string before = text_;
  SetValue(SaturatingAdd(Shown(), increment_));
  // OnStep follows the text, so an arrow pressed at the limit is silent. An empty box holding 40
  // with an increment of 5 steps to 45.
  if (text_ != before && OnStep) OnStep();
}

void TSpinEdit::StepDown() {
  const std::string before = text_;
  const int64_t v = Shown();
  // Tested here because negating increment_ to reuse SaturatingAdd would itself overflow for the
  // most negative increment.
  if (increment_ > 0 && v < kInt64Min + increment_) {
    SetValue(kInt64Min);
  } else if (increment_ < 0 && v > kInt64Max + increment_) {
    SetValue(kInt64Max);
  } else {
    SetValue(v - increment_);
  }
  if (text_ != before && OnStep) OnStep();
}

void TSpinEdit::Exit() {
  // Comes first so that OnExit reads the limited number.
  Correct();
  if (OnExit) OnExit();
}

void TComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // An index still in range is kept, even if it now points at a different text.
  if (index_ >= static_cast<int>(items_.size())) index_ = -1;
  Changed();
}

void TComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (i == index_) return;
  index_ = i;
  Changed();
}

void TComboBox::SetText(const std::string& t) {
  // Restricted to the items: other text is not taken, so the index never becomes -1 by typing.
  const auto it = std::find(items_.begin(), items_.end(), t);
  if (it != items_.end()) SetItemIndex(static_cast<int>(it - items_.begin()));
}

void TComboBox::Choose(int i) {
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  SetItemIndex(i);
  // Raised also when the same item is picked again, where SetItemIndex stays silent.
  if (OnSelect) OnSelect();
}

namespace {
bool StartsCharacter(char c) {
  // UTF-8 continuation bytes have the form 10xxxxxx: in D0 94, the letter Д, D0 starts a character
  // and 94 does not.
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Cuts UTF-8 text after `max` characters.
std::string CutChars(const std::string& s, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (StartsCharacter(s[i])) {
      // Cuts at the first byte of the character that is too many, so a multi-byte one is not
      // split; 31 Cyrillic letters with max 30 leave 60 bytes.
      if (chars == max) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}
}  // namespace

size_t TEdit::Length(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), StartsCharacter));
}

void TEdit::SetText(const std::string& t) {
  const std::string cut = CutChars(t, MaxLength);
  // Compared after the cut, so text added beyond the limit causes no change.
  if (cut == text_) return;
  text_ = cut;
  Changed();
}

void TEdit::Exit() {
  if (OnExit) OnExit();
}

void TGauge::SetPosition(int64_t p) {
  // Clamped before narrowing to int, so a huge value cannot wrap: 117 gives 100 and -3 gives 0.
  const int v = static_cast<int>(std::clamp<int64_t>(p, 0, 100));
  if (v == position_) return;
  position_ = v;
  Changed();
}

void TGauge::SetVertical(bool v) {
  vertical_ = v;
  Changed();
}

void TGauge::SetColors(TColor low, TColor high) {
  low_ = low;
  high_ = high;
  Changed();
}

void TLed::SetActive(bool v) {
  if (v == active_) return;
  active_ = v;
  Changed();
}

// Erases the cell texts. Existing column widths stay and added columns get 64.
void TStringGrid::SetSize(int colCount, int rowCount) {
  cols_ = colCount;
  rows_ = rowCount;
  cells_.assign(static_cast<size_t>(cols_) * rows_, std::string());
  colWidths_.resize(cols_, 64);
  Changed();
}

void TStringGrid::SetColWidths(std::vector<int> w) {
  colWidths_ = std::move(w);
  Changed();
}

void TStringGrid::SetDefaultRowHeight(int h) {
  rowHeight_ = h;
  Changed();
}

const std::string& TStringGrid::Cell(int col, int row) const {
  // Static, so the reference returned for a cell outside the grid stays valid.
  static const std::string empty;
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return empty;
  // Cells are stored row by row: in a grid of three columns, column 1 of row 2 is index 7.
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  std::string& c = cells_[static_cast<size_t>(row) * cols_ + col];
  if (c == text) return;
  c = text;
  Changed();
}

void TStringGrid::SetRow(int r) {
  if (r < 0 || r >= rows_ || r == row_) return;
  row_ = r;
  Changed();
}

void TStringGrid::SetTopRow(int r) {
  if (r < 0 || r >= rows_) return;
  // Rendered also when unchanged: the grid goes back there even if it was moved meanwhile.
  topRow_ = r;
  Changed();
}

void TStringGrid::ScrollTo(int r) {
  // Unlike SetTopRow, an unchanged row is ignored, so reporting the current position causes no
  // further render.
  if (r < 0 || r >= rows_ || r == topRow_) return;
  topRow_ = r;
  Changed();
}

void TStringGrid::ClickRow(int row) {
  if (!Enabled()) return;
  // The row is selected before Click(), so OnClick reads the new one from Row().
  SetRow(row);
  Click();
}

}  // namespace lot5
