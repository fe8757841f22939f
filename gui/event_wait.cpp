/*
 * Checks the condition every 5 ms inside a nested event loop until it holds or ms milliseconds
 * pass, then returns its value at that moment.
 */
#include "gui/event_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace lot5::gui {

bool WaitFor(const std::function<bool()>& cond, int ms) {
  if (cond()) return true;
  QEventLoop loop;
  QTimer poll, deadline;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (cond()) loop.quit();
  });
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.setSingleShot(true);
  poll.start(5);
  deadline.start(ms);
  loop.exec();
  return cond();
}

}  // namespace lot5::gui
