// The tank tab's display of the table: the grid, the point number and the proposed volume.
#pragma once

#include <cstdint>

#include "tank/table_model.h"
#include "view/views.h"

namespace lot5 {

class TTankGrid {
 public:
  TTankGrid(TTankTab& tab, const TTankTableModel& model) : tab_(tab), model_(model) {}

  // The grid's headings and first rows.
  void Start();
  // Blanks every data row of the grid.
  void ClearTankGrid();
  // Grid row i + 1 from table row i.
  void ShowTankRow(int i);
  // Blanks grid rows first..last.
  void BlankRows(int first, int last);
  // After loading or deleting: the last rows at the top, or the first row for a short table.
  void ScrollTankGrid();
  // After accepting a point: scrolls only once the table has more than two rows.
  void ScrollTankGridToNewPoint();
  // Point number and proposed volume of the next point.
  void PrepareNextPoint();
  // The volume editor proposes the next volume after the table's last row.
  void ProposeNextVolume();
  // The volume step of RxSpinEdit8 in litres.
  int32_t Discreteness() const;

 private:
  TTankTab& tab_;
  const TTankTableModel& model_;
};

}  // namespace lot5
