/*
 * Drives a bus scan from a dialog and shows its progress and the sensors found. The buttons call
 * Start, Stop and Choose on the scan, and the scan reports back through OnChange, which runs
 * Refresh. Refresh reads the whole state anew, sets the buttons, the bar and the status line, and
 * lets FillTable add new rows. The dialog holds the scan by reference, so the scan must outlive
 * it; closing the dialog asks the scan to stop but does not wait for it.
 */
#include "gui/bus_scan_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "sensor/parameter_texts.h"
#include "sensor/sensor_number.h"
#include "tools/bus_scan.h"

namespace lot5::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Rounds up to whole seconds, so 0 is not shown while time remains: 1 ms reads as 1 second, and
// 59001 ms becomes 60 seconds, shown as 1 minute 0 seconds.
QString RemainingText(int64_t ms) {
  const int64_t s = (ms + 999) / 1000;
  return s >= 60 ? QString("%1 мин %2 с").arg(s / 60).arg(s % 60) : QString("%1 с").arg(s);
}

}  // namespace

// The order is tied to FillTable, which puts the number first and then nine parameter texts, and
// takes each cell's spoken caption from here by index. A column added here needs its text there.
QStringList BusScanDialog::Columns() {
  return {"№ ДУ",         "Id1",   "Id2",           "Id3",   "Версия",
          "Форма выдачи", "N max", "Т усредн. сек", "F Min", "F Max"};
}

BusScanDialog::BusScanDialog(TBusScan& scan, QWidget* parent) : QDialog(parent), scan_(scan) {
  setWindowTitle("Сканирование шины");
  setAccessibleName("Сканирование шины");
  // The dialog deletes itself when closed, so it has to be created with new, and no pointer to it
  // may be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  // The main window waits while the line is scanned; the exchange log stays usable.
  setWindowModality(Qt::WindowModal);

  // The widgets and inner layouts are created without a parent. The dialog takes ownership when
  // they are added to its main layout below.
  auto* range = new QHBoxLayout;
  auto* fromLabel = new QLabel("С номера");
  from_ = new QSpinBox;
  from_->setRange(kFirstSensorNumber, kLastSensorNumber);
  from_->setValue(kFirstSensorNumber);
  from_->setAccessibleName("С номера");
  fromLabel->setBuddy(from_);
  auto* toLabel = new QLabel("по номер");
  to_ = new QSpinBox;
  to_->setRange(kFirstSensorNumber, kLastSensorNumber);
  to_->setValue(kLastSensorNumber);
  to_->setAccessibleName("по номер");
  toLabel->setBuddy(to_);
  start_ = new QPushButton("Начать");
  start_->setAccessibleName("Начать");
  stop_ = new QPushButton("Стоп");
  stop_->setAccessibleName("Стоп");
  for (QWidget* w :
       std::initializer_list<QWidget*>{fromLabel, from_, toLabel, to_, start_, stop_}) {
    range->addWidget(w);
  }
  range->addStretch();

  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setAccessibleName("Ход сканирования");
  status_ = new QLabel;
  status_->setAccessibleName("Состояние сканирования");

  table_ = new QTableWidget(0, static_cast<int>(Columns().size()));
  table_->setHorizontalHeaderLabels(Columns());
  table_->setAccessibleName("Датчики на шине");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Choosing works on currentRow(), so one whole selected row at a time keeps the highlighted row
  // and the current one together.
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  choose_ = new QPushButton("Работать с этим датчиком");
  choose_->setAccessibleName("Работать с этим датчиком");
  close_ = new QPushButton("Закрыть");
  close_->setAccessibleName("Закрыть");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(choose_);
  buttons->addStretch();
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(range);
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  resize(760, 420);

  connect(start_, &QPushButton::clicked, this, [this] {
    const std::string why = scan_.Start(from_->value(), to_->value());
    // An empty string means the scan was accepted. A refusal stays readable, because Refresh
    // leaves the status line alone when no scan is running or has just ended.
    if (!why.empty()) status_->setText(Q(why));
    Refresh();
  });
  connect(stop_, &QPushButton::clicked, this, [this] { scan_.Stop(); });
  connect(choose_, &QPushButton::clicked, this, [this] {
    const int row = table_->currentRow();
    // The table row serves directly as the index into the scan's rows, since FillTable appends
    // them in order. Sorting the table would break this. A refused choice leaves the status line
    // as it was.
    if (row >= 0 && scan_.Choose(static_cast<size_t>(row))) {
      status_->setText(
          QString("Работа с датчиком № %1").arg(scan_.Rows()[static_cast<size_t>(row)].Number));
    }
    Refresh();
  });
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
  // The choose button depends on the selected row, so a new selection has to re-evaluate it.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { Refresh(); });
  // The scan has one OnChange slot, so a second dialog on the same scan would take the
  // notifications away from the first.
  scan_.OnChange = [this] { Refresh(); };
  // Sets the first button states and needs every widget to exist. It also picks up a scan that is
  // already running.
  Refresh();
}

BusScanDialog::~BusScanDialog() {
  // The scan may go on after the dialog is gone, and its callback would then reach a destroyed
  // object.
  scan_.OnChange = nullptr;
}

void BusScanDialog::closeEvent(QCloseEvent* e) {
  // The scan ends on its own once the number under test has had its time.
  scan_.Stop();
  e->accept();
}

void BusScanDialog::Refresh() {
  // Read through a const reference: Refresh runs from the scan's own notification and must not
  // change the scan.
  const TBusScan& scan = scan_;
  const bool running = scan.Running();
  start_->setEnabled(!scan.Busy());
  stop_->setEnabled(running && !scan.Stopping());
  from_->setEnabled(!scan.Busy());
  to_->setEnabled(!scan.Busy());
  const int row = table_->currentRow();
  // currentRow() is -1 with no current cell, so both bounds are checked before the row is read. A
  // collision row stands for several sensors under one number, so there is no single one to work
  // with.
  choose_->setEnabled(!scan.Busy() && row >= 0 && static_cast<size_t>(row) < scan.Rows().size() &&
                      !scan.Rows()[static_cast<size_t>(row)].Collision);
  if (running) {
    // Remembers that a scan was seen running, so the summary below is written once, at its end.
    // Later calls, such as those from a new selection, then keep the status text, including the
    // one that names the chosen sensor.
    wasRunning_ = true;
    progress_->setValue(scan.Percent());
    const QString left = "осталось " + RemainingText(scan.RemainingMs());
    if (scan.Stopping()) {
      status_->setText("Остановка…");
    } else if (scan.Current() < 0) {
      // A negative Current() means that no number is under test.
      status_->setText("Остановка обмена с датчиком…, " + left);
    } else {
      status_->setText(QString("Проверяется № %1, ").arg(scan.Current()) + left);
    }
  } else if (wasRunning_) {
    wasRunning_ = false;
    int sensors = 0, doubled = 0;
    // Each row raises exactly one of the two counts: three rows with one collision give 2 sensors
    // and 1 doubled number.
    for (const TScanRow& r : scan.Rows()) (r.Collision ? doubled : sensors)++;
    const QString found = QString("Найдено датчиков: %1; номеров с несколькими датчиками: %2")
                              .arg(sensors)
                              .arg(doubled);
    if (scan.CutByPort()) {
      // Only the numbers that had their whole time are named; the bar stays where it stopped.
      const QString probed = scan.LastProbed() < 0
                                 ? QString("ни один номер не проверен")
                                 : QString("проверены номера %1–%2")
                                       .arg(scan.First())
                                       .arg(scan.LastProbed());
      status_->setText(QString(kScanPortFailed) + ", " + probed + ". " + found);
    } else {
      progress_->setValue(100);
      status_->setText(found);
    }
  }
  // Gives a screen reader on the bar the status in words beside the percentage.
  progress_->setAccessibleDescription(status_->text());
  if (rowsShown_ != scan.Rows().size()) FillTable();
}

// Adds only the rows not shown yet, which leaves the existing rows and the selection in place.
// With 3 shown and 5 in the scan, it adds indexes 3 and 4.
void BusScanDialog::FillTable() {
  const auto& rows = scan_.Rows();
  // Fewer rows than shown means the scan's list was started afresh, so the table is emptied and
  // filled from index 0.
  if (rowsShown_ > rows.size()) {
    table_->clearSpans();
    table_->setRowCount(0);
    rowsShown_ = 0;
  }
  for (size_t i = rowsShown_; i < rows.size(); ++i) {
    const TScanRow& r = rows[i];
    const int row = table_->rowCount();
    table_->insertRow(row);
    QStringList cells{QString::number(r.Number)};
    if (r.Collision) {
      // A collision row has just two cells, the number and this message. The span set below
      // stretches the message over the other nine columns.
      cells << kScanCollision;
    } else {
      // Worded as the status panel words the same parameters.
      const TParameterTexts t = ParameterTexts(r.Parameters);
      // The texts must stay in the order of Columns(), from the second column on.
      for (const std::string* text : {&t.Id1, &t.Id2, &t.Id3, &t.Version, &t.OutputForm,
                                      &t.CodeRange, &t.Averaging, &t.FMin, &t.FMax}) {
        cells << Q(*text);
      }
    }
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Screen readers read the cell with its column.
      item->setData(Qt::AccessibleTextRole, Columns()[c] + ": " + cells[c]);
      table_->setItem(row, c, item);
    }
    if (r.Collision) table_->setSpan(row, 1, 1, static_cast<int>(Columns().size()) - 1);
  }
  // Set only after the loop, so the next Refresh finds equal counts and skips the fill.
  rowsShown_ = rows.size();
}

}  // namespace lot5::gui
