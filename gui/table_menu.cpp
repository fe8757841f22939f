#include "gui/table_menu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include "gui/export_dialog.h"
#include "gui/protocol_document.h"
#include "gui/table_chart.h"
#include "report/protocol.h"
#include "report/protocol_content.h"
#include "report/table_export.h"

namespace lot5::gui {

namespace {
constexpr const char* kMsgCannotPrint = "Протокол не удается напечатать";
}  // namespace

TableMenu::TableMenu(TProtocol& protocol, TTankTableModel& table, TMessageBoxes& boxes,
                     QAbstractItemView* grid, QWidget* window)
    : QObject(window),
      protocol_(protocol),
      table_(table),
      boxes_(boxes),
      grid_(grid),
      window_(window),
      menu_(new QMenu(window)) {
  menu_->setObjectName("TableMenu");
  menu_->setAccessibleName("Меню таблицы тарировки");
  // Each item is two actions with one handler: the menu's own and the one other menus show. A
  // screen reader's entry for an action belongs to the first menu that reported it, so an
  // action shared with the menu bar would be announced as hidden in this menu.
  const auto item = [this](const QString& caption, const std::function<void()>& run) {
    QAction* own = menu_->addAction(caption, this, run);
    auto* shared = new QAction(caption, this);
    connect(shared, &QAction::triggered, this, run);
    // The menu shows the keys the other menus give the item; they act through those menus.
    connect(shared, &QAction::changed, own, [own, shared] {
      own->setShortcut(shared->shortcut());
      own->setShortcutContext(Qt::WidgetShortcut);
    });
    for (QAction* a : {own, shared}) a->setObjectName(caption);
    menuActions_.push_back(own);
    return shared;
  };
  chart_ = item("График тарировки", [this] { ShowChart(); });
  csv_ = item("Экспорт в CSV…", [this] { protocol_.ExportTankTableCsv(); });
  export_ = item("Экспорт таблицы…", [this] { ExportTable(); });
  menu_->addSeparator();
  pdf_ = item("Протокол в PDF…", [this] { SaveProtocolPdf(); });
  print_ = item("Печать протокола…", [this] { PrintProtocol(); });

  ChoosePrinter = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, window_);
    dialog.setWindowTitle("Печать протокола");
    // The pages are laid out on the fly and always printed whole: a range chosen here would be
    // ignored.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
  };

  if (grid_) {
    // The menu key and Shift+F10 arrive as keys; a right click as a context menu request on
    // the viewport.
    grid_->installEventFilter(this);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Open(grid_->viewport()->mapToGlobal(pos)); });
  }
  watch_ = table_.WatchTable([this] { UpdateItems(); });
  UpdateItems();
}

TableMenu::~TableMenu() {
  table_.UnwatchTable(watch_);
}

ChartWindow* TableMenu::Chart() const {
  return chartWindow_;
}

void TableMenu::UpdateItems() {
  const bool enabled = protocol_.TableMenuEnabled();
  for (QAction* a : {chart_, csv_, export_, pdf_, print_}) a->setEnabled(enabled);
  for (QAction* a : menuActions_) a->setEnabled(enabled);
}

void TableMenu::Open(const QPoint& globalPos) {
  UpdateItems();
  menu_->popup(globalPos);
  // Keyboard users start on the first item they can take.
  if (menuActions_.front()->isEnabled()) menu_->setActiveAction(menuActions_.front());
}

QPoint TableMenu::KeyboardMenuPos() const {
  QRect cell = grid_->visualRect(grid_->currentIndex());
  // With no current cell, or one scrolled out of sight, a 1 by 1 rectangle at the origin takes its
  // place and the menu opens at the viewport's corner (0, 0).
  if (!cell.isValid() || !grid_->viewport()->rect().intersects(cell)) cell = QRect(0, 0, 1, 1);
  return grid_->viewport()->mapToGlobal(cell.center());
}

bool TableMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Modifiers are compared exactly, so Ctrl+Shift+F10, for one, passes on to the grid.
    const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
    const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
      Open(KeyboardMenuPos());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void TableMenu::ShowChart() {
  if (!protocol_.TableMenuEnabled()) return;
  // The window is built on first use and kept; later calls bring the same one forward.
  if (!chartWindow_) chartWindow_ = new ChartWindow(table_, window_);
  chartWindow_->show();
  chartWindow_->raise();
  chartWindow_->activateWindow();
}

void TableMenu::ExportTable() {
  if (!protocol_.TableMenuEnabled()) return;
  // A dialog closed a moment ago may not be deleted yet.
  if (exportDialog_ && exportDialog_->isVisible()) {
    exportDialog_->raise();
    return;
  }
  auto* dialog = new TableExportDialog(table_, protocol_, window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  exportDialog_ = dialog;
  // open() returns at once, so the dialog lives on the heap and deletes itself on closing; the
  // QPointer then turns null.
  dialog->open();
}

QDialog* TableMenu::ExportDialog() const {
  return exportDialog_ && exportDialog_->isVisible() ? exportDialog_.data() : nullptr;
}

void TableMenu::SaveProtocolPdf() {
  if (!protocol_.TableMenuEnabled()) return;
  const auto path = protocol_.ChooseExportFile(TExportFile::Pdf);
  if (!path) return;
  const QByteArray pdf = ProtocolPdf(protocol_.GatherContent());
  // Empty output counts as a failure: the operator is told and WriteExportFile is not reached.
  if (pdf.isEmpty()) {
    boxes_.Show(MsgCannotWriteExport(*path));
    return;
  }
  protocol_.WriteExportFile(*path, pdf.toStdString());
}

void TableMenu::PrintProtocol() {
  if (!protocol_.TableMenuEnabled()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  // Page size and name are set before ChoosePrinter runs, so the print dialog starts from them.
  printer.setDocName("Протокол тарировки");
  // The hook is public and may be left empty; calling an empty std::function would throw.
  if (!ChoosePrinter || !ChoosePrinter(printer)) return;
  if (PaintProtocol(printer, protocol_.GatherContent()) == 0) {
    boxes_.Show(kMsgCannotPrint);
  }
}

}  // namespace lot5::gui
