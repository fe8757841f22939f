#include "tank/tank_grid.h"

#include <string>

#include "text/format.h"

namespace lot5 {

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
  g.SetCell(0, i + 1, FormatText("%3d", i + 1));
  g.SetCell(1, i + 1, FormatText("%5d", t.Volume[i]));
  g.SetCell(2, i + 1, FormatText("%4d", t.LevelCode[i]));
  g.SetCell(3, i + 1, FormatText("%5d", t.Frequency[i]));
}

void TTankGrid::ScrollTankGrid() {
  const int n = model_.Table.PointCount;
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
  volume.SetMinValue(last + 1);
  volume.SetValue(last + Discreteness());
}

int32_t TTankGrid::Discreteness() const {
  // Typing is disabled, so the text is always the integer the buttons set.
  return static_cast<int32_t>(tab_.RxSpinEdit8.Value());
}

}  // namespace lot5
