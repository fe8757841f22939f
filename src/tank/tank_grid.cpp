/*
 * Draws the model's table as text in the grid and sets up the fields for the next point. The table
 * is only read, and nothing here observes it, so whoever changes rows must call the matching
 * display method afterwards. Grid row 0 holds the headings, which puts table row i at grid row i +
 * 1. The first point shows its volume in StaticText5 and later ones use the editor RxSpinEdit3;
 * the two trade places as the table fills or empties.
 */
#include "tank/tank_grid.h"

#include <algorithm>
#include <string>

#include "text/format.h"

namespace lot5 {

std::string MsgEnterVolume(const TSpinEdit& box) {
  // Where the minimum has passed the maximum, the maximum is all the box takes.
  const int64_t low = std::min(box.MinValue(), box.MaxValue());
  // With a minimum of 301 and a maximum of 300 the text asks for a volume from 300 to 300.
  return "Ошибка! Введите объем от " + std::to_string(low) + " до " +
         std::to_string(box.MaxValue());
}

std::optional<int32_t> TakeVolume(TSpinEdit& box, TStatusLine& line) {
  if (const auto v = box.ValidValue()) return static_cast<int32_t>(*v);
  // The corrected number is not returned; a further call has to take it.
  box.Correct();
  line.ShowError(MsgEnterVolume(box));
  return std::nullopt;
}

void TTankGrid::Start() {
  TStringGrid& g = tab_.StringGrid1;
  g.SetCell(0, 0, "  N ");
  g.SetCell(1, 0, "Объем");
  g.SetCell(2, 0, "Code N");
  g.SetCell(3, 0, "F");
  g.SetTopRow(1);
  g.SetRow(1);
}

void TTankGrid::ClearTankGrid() {
  BlankRows(1, kMaxTankPoints);
}

// Both ends are included, and a last below first blanks nothing. When a table shrinks from 5 rows
// to 3, the leftovers are grid rows 4 to 5.
void TTankGrid::BlankRows(int first, int last) {
  TControl::TUpdate batch(tab_.StringGrid1);  // one render, not one per cell
  for (int row = first; row <= last; ++row) {
    for (int col = 0; col < 4; ++col) tab_.StringGrid1.SetCell(col, row, " ");
  }
}

void TTankGrid::ShowTankRow(int i) {
  // The numbers are ASCII, the same in Windows-1251 and UTF-8.
  const TTankTable& t = model_.Table;
  TStringGrid& g = tab_.StringGrid1;
  TControl::TUpdate batch(g);
  // Padding to a fixed width lines the digits up on the right: a volume of 50 becomes three spaces
  // and "50".
  g.SetCell(0, i + 1, FormatText("%3d", i + 1));
  g.SetCell(1, i + 1, FormatText("%5d", t.Volume[i]));
  g.SetCell(2, i + 1, FormatText("%4d", t.LevelCode[i]));
  g.SetCell(3, i + 1, FormatText("%5d", t.Frequency[i]));
}

void TTankGrid::ScrollTankGrid() {
  const int n = model_.Table.PointCount;
  // Ten rows give top row 8, so rows 8, 9 and 10 lead the view; three rows or fewer give 1.
  tab_.StringGrid1.SetTopRow(n > 2 ? n - 2 : 1);
}

void TTankGrid::ScrollTankGridToNewPoint() {
  const int n = model_.Table.PointCount;
  if (n > 2) tab_.StringGrid1.SetTopRow(n - 2);
}

void TTankGrid::PrepareNextPoint() {
  const int n = model_.Table.PointCount;
  tab_.StaticText4.SetCaption(std::to_string(n + 1));
  if (n == 0) {
    tab_.StaticText5.SetCaption("0");
    tab_.StaticText5.SetVisible(true);
    tab_.RxSpinEdit3.SetVisible(false);
    // Leaving here also keeps ProposeNextVolume from an empty table, where it would read index -1.
    return;
  }
  ProposeNextVolume();
  tab_.RxSpinEdit3.SetVisible(true);
  tab_.StaticText5.SetVisible(false);
}

void TTankGrid::ProposeNextVolume() {
  const TTankTable& t = model_.Table;
  const int64_t last = t.Volume[t.PointCount - 1];
  TSpinEdit& volume = tab_.RxSpinEdit3;
  // Volumes must rise from row to row: after 200 the box takes 201 or more. Once the last volume
  // reaches the box's maximum, the minimum passes it, the case MsgEnterVolume allows for.
  volume.SetMinValue(last + 1);
  volume.SetValue(last + Discreteness());
}

int32_t TTankGrid::Discreteness() const {
  // Typing is disabled, so the text is always the integer the buttons set.
  return static_cast<int32_t>(tab_.RxSpinEdit8.Value().value_or(tab_.RxSpinEdit8.MinValue()));
}

void TTankGrid::SetDiscreteness(int64_t litres) {
  tab_.RxSpinEdit8.SetValue(litres);
}

// The number and limits in RxSpinEdit3 are not part of this snapshot; ShowPointFields restores
// only whether the editor is visible.
TTankGrid::TPointFields TTankGrid::PointFields() const {
  return {tab_.StaticText4.Caption(), tab_.StaticText5.Caption(), tab_.StaticText5.Visible(),
          tab_.RxSpinEdit3.Visible()};
}

void TTankGrid::ShowPointFields(const TPointFields& f) {
  tab_.StaticText4.SetCaption(f.Number);
  tab_.StaticText5.SetCaption(f.FirstVolume);
  tab_.StaticText5.SetVisible(f.FirstVolumeShown);
  tab_.RxSpinEdit3.SetVisible(f.VolumeEditorShown);
}

void TTankGrid::ClearPointFields() {
  tab_.RxSpinEdit3.SetVisible(false);
  tab_.StaticText5.SetVisible(true);
  tab_.StaticText4.SetCaption(" ");
  tab_.StaticText5.SetCaption(" ");
}

void TTankGrid::SetTopRow(int row) {
  tab_.StringGrid1.SetTopRow(row);
}

void TTankGrid::SelectRow(int gridRow) {
  tab_.StringGrid1.SetRow(gridRow);
  // Takes a grid row, not a table index: row 10 puts row 8 at the top, rows 1 and 2 put row 1
  // there.
  tab_.StringGrid1.SetTopRow(gridRow > 2 ? gridRow - 2 : 1);
}

void TTankGrid::ShowGrid(bool shown) {
  tab_.StringGrid1.SetVisible(shown);
}

void TTankGrid::ShowFrequencies() {
  const TTankTable& t = model_.Table;
  TControl::TUpdate batch(tab_.StringGrid1);  // one render for the whole column
  for (int i = 0; i < t.PointCount; ++i) {
    // Same column and format as in ShowTankRow; the two must change together.
    tab_.StringGrid1.SetCell(3, i + 1, FormatText("%5d", t.Frequency[i]));
  }
}

}  // namespace lot5
