// "Экспорт таблицы…": the table on screen in a form a telematics platform or a spreadsheet
// takes. The dialog picks the format and warns of rows whose level code does not rise before
// anything is written; the save dialog then picks the file.
#pragma once

#include <QDialog>
#include <vector>

#include "report/table_export.h"

class QLabel;
class QRadioButton;

namespace lot5 {
class TProtocol;
class TTankTableModel;
}

namespace lot5::gui {

class TableExportDialog : public QDialog {
  Q_OBJECT
 public:
  TableExportDialog(const TTankTableModel& table, TProtocol& protocol, QWidget* parent);

  // The format chosen now.
  TExportFile Format() const;
  void SetFormat(TExportFile kind);
  // The warning shown, empty when every level code rises.
  QString Warning() const;

  // Accepting writes the table in the chosen format (the save dialog asks where).
  void accept() override;

 private:
  const TTankTableModel& table_;
  TProtocol& protocol_;
  std::vector<QRadioButton*> choices_;
  QLabel* warning_;
};

}  // namespace lot5::gui
