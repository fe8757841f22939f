#include "gui/window_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "app/form.h"
#include "gui/assistant_tools.h"
#include "gui/field_tools.h"
#include "gui/main_window.h"
#include "gui/table_menu.h"

#ifndef LOT5_VERSION
#define LOT5_VERSION ""
#endif

namespace lot5::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QAction* Add(QMenu* menu, const QString& caption, const QKeySequence& keys) {
  auto* a = menu->addAction(caption);
  a->setObjectName(caption);
  a->setShortcut(keys);
  return a;
}

}  // namespace

WindowMenu::WindowMenu(MainWindow& window, QMenuBar* bar)
    : QObject(&window), window_(window), bar_(bar) {
  TableMenu* table = window.TableTools();

  file_ = bar_->addMenu("&Файл");
  file_->setObjectName("Файл");
  // The grid menu's items: one name, one enabling, one handler.
  table->CsvAction()->setShortcut(QKeySequence("Ctrl+E"));
  table->PdfAction()->setShortcut(QKeySequence("Ctrl+Shift+P"));
  table->PrintAction()->setShortcut(QKeySequence::Print);
  table->ExportAction()->setShortcut(QKeySequence("Ctrl+Shift+E"));
  file_->addAction(table->CsvAction());
  file_->addAction(table->ExportAction());
  file_->addAction(table->PdfAction());
  file_->addAction(table->PrintAction());
  file_->addSeparator();
  exit_ = Add(file_, "Выход", QKeySequence("Ctrl+Q"));
  // As the window's close box: the program decides when it ends.
  connect(exit_, &QAction::triggered, &window, [&window] { window.close(); });

  view_ = bar_->addMenu("&Вид");
  view_->setObjectName("Вид");
  table->ChartAction()->setShortcut(QKeySequence("Ctrl+G"));
  view_->addAction(table->ChartAction());

  calibration_ = bar_->addMenu("&Тарировка");
  calibration_->setObjectName("Тарировка");

  sensor_ = bar_->addMenu("&Датчик");
  sensor_->setObjectName("Датчик");

  // The field tools: the exchange log beside the chart, the bus scan under "Датчик".
  const FieldToolActions tools = AddFieldTools(window, view_, sensor_);
  tools.ExchangeLog->setShortcut(QKeySequence("Ctrl+L"));
  tools.BusScan->setShortcut(QKeySequence("Ctrl+B"));
  for (QAction* a : {tools.ExchangeLog, tools.BusScan}) a->setObjectName(a->text());
  // The trend and the large readout after the log, the assistant's switches in their own menu.
  view_->addSeparator();
  assistant_ = new AssistantTools(window, view_, calibration_);

  help_ = bar_->addMenu("&Справка");
  help_->setObjectName("Справка");
  guide_ = Add(help_, "Руководство", QKeySequence::HelpContents);
  connect(guide_, &QAction::triggered, this, [this] { ShowGuide(); });
  about_ = Add(help_, "О программе", {});
  connect(about_, &QAction::triggered, this, [this] { ShowAbout(); });

  for (QMenu* m : {file_, view_, calibration_, sensor_, help_}) m->setAccessibleName(m->objectName());
  for (QAction* a : {exit_, guide_, about_, tools.ExchangeLog, tools.BusScan}) {
    a->setShortcutContext(Qt::WindowShortcut);
  }

  // F10 opens the menu bar from the keyboard whatever the keyboard layout.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
  connect(f10, &QShortcut::activated, this, [this] { bar_->setActiveAction(file_->menuAction()); });
}

void WindowMenu::ShowGuide() {
  if (!guideView_) {
    guideView_ = new QTextBrowser(&window_);
    guideView_->setWindowFlag(Qt::Window);
    guideView_->setAttribute(Qt::WA_DeleteOnClose);
    guideView_->setObjectName("Guide");
    guideView_->setWindowTitle("Руководство оператора");
    guideView_->setAccessibleName("Руководство оператора");
    guideView_->setOpenExternalLinks(true);
    guideView_->setSource(QUrl(kGuideUrl), QTextDocument::MarkdownResource);
    guideView_->resize(820, 760);
  }
  guideView_->show();
  guideView_->raise();
  guideView_->activateWindow();
}

QString WindowMenu::AboutText() const {
  const TForm1& form = window_.Form();
  const TWorkFolders& f = form.App.Folders;
  const QString version = QString(LOT5_VERSION).isEmpty() ? "сборка без номера" : LOT5_VERSION;
  QString text = "Сервисная программа датчика уровня ЛОТ-5\n"
                 "Версия: " + version + "\n\n"
                 "Папки:\n"
                 "  программы: " + Q(f.ProgramFolder) + "\n"
                 "  Установки.ini: " + Q(f.SettingsPath) + "\n"
                 "  таблицы тарировки: " + Q(f.TablesFolder) + "\n"
                 "  записи калибровки: " + Q(f.CalibrationFolder) + "\n"
                 "  протоколы: " + Q(f.ProtocolFolder) + "\n\n"
                 "Последовательные порты:\n";
  const auto ports = form.P.PortList.Ports();
  if (!ports || ports->empty()) {
    text += "  не найдены\n";
  } else {
    for (const PortEntry& p : *ports) text += "  " + Q(p.Name) + " — " + Q(p.Device) + "\n";
  }
  return text;
}

void WindowMenu::ShowAbout() {
  if (!aboutBox_) {
    aboutBox_ = new QMessageBox(QMessageBox::Information, "О программе", {}, QMessageBox::Ok,
                                &window_);
    aboutBox_->setAttribute(Qt::WA_DeleteOnClose);
    aboutBox_->setObjectName("About");
    aboutBox_->setAccessibleName("О программе");
    aboutBox_->setTextFormat(Qt::PlainText);
    aboutBox_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  // The ports of this moment.
  aboutBox_->setText(AboutText());
  aboutBox_->open();
}

}  // namespace lot5::gui
