// The status bar under the designed window: it renders the outcomes the core keeps (the last
// one with its time, or what is under way) and offers "Стоп" when that can be stopped.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "view/outcomes.h"

namespace lot5::gui {

class StatusStrip : public QStatusBar {
  Q_OBJECT
 public:
  StatusStrip(TOutcomes& outcomes, QWidget* parent);
  ~StatusStrip() override;

  QLabel* Message() const { return message_; }
  QPushButton* StopButton() const { return stop_; }
  void Render();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Elide();

  TOutcomes& outcomes_;
  QLabel* message_;
  QPushButton* stop_;
};

}  // namespace lot5::gui
