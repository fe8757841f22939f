/*
 * Follows a table write through the link's frames and puts its progress in the status bar. Frame
 * starts the clock at the write's first request and shows the row at later point requests, once
 * enough time has passed or a close is waiting. Either ending resets both flags and tells the
 * outcome.
 */
#include "tools/outcomes.h"

#include <string>

#include "tank/procedure.h"

namespace lot5 {

void TTableWriteOutcomes::CloseAsked() {
  // With no write there is no ending to reset closing_, and the next write would show the closing
  // text.
  if (!link_.TableWriteUnderWay()) return;
  closing_ = true;
  ShowProgress();
}

void TTableWriteOutcomes::Frame(const TFrameEvent& e) {
  if (!e.Sent || e.Verdict != TFrameVerdict::Request) return;
  // The first begin of a write starts its clock; a new beginning after a lost answer does not.
  if (e.Command == cmd::TableWrite && !writing_ && link_.TableWriteUnderWay()) {
    writing_ = true;
    began_ = clock_.SteadyMs();
    return;
  }
  if (e.Command == cmd::WriteTablePoint && writing_ &&
      (closing_ || clock_.SteadyMs() - began_ >= kWriteProgressAfterMs)) {
    ShowProgress();
  }
}

void TTableWriteOutcomes::ShowProgress() {
  const std::string row = "строка " + std::to_string(link_.TableRow() + 1) + " из " +
                          std::to_string(link_.TableRowCount());
  outcomes_.ShowProgress(closing_ ? std::string(kOutcomeCloseDuringWrite) + " (" + row + ")"
                                  : "Запись таблицы: " + row);
}

void TTableWriteOutcomes::TableWritten() {
  writing_ = closing_ = false;
  outcomes_.Tell("Таблица записана в датчик: " + RowCountText(link_.TableRowCount()));
}

void TTableWriteOutcomes::TableWriteCut(size_t written, size_t total) {
  writing_ = closing_ = false;
  outcomes_.Tell(TableCutMessage(written, total));
}

}  // namespace lot5
