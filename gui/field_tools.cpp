#include "gui/field_tools.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "gui/bus_scan_dialog.h"
#include "gui/exchange_log_window.h"
#include "gui/main_window.h"

namespace lot5::gui {

namespace {
constexpr const char* kLogHolderName = "ExchangeLogHolder";
constexpr const char* kScanDialogName = "BusScanDialog";

// The log window has no parent, so the scan dialog (modal to the main window) leaves it usable;
// this child of the main window ends it with the main window.
class LogHolder : public QObject {
 public:
  explicit LogHolder(QObject* parent) : QObject(parent) { setObjectName(kLogHolderName); }
  ~LogHolder() override { delete log; }
  QPointer<ExchangeLogWindow> log;
};
}  // namespace

ExchangeLogWindow* ShowExchangeLog(MainWindow& window) {
  // Only a LogHolder carries this name.
  auto* holder = static_cast<LogHolder*>(
      window.findChild<QObject*>(kLogHolderName, Qt::FindDirectChildrenOnly));
  if (!holder) holder = new LogHolder(&window);
  if (!holder->log) {
    holder->log = new ExchangeLogWindow(window.Form().ExchangeLog);
    holder->log->setAttribute(Qt::WA_QuitOnClose, false);
  }
  ExchangeLogWindow* log = holder->log;
  log->show();
  log->raise();
  log->activateWindow();
  return log;
}

BusScanDialog* OpenBusScan(MainWindow& window) {
  auto* dialog = window.findChild<BusScanDialog*>(kScanDialogName);
  if (!dialog) {
    dialog = new BusScanDialog(window.Form().BusScan, &window);
    dialog->setObjectName(kScanDialogName);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

FieldToolActions AddFieldTools(MainWindow& window, QMenu* viewMenu, QMenu* sensorMenu) {
  FieldToolActions a;
  QPointer<MainWindow> w(&window);
  if (viewMenu) {
    a.ExchangeLog = viewMenu->addAction("Журнал обмена");
    QObject::connect(a.ExchangeLog, &QAction::triggered, &window, [w] {
      if (w) ShowExchangeLog(*w);
    });
  }
  if (sensorMenu) {
    a.BusScan = sensorMenu->addAction("Сканировать шину…");
    QObject::connect(a.BusScan, &QAction::triggered, &window, [w] {
      if (w) OpenBusScan(*w);
    });
  }
  return a;
}

}  // namespace lot5::gui
