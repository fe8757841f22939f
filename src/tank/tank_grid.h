// The tank tab's display of the table: the grid, the point number, the proposed volume and the
// volume step. These controls are written only here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tank/table_model.h"
#include "view/views.h"

namespace lot5 {

// What the message line says of a volume box that holds no number within its limits.
std::string MsgEnterVolume(const TSpinEdit& box);

// The volume a volume box holds when it is a number within its limits. Otherwise none: the box
// shows what leaving it makes of its text and the message line says what it takes, so nothing
// is stored that the fitter has not seen.
std::optional<int32_t> TakeVolume(TSpinEdit& box, TStatusLine& line);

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
  // TakeVolume of the volume editor.
  std::optional<int32_t> TakeNextVolume(TStatusLine& line) {
    return TakeVolume(tab_.RxSpinEdit3, line);
  }
  // The volume step of RxSpinEdit8 in litres.
  int32_t Discreteness() const;
  void SetDiscreteness(int64_t litres);

  // What the next point's fields show, to be put back as it was.
  struct TPointFields {
    std::string Number, FirstVolume;
    bool FirstVolumeShown = true, VolumeEditorShown = false;
  };
  TPointFields PointFields() const;
  void ShowPointFields(const TPointFields& f);
  // No point is being taken: the number and the first volume blank, no volume editor.
  void ClearPointFields();
  void SetTopRow(int row);
  // Selects the grid row and scrolls it into view below two rows.
  void SelectRow(int gridRow);
  // The grid is hidden while the replacement panel takes its place.
  void ShowGrid(bool shown);
  // The frequency column again from the table (after a recalculation).
  void ShowFrequencies();

 private:
  TTankTab& tab_;
  const TTankTableModel& model_;
};

}  // namespace lot5
