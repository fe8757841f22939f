// "Крупно": the figures the fitter needs at the filler, in type readable from three metres:
// the next point's number and volume, the level code and the steady sign with its countdown.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;

namespace lot5 {
class TTankAssistant;
}

namespace lot5::gui {

class LargeReadout : public QWidget {
  Q_OBJECT
 public:
  explicit LargeReadout(TTankAssistant& assistant, QWidget* parent = nullptr);

  // Brings the figures up to date (its timer does it while shown).
  void Refresh();

  QLabel* PointText() const { return point_; }
  QLabel* VolumeText() const { return volume_; }
  QLabel* CodeText() const { return code_; }
  QLabel* SteadyText() const { return steady_; }
  QLabel* StateText() const { return state_; }

 private:
  TTankAssistant& assistant_;
  uint64_t shown_ = ~uint64_t{0};
  QLabel* point_;
  QLabel* volume_;
  QLabel* code_;
  QLabel* steady_;
  QLabel* state_;
};

}  // namespace lot5::gui
