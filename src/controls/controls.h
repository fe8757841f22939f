// Models of the window's controls: the state the behaviour reads and writes, and the few
// rules the window toolkit must keep (spin editor limits, gauge clamping, edit length...).
// The window layer renders them and forwards the operator's input; it adds no rules.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lot5 {

using TColor = uint32_t;  // 0xRRGGBB
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clYellow = 0xFFFF00;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clMaroon = 0x800000;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clGray = 0x808080;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 16;  // pixel height
  bool Bold = false;
  TColor Color = clWindowText;
};

enum class TAlign { Left, Right, Center };

enum class TControlKind {
  Form,
  Label,
  StaticText,
  Panel,
  Image,
  PageControl,
  TabSheet,
  BitBtn,
  ShadowButton,
  MediaButton,
  SpinEdit,
  ComboBox,
  Edit,
  Gauge,
  Led,
  StringGrid,
  ScaleTick,
};

class TControl {
 public:
  TControl(TControlKind kind, std::string name, TControl* parent);
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  TControl* Parent() const { return parent_; }
  const std::vector<TControl*>& Children() const { return children_; }

  // Changes made during its life reach OnChange once, when it ends.
  class TUpdate {
   public:
    explicit TUpdate(TControl& c) : c_(c) { c_.BeginUpdate(); }
    ~TUpdate() { c_.EndUpdate(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

   private:
    TControl& c_;
  };

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetPosition(int left, int top) { SetBounds(left, top, width_, height_); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Caption of labels, buttons, static texts, panels, tabs and the form.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TAlign Alignment() const { return alignment_; }
  void SetAlignment(TAlign a);
  // Static texts: sunken border; panels: bevel.
  bool Sunken() const { return sunken_; }
  void SetSunken(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  // The operator clicked the control (only when it is enabled and visible).
  void Click();
  std::function<void()> OnClick;

  // Called after every change of state, so the window layer can render it again; between
  // BeginUpdate and the matching EndUpdate changes are gathered into one call at the end.
  std::function<void()> OnChange;
  void BeginUpdate() { ++updating_; }
  void EndUpdate();

 protected:
  void Changed();

 private:
  int updating_ = 0;
  bool changedWhileUpdating_ = false;
  TControlKind kind_;
  std::string name_;
  TControl* parent_;
  std::vector<TControl*> children_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  std::string hint_;
  TFont font_;
  TColor color_ = clBtnFace;
  TAlign alignment_ = TAlign::Left;
  bool sunken_ = false;
  bool transparent_ = false;
};

// Tab sheet; PageControl keeps which one is shown.
class TPageControl : public TControl {
 public:
  TPageControl(std::string name, TControl* parent)
      : TControl(TControlKind::PageControl, std::move(name), parent) {}
  TControl* ActivePage() const { return active_; }
  void SetActivePage(TControl* page);
  // The operator picks a tab; a disabled tab, or any tab of a disabled page control, cannot
  // be chosen.
  void SelectPage(TControl* page);
  std::function<void(TControl*)> OnPageShow;

 private:
  TControl* active_ = nullptr;
};

// a + b, held at the ends of the 64-bit range instead of overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b);

// The one rule for numbers typed into the window. A numeric box holds digits only, with a
// leading minus where negative values are allowed; the empty text and a lone minus are the
// steps on the way to a number. Anything else is refused as typed, so no text is ever read
// as a number it does not show.
bool IsTypedInteger(std::string_view text, bool negativeAllowed);
// The number such a text shows; none while it shows no digit. Held at the ends of the 64-bit
// range instead of overflowing.
std::optional<int64_t> TypedInteger(std::string_view text);

// Integer spin editor. Typing follows IsTypedInteger. Value() reads the typed text without
// limits; SetValue(), the arrows and leaving the box after typing limit it to min..max (the
// maximum winning where the minimum has passed it; no limit while neither was set). A value
// the program put there (the design value below the minimum included) stays as it is when the
// box is left untyped, and a box that shows no number stays so: its handlers refuse both, so
// nothing reads as a number the fitter did not choose. The arrows start from the value held
// before when the box shows no number. Arithmetic on a typed value saturates, so it cannot
// wrap past the limits.
class TSpinEdit : public TControl {
 public:
  TSpinEdit(std::string name, TControl* parent)
      : TControl(TControlKind::SpinEdit, std::move(name), parent) {}

  void SetRange(int64_t min, int64_t max, int64_t increment = 1);
  // One limit alone; the shown text stays until the value is set or the box is left.
  void SetMinValue(int64_t min);
  void SetMaxValue(int64_t max);
  int64_t MinValue() const { return min_; }
  int64_t MaxValue() const { return max_; }
  int64_t Increment() const { return increment_; }
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool v);

  const std::string& Text() const { return text_; }
  // Design-time value, stored without limiting.
  void SetInitialValue(int64_t v);
  // The typed number, unlimited; none while the box shows no number.
  std::optional<int64_t> Value() const;
  // The typed number when it lies within the limits; none otherwise. What a handler takes
  // from a box that was not left (a button that takes no focus).
  std::optional<int64_t> ValidValue() const;
  void SetValue(int64_t v);
  // Shows what leaving the box makes of its text, without the leave's handler: a typed number
  // limited to min..max.
  void Correct();
  // The typed number, or while there is none the value the box held before (the last one set
  // or left, never a typed one): where the arrows start.
  int64_t Shown() const { return Value().value_or(held_); }
  // Text typing may give the box.
  bool Accepts(std::string_view text) const;

  // Operator input.
  // False (and the text kept) when typing is disabled or the text is no step to a number.
  bool TypeText(const std::string& text);
  void StepUp();
  void StepDown();
  void Exit();  // focus leaves: Correct, then OnExit
  std::function<void()> OnExit;
  // The operator moved the value with the arrows.
  std::function<void()> OnStep;

 private:
  int64_t Limit(int64_t v) const;
  int64_t min_ = 0, max_ = 0, increment_ = 1;
  bool editorEnabled_ = true;
  std::string text_ = "0";
  int64_t held_ = 0;
  bool typed_ = false;  // the text was typed since the program last set it
};

// Drop-down box restricted to its items: typed text that is no item cannot be entered.
class TComboBox : public TControl {
 public:
  static constexpr int ItemHeight = 20;  // pixels per item of the drop-down list
  TComboBox(std::string name, TControl* parent)
      : TControl(TControlKind::ComboBox, std::move(name), parent) {}
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& Items() const { return items_; }
  int ItemIndex() const { return index_; }
  void SetItemIndex(int i);  // -1 clears the selection
  std::string Text() const { return index_ >= 0 ? items_[index_] : std::string(); }
  void SetText(const std::string& t);  // selects the matching item; other text is refused
  // The operator picked an item.
  void Choose(int i);
  std::function<void()> OnSelect;

 private:
  std::vector<std::string> items_;
  int index_ = -1;
};

// Single-line edit of at most MaxLength characters. A character is a Unicode code point of the
// UTF-8 text: each becomes one byte in the Windows-1251 files, so 30 characters are 30 bytes
// there. The widget counts with Length(), so both hold the same texts.
class TEdit : public TControl {
 public:
  static constexpr int MaxLength = 30;
  TEdit(std::string name, TControl* parent)
      : TControl(TControlKind::Edit, std::move(name), parent) {}
  // Characters of UTF-8 text.
  static size_t Length(std::string_view utf8);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& t);
  void Exit();  // focus leaves
  std::function<void()> OnExit;

 private:
  std::string text_;
};

class TGauge : public TControl {
 public:
  TGauge(std::string name, TControl* parent)
      : TControl(TControlKind::Gauge, std::move(name), parent) {}
  int Position() const { return position_; }
  void SetPosition(int64_t p);  // clamped to 0..100
  bool Vertical() const { return vertical_; }
  void SetVertical(bool v);
  TColor LowColor() const { return low_; }
  TColor HighColor() const { return high_; }
  void SetColors(TColor low, TColor high);

 private:
  int position_ = 0;
  bool vertical_ = false;
  TColor low_ = clGreen, high_ = clLime;
};

class TLed : public TControl {
 public:
  TLed(std::string name, TControl* parent) : TControl(TControlKind::Led, std::move(name), parent) {}
  bool Active() const { return active_; }
  void SetActive(bool v);

 private:
  bool active_ = false;
};

// Grid of text cells; row 0 is the fixed heading row. Filling many cells inside a TUpdate
// renders the grid once.
class TStringGrid : public TControl {
 public:
  TStringGrid(std::string name, TControl* parent)
      : TControl(TControlKind::StringGrid, std::move(name), parent) {}
  void SetSize(int colCount, int rowCount);
  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  void SetColWidths(std::vector<int> w);
  const std::vector<int>& ColWidths() const { return colWidths_; }
  int DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultRowHeight(int h);
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, const std::string& text);
  int Row() const { return row_; }
  void SetRow(int r);
  // First row shown below the fixed heading row. Setting it always scrolls the grid there,
  // also when the model already holds that row.
  int TopRow() const { return topRow_; }
  void SetTopRow(int r);
  // The operator clicked a row.
  void ClickRow(int row);
  // The operator scrolled the grid so that row r is the first one shown.
  void ScrollTo(int r);

 private:
  int cols_ = 0, rows_ = 0;
  std::vector<int> colWidths_;
  int rowHeight_ = 24;
  std::vector<std::string> cells_;
  int row_ = 1, topRow_ = 1;
};

}  // namespace lot5
