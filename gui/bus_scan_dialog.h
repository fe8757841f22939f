// "Сканировать шину…": the range to scan, its progress, and a table of every sensor that
// answered; a chosen row becomes the sensor the program works with.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace lot5 {
class TBusScan;
}

namespace lot5::gui {

class BusScanDialog : public QDialog {
  Q_OBJECT
 public:
  explicit BusScanDialog(TBusScan& scan, QWidget* parent = nullptr);
  ~BusScanDialog() override;

  QSpinBox* From() const { return from_; }
  QSpinBox* To() const { return to_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* ChooseButton() const { return choose_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* StatusText() const { return status_; }
  QTableWidget* Table() const { return table_; }

  // The table's column captions.
  static QStringList Columns();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Refresh();
  void FillTable();

  TBusScan& scan_;
  QSpinBox* from_;
  QSpinBox* to_;
  QPushButton* start_;
  QPushButton* stop_;
  QPushButton* choose_;
  QPushButton* close_;
  QProgressBar* progress_;
  QLabel* status_;
  QTableWidget* table_;
  size_t rowsShown_ = 0;
  bool wasRunning_ = false;
};

}  // namespace lot5::gui
