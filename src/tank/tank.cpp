/*
 * Keeps the tank tab's controls in step with Table. Table row i is drawn on grid row i + 1, and
 * the last row sets the number and volume offered for the next point. Drawing and scrolling tell
 * the observers nothing; that is left to TableChanged, called once the rows are in place.
 */
#include "tank/tank.h"

#include <string>

#include "app/form.h"
#include "text/format.h"

namespace lot5 {

void TTank::TableWritten() {
  F.BitBtn9.SetCaption("Начать тарировку");
  TankCalibrationActive = false;
  WritingTable = false;
  for (TControl* b : {&F.BitBtn11, &F.BitBtn10, &F.BitBtn7, &F.BitBtn8}) b->SetEnabled(false);
  F.RxSpinEdit3.SetVisible(false);
  F.StaticText5.SetVisible(true);
  F.StaticText4.SetCaption(" ");
  F.StaticText5.SetCaption(" ");
  for (TControl* t : {&F.TabSheet3, &F.TabSheet2, &F.TabSheet4}) t->SetEnabled(true);
  F.VrShadowButton3.SetEnabled(true);
  F.VrUserLed1.SetActive(false);
  F.BitBtn9.SetEnabled(true);
  F.ClearStatusLine();
}

// Blanks every possible row whatever PointCount is, so nothing of a longer table stays behind;
// grid row 0 is left alone.
void TTank::ClearTankGrid() {
  TControl::TUpdate batch(F.StringGrid1);  // one render, not one per cell
  for (int row = 1; row <= kMaxTankPoints; ++row) {
    for (int col = 0; col < 4; ++col) F.StringGrid1.SetCell(col, row, " ");
  }
}

void TTank::ShowTankRow(int i) {
  // The numbers are ASCII, the same in Windows-1251 and UTF-8.
  TStringGrid& g = F.StringGrid1;
  TControl::TUpdate batch(g);
  g.SetCell(0, i + 1, FormatText("%3d", i + 1));
  g.SetCell(1, i + 1, FormatText("%5d", Table.Volume[i]));
  g.SetCell(2, i + 1, FormatText("%4d", Table.LevelCode[i]));
  g.SetCell(3, i + 1, FormatText("%5d", Table.Frequency[i]));
}

void TTank::ScrollTankGrid() {
  // With 10 points the top row becomes 8, which leaves the last three in view.
  F.StringGrid1.SetTopRow(Table.PointCount > 2 ? Table.PointCount - 2 : 1);
}

void TTank::ScrollTankGridToNewPoint() {
  if (Table.PointCount > 2) F.StringGrid1.SetTopRow(Table.PointCount - 2);
}

void TTank::PrepareNextPoint() {
  F.StaticText4.SetCaption(std::to_string(Table.PointCount + 1));
  if (Table.PointCount == 0) {
    F.StaticText5.SetCaption("0");
    F.StaticText5.SetVisible(true);
    F.RxSpinEdit3.SetVisible(false);
    return;
  }
  // After a last volume of 100 with a step of 20, the minimum is 101 and the proposed value 120.
  const int64_t last = Table.Volume[Table.PointCount - 1];
  TSpinEdit& volume = F.RxSpinEdit3;
  volume.SetMinValue(last + 1);
  volume.SetValue(last + Discreteness());
  volume.SetVisible(true);
  F.StaticText5.SetVisible(false);
}

void TTank::StringGrid1Click() {
  SelectedRow = F.StringGrid1.Row();
}

int32_t TTank::Discreteness() const {
  // Typing is disabled, so the text is always the integer the buttons set.
  return static_cast<int32_t>(F.RxSpinEdit8.Value());
}

void TTank::TableChanged() {
  ++tableVersion_;
  // A copy: an observer may add or remove observers.
  const auto watchers = tableWatchers_;
  for (const auto& [id, watch] : watchers) {
    // An observer removed earlier in this round is skipped; one added during it waits for the next
    // change.
    if (tableWatchers_.count(id)) watch();
  }
}

int TTank::WatchTable(std::function<void()> observer) {
  // Ids are not reused, so a stale one cannot remove a later observer.
  const int id = nextWatcherId_++;
  tableWatchers_.emplace(id, std::move(observer));
  return id;
}

void TTank::UnwatchTable(int id) {
  tableWatchers_.erase(id);
}

}  // namespace lot5
