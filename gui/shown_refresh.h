// Keeps a window's figures current while it is shown: refreshed as it shows and then every
// interval, and not at all while hidden, so a closed window costs nothing.
#pragma once

#include <QObject>
#include <functional>

class QTimer;
class QWidget;

namespace lot5::gui {

class ShownRefresh : public QObject {
 public:
  // Owned by `window`; `refresh` runs on the window's thread.
  ShownRefresh(QWidget* window, int intervalMs, std::function<void()> refresh);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QTimer* timer_;
  std::function<void()> refresh_;
};

}  // namespace lot5::gui
