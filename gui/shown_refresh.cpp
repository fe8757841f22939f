/*
 * The window's show and hide events, seen through an event filter, start and stop a repeating
 * timer whose ticks run the refresh callback.
 */
#include "gui/shown_refresh.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace lot5::gui {

ShownRefresh::ShownRefresh(QWidget* window, int intervalMs, std::function<void()> refresh)
    : QObject(window), timer_(new QTimer(this)), refresh_(std::move(refresh)) {
  timer_->setInterval(intervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { refresh_(); });
  window->installEventFilter(this);
}

bool ShownRefresh::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Show) {
    refresh_();
    timer_->start();
  } else if (e->type() == QEvent::Hide) {
    timer_->stop();
  }
  // The base class returns false, so the window still handles the event itself.
  return QObject::eventFilter(watched, e);
}

}  // namespace lot5::gui
