#include "gui/window_menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "app/form.h"
#include "gui/assistant_tools.h"
#include "gui/field_tools.h"
#include "gui/guide_anchors.h"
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

// The folder the port list reads its COMn links from: beside the settings file.
QString PortLinkFolder(const TWorkFolders& f) {
  const std::string& settings = f.SettingsPath;
  const size_t slash = settings.rfind('/');
  const std::string folder =
      slash == std::string::npos ? f.ProgramFolder : settings.substr(0, slash + 1);
  return Q(folder) + "ports/";
}

// The caption also serves as the object name. An empty key sequence means no shortcut, as the
// about item uses.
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

  qApp->installEventFilter(this);

  // F10 opens the menu bar from the keyboard whatever the keyboard layout.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
  connect(f10, &QShortcut::activated, this, [this] { bar_->setActiveAction(file_->menuAction()); });
}

bool WindowMenu::eventFilter(QObject* watched, QEvent* event) {
  // The main window's own F1 is the menu's shortcut and never arrives here as a key.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      ShowGuide();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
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
    // The contents' links lead to their sections. Following one reads the guide again, which
    // takes the anchors with it and finds none to scroll to: they are given again, then the
    // section is shown.
    AnchorHeadings(*guideView_->document());
    connect(guideView_, &QTextBrowser::sourceChanged, guideView_,
            [view = guideView_.data()](const QUrl& url) {
              AnchorHeadings(*view->document());
              if (url.hasFragment()) view->scrollToAnchor(url.fragment());
            });
    guideView_->resize(820, 760);
  }
  // Over a dialog that holds the program (the scan, a message box) the guide must take input
  // too, so it opens above that dialog and holds it in turn until closed.
  QWidget* modal = QApplication::activeModalWidget();
  const bool overModal = modal && modal != guideView_;
  if (overModal != (guideView_->windowModality() == Qt::ApplicationModal)) {
    guideView_->hide();
    guideView_->setWindowModality(overModal ? Qt::ApplicationModal : Qt::NonModal);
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
                 "  протоколы: " + Q(f.ProtocolFolder) + "\n"
                 "  ссылки COMn на порты (ports/): " + PortLinkFolder(f) + "\n\n"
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
    aboutBox_ = new AboutBox(&window_);
    aboutBox_->setAttribute(Qt::WA_DeleteOnClose);
  }
  // The ports of this moment.
  aboutBox_->SetText(AboutText());
  aboutBox_->open();
}

}  // namespace lot5::gui
