// Corrections during a tank calibration: deleting the last rows, changing a row's volume, and
// the header fields, each carried into the table file at once.
#pragma once

#include <cstdint>
#include <string>

#include "tank/procedure.h"

namespace lot5 {

// An edit that would move the last row's volume beyond what the volume editors take.
std::string MsgEditBeyondVolumeLimit(int64_t limit);

class TTankEditing {
 public:
  TTankEditing(TTankTab& tab, TStatusLine& line, TTankTableModel& model, TTankGrid& grid,
               TTankFile& file, TTankProcedure& procedure, IDialogs& dialogs)
      : tab_(tab),
        line_(line),
        model_(model),
        grid_(grid),
        file_(file),
        procedure_(procedure),
        dialogs_(dialogs) {}

  void BitBtn7Click();         // "Удалить" the rows from the selected one on
  void BitBtn8Click();         // "Редактировать" the selected row's volume
  void VrMediaButton3Click();  // "Применить" the edited volume
  void Edit2Exit();
  void Edit1Exit();
  void Edit3Exit();
  void Edit4Exit();
  void Edit5Exit();
  // "Дискретность тарировки" stepped: during a calibration the file takes it at once, so the
  // file and the protocol print the same step.
  void RxSpinEdit8Change();

 private:
  void HeaderFieldExit(const TEdit& edit, std::string& saved);

  TTankTab& tab_;
  TStatusLine& line_;
  TTankTableModel& model_;
  TTankGrid& grid_;
  TTankFile& file_;
  TTankProcedure& procedure_;
  IDialogs& dialogs_;
  int32_t editedRow_ = 0;
};

}  // namespace lot5
