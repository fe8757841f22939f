// The field tools' two actions, for the menu bar: "Журнал обмена" (a window beside the main
// one) and "Сканировать шину…" (a dialog).
#pragma once

class QAction;
class QMenu;

namespace lot5::gui {

class MainWindow;
class ExchangeLogWindow;
class BusScanDialog;

struct FieldToolActions {
  QAction* ExchangeLog = nullptr;
  QAction* BusScan = nullptr;
};

// Adds "Журнал обмена" to viewMenu and "Сканировать шину…" to sensorMenu.
FieldToolActions AddFieldTools(MainWindow& window, QMenu* viewMenu, QMenu* sensorMenu);

// Shows the exchange log window (made once, kept while the main window lives), raised.
ExchangeLogWindow* ShowExchangeLog(MainWindow& window);
// Opens the bus scan dialog (one at a time).
BusScanDialog* OpenBusScan(MainWindow& window);

}  // namespace lot5::gui
