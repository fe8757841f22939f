/*
 * Offers the formats of TableFormats() as radio buttons, warns of rows that do not rise, and on
 * acceptance passes the chosen kind to the protocol for export. Button i stands for format i, the
 * link that the constructor, Format and SetFormat share, so the list must keep its order while the
 * dialog lives.
 */
#include "gui/export_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "report/protocol.h"
#include "tank/table_model.h"

namespace lot5::gui {

TableExportDialog::TableExportDialog(const TTankTableModel& table, TProtocol& protocol,
                                     QWidget* parent)
    : QDialog(parent), table_(table), protocol_(protocol) {
  setObjectName("TableExportDialog");
  setWindowTitle("Экспорт таблицы");
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel("Формат файла:", this);
  layout->addWidget(heading);
  for (const TTableFormat& f : TableFormats()) {
    auto* choice = new QRadioButton(QString::fromUtf8(f.Caption), this);
    choice->setObjectName(QString("ExportFormat%1").arg(choices_.size()));
    choice->setAccessibleName(choice->text());
    choices_.push_back(choice);
    layout->addWidget(choice);
  }
  // Needs at least one format in the list; it also gives Format a choice from the start.
  choices_.front()->setChecked(true);

  warning_ = new QLabel(this);
  warning_->setObjectName("ExportWarning");
  warning_->setWordWrap(true);
  warning_->setStyleSheet("color: #c00000;");
  // Worked out once, when the dialog is made; later changes to the table do not reach it. An empty
  // text hides the label.
  warning_->setText(QString::fromStdString(NonRisingWarning(NonRisingRows(table_.Table))));
  warning_->setAccessibleName(warning_->text());
  warning_->setVisible(!warning_->text().isEmpty());
  layout->addWidget(warning_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save = buttons->addButton("Сохранить…", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
  save->setObjectName("ExportSave");
  cancel->setObjectName("ExportCancel");
  for (QPushButton* b : {save, cancel}) b->setAccessibleName(b->text());
  save->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

TExportFile TableExportDialog::Format() const {
  for (size_t i = 0; i < choices_.size(); ++i) {
    if (choices_[i]->isChecked()) return TableFormats()[i].Kind;
  }
  return TableFormats().front().Kind;
}

// Radio buttons under one parent exclude each other, so checking one clears the rest. A kind not
// in the list leaves the choice as it was.
void TableExportDialog::SetFormat(TExportFile kind) {
  for (size_t i = 0; i < choices_.size(); ++i) {
    if (TableFormats()[i].Kind == kind) choices_[i]->setChecked(true);
  }
}

QString TableExportDialog::Warning() const {
  return warning_->text();
}

void TableExportDialog::accept() {
  // Closed first, so the save dialog and any box stand alone over the main window.
  const TExportFile kind = Format();
  QDialog::accept();
  protocol_.ExportTable(kind);
}

}  // namespace lot5::gui
