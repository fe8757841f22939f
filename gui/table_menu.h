// The tank grid's context menu (right click, the menu key or Shift+F10): the chart window, the
// CSV export, the protocol as PDF and on a printer. Its items work on the table on screen and
// are disabled while the table is empty.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QAbstractItemView;
class QAction;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

namespace lot5 {
class TMessageBoxes;
class TProtocol;
class TTankTableModel;
}

namespace lot5::gui {

class ChartWindow;

class TableMenu : public QObject {
  Q_OBJECT
 public:
  // `grid` renders StringGrid1; `window` owns the chart window and the dialogs.
  TableMenu(TProtocol& protocol, TTankTableModel& table, TMessageBoxes& boxes,
            QAbstractItemView* grid, QWidget* window);
  ~TableMenu() override;

  QMenu* Menu() const { return menu_; }
  // The items for other menus (the menu bar); the menu shows actions of its own with the same
  // names, enabling and handlers.
  QAction* ChartAction() const { return chart_; }
  QAction* CsvAction() const { return csv_; }
  QAction* ExportAction() const { return export_; }
  QAction* PdfAction() const { return pdf_; }
  QAction* PrintAction() const { return print_; }
  // The chart window once opened, else nullptr.
  ChartWindow* Chart() const;

  // Opens the menu at the point of the grid's viewport (global coordinates).
  void Open(const QPoint& globalPos);

  // "График тарировки": shows the chart window, raised.
  void ShowChart();
  // "Экспорт таблицы…": the format dialog, then the save dialog.
  void ExportTable();
  // The format dialog while it is open, else nullptr.
  QDialog* ExportDialog() const;
  // "Протокол в PDF…".
  void SaveProtocolPdf();
  // "Печать протокола…".
  void PrintProtocol();

  // Sets up the printer (the standard print dialog); false when the operator cancelled.
  // Tests replace it.
  std::function<bool(QPrinter&)> ChoosePrinter;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateItems();
  // Where the keyboard opens the menu: at the current row, else at the grid's corner.
  QPoint KeyboardMenuPos() const;

  TProtocol& protocol_;
  TTankTableModel& table_;
  TMessageBoxes& boxes_;
  QAbstractItemView* grid_;
  QWidget* window_;
  QMenu* menu_;
  QAction* chart_;
  QAction* csv_;
  QAction* export_;
  QAction* pdf_;
  QAction* print_;
  // The menu's own actions, in its order.
  std::vector<QAction*> menuActions_;
  QPointer<ChartWindow> chartWindow_;
  QPointer<QDialog> exportDialog_;
  int watch_ = 0;
};

}  // namespace lot5::gui
