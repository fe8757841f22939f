// "Журнал обмена": a window beside the main one showing the exchange log as it grows. The log
// records whether or not the window is open; the window only reads it, a few times a second.
#pragma once

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lot5 {
class TForm1;
}

namespace lot5::gui {

class ExchangeLogWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ExchangeLogWindow(TForm1& form, QWidget* parent = nullptr);

  QPlainTextEdit* View() const { return view_; }
  QCheckBox* HideReadings() const { return hide_; }
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* SaveButton() const { return save_; }
  QLabel* HiddenText() const { return hidden_; }
  // Brings the view up to date with the log (the window's timer does it while shown).
  void Refresh();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  TForm1& form_;
  QPlainTextEdit* view_;
  QCheckBox* hide_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QLabel* hidden_;
  QTimer* timer_;
  uint64_t shownRecorded_ = 0;
  uint64_t shownClearings_ = 0;
};

}  // namespace lot5::gui
