#include "gui/qt_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTime>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "gui/file_types.h"
#include "text/cp1251.h"

namespace lot5::gui {

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

// ---- clock

QtClock::QtClock(QObject* parent) : QObject(parent) {
  // Design intervals; the core sets its own before each start.
  constexpr int kDesignInterval[kTimerCount] = {500, 1000, 2000, 3000};
  for (int i = 0; i < kTimerCount; ++i) {
    auto* t = new QTimer(this);
    // Coarse timers may fire up to 5 % early, which would shift the response time-outs.
    t->setTimerType(Qt::PreciseTimer);
    t->setSingleShot(false);
    t->setInterval(kDesignInterval[i]);
    connect(t, &QTimer::timeout, this, [this, i] {
      if (handler_) handler_(static_cast<TimerId>(i));
    });
    timers_[i] = t;
  }
  steady_.start();
}

void QtClock::StartTimer(TimerId id, int intervalMs) {
  timers_[static_cast<int>(id)]->start(intervalMs);
}

void QtClock::StopTimer(TimerId id) {
  timers_[static_cast<int>(id)]->stop();
}

bool QtClock::IsTimerRunning(TimerId id) const {
  return timers_[static_cast<int>(id)]->isActive();
}

int QtClock::TimerInterval(TimerId id) const {
  return timers_[static_cast<int>(id)]->interval();
}

void QtClock::Sleep(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

LocalDate QtClock::Today() const {
  const QDate d = QDate::currentDate();
  return {d.year(), d.month(), d.day()};
}

int64_t QtClock::SteadyMs() const {
  return steady_.elapsed();
}

int64_t QtClock::TimeOfDayMs() const {
  return QTime::currentTime().msecsSinceStartOfDay();
}

// ---- serial port

QtSerialPort::QtSerialPort(const IPortList& ports, QObject* parent)
    : QObject(parent), ports_(ports) {
  connect(&port_, &QSerialPort::readyRead, this, [this] { OnReadyRead(); });
  connect(&port_, &QSerialPort::errorOccurred, this,
          [this](QSerialPort::SerialPortError e) { OnError(e); });
}

QtSerialPort::~QtSerialPort() {
  if (port_.isOpen()) port_.close();
}

QString QtSerialPort::PortLabel() const {
  return QString("COM%1 (%2)").arg(com_).arg(device_);
}

std::optional<std::string> QtSerialPort::Open(int comNumber, const SerialLineSettings& line) {
  if (port_.isOpen()) port_.close();
  failing_ = false;
  com_ = comNumber;
  device_.clear();
  const std::string name = "COM" + std::to_string(comNumber);
  if (const auto list = ports_.Ports()) {
    for (const PortEntry& e : *list) {
      if (e.Name == name) {
        device_ = Q(e.Device);
        break;
      }
    }
  }
  if (device_.isEmpty()) {
    return QString("Порт COM%1 отсутствует в списке последовательных портов компьютера.")
        .arg(comNumber)
        .toStdString();
  }

  port_.setPortName(device_);
  port_.setBaudRate(line.Baud);
  port_.setDataBits(line.DataBits == 7   ? QSerialPort::Data7
                    : line.DataBits == 6 ? QSerialPort::Data6
                    : line.DataBits == 5 ? QSerialPort::Data5
                                         : QSerialPort::Data8);
  port_.setParity(line.Parity == 'E'   ? QSerialPort::EvenParity
                  : line.Parity == 'O' ? QSerialPort::OddParity
                                       : QSerialPort::NoParity);
  port_.setStopBits(line.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  port_.setFlowControl(line.HardwareFlow   ? QSerialPort::HardwareControl
                       : line.SoftwareFlow ? QSerialPort::SoftwareControl
                                           : QSerialPort::NoFlowControl);
  // Received bytes wait in a buffer of this size; more stay with the driver until it is read.
  // Qt has no limit for the sending side, where each request is far below it.
  port_.setReadBufferSize(line.BufferSize);
  if (!port_.open(QIODevice::ReadWrite)) {
    const auto error = port_.error();
    const QString detail = port_.errorString();
    port_.clearError();
    switch (error) {
      case QSerialPort::PermissionError:
        return QString(
                   "Нет доступа к порту %1: порт занят другой программой или у пользователя "
                   "нет прав на него. Закройте другую программу. Если программа только что "
                   "установлена, отключите адаптер и подключите его снова; если это не "
                   "помогло, добавьте пользователя в группу dialout (sudo usermod -aG dialout "
                   "имя_пользователя) и войдите в систему заново.")
            .arg(PortLabel())
            .toStdString();
      case QSerialPort::DeviceNotFoundError:
        return QString("Порт %1 не найден: устройство отключено или отсутствует.")
            .arg(PortLabel())
            .toStdString();
      case QSerialPort::OpenError:
        return QString("Порт %1 уже открыт.").arg(PortLabel()).toStdString();
      default:
        return QString("Не удается открыть порт %1: %2").arg(PortLabel(), detail).toStdString();
    }
  }
  // On a pseudo-terminal the modem lines cannot be set ("Inappropriate ioctl for device"):
  // harmless there, so these failures are cleared and the port stays in use.
  port_.setDataTerminalReady(line.Dtr);
  port_.setRequestToSend(line.Rts);
  port_.clearError();
  return std::nullopt;
}

void QtSerialPort::Close() {
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

bool QtSerialPort::IsOpen() const {
  return port_.isOpen();
}

void QtSerialPort::FlushInput() {
  if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

void QtSerialPort::FlushOutput() {
  if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

void QtSerialPort::Write(const std::vector<uint8_t>& block) {
  if (!port_.isOpen() || block.empty()) return;
  port_.write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size()));
  // Hand the bytes to the driver now: the core may pause or end the process right after.
  port_.flush();
}

void QtSerialPort::OnReadyRead() {
  const QByteArray data = port_.readAll();
  if (data.isEmpty() || !onData_) return;
  onData_(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  // A device that vanished shows as a resource error, or on a pseudo-terminal whose other
  // end closed as a read error (end of file) that would repeat for as long as the port is open.
  if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
  if (!port_.isOpen() || failing_) return;
  // Closed outside the port's own signal, then reported.
  failing_ = true;
  QTimer::singleShot(0, this, [this] {
    if (!failing_) return;
    failing_ = false;
    if (!port_.isOpen()) return;
    port_.close();
    port_.clearError();
    const std::string reason =
        QString(
            "Порт %1 перестал работать: устройство отключено или недоступно. Порт закрыт. "
            "Подключите устройство и установите номер порта заново.")
            .arg(PortLabel())
            .toStdString();
    if (onFailure_) onFailure_(reason);
  });
}

// ---- dialogs

namespace {

constexpr std::string_view kLinkFolderPrefix = "lot5-dialogs-";

// Only links live in such a folder: remove them (never what they lead to), then the folder.
void RemoveLinkFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    ::unlink(e.path().c_str());
  }
  ::rmdir(folder.c_str());
}

// "lot5-dialogs-<process id>-XXXXXX": the id of the program that made it, or 0.
pid_t LinkFolderOwner(const std::string& name) {
  if (name.rfind(kLinkFolderPrefix, 0) != 0) return 0;
  const std::string rest = name.substr(kLinkFolderPrefix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  if (rest.find_first_not_of("0123456789") != dash) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

}  // namespace

void RemoveStaleDialogFolders(const std::filesystem::path& tempFolder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(tempFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const pid_t owner = LinkFolderOwner(it->path().filename().string());
    if (owner <= 0 || owner == ::getpid()) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    // Any program alive under that id keeps the folder: an id taken again costs a folder, not
    // a dialog in use.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    RemoveLinkFolder(it->path());
  }
}

QtDialogs::QtDialogs() {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (!ec) RemoveStaleDialogFolders(temp);
}

QtDialogs::~QtDialogs() {
  if (!linkFolder_.empty()) RemoveLinkFolder(linkFolder_);
}

namespace {
bool IsUtf8(const std::string& s) {
  return QString::fromStdString(s).toStdString() == s;
}
}  // namespace

// Qt's dialogs hold paths as Unicode text, so a folder whose name is not valid UTF-8 (one
// copied from a Windows disk, named in Windows-1251 bytes) cannot pass through them: the files
// chosen there would not open. Such a folder is offered through a link in a private folder of
// this process, named after the folder (read as Windows-1251 where it is not UTF-8); the path
// chosen through the link opens the file in the folder itself.
std::string QtDialogs::DialogFolder(const std::string& folder) {
  if (IsUtf8(folder)) return folder;
  namespace fs = std::filesystem;
  if (linkFolder_.empty()) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / (std::string(kLinkFolderPrefix) +
                                                          std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    if (ec || !::mkdtemp(pattern.data())) return folder;
    linkFolder_ = pattern;
  }
  fs::path target(folder);
  if (!target.has_filename()) target = target.parent_path();
  std::string name = target.filename().string();
  if (!IsUtf8(name)) name = Cp1251ToUtf8(name);
  if (name.empty() || name == "." || name == "..") name = "folder";
  const fs::path link = fs::path(linkFolder_) / name;
  ::unlink(link.c_str());
  if (::symlink(target.c_str(), link.c_str()) != 0) return folder;
  return link.string() + "/";
}

QString QtDialogs::Title() const {
  if (window_ && !window_->windowTitle().isEmpty()) return window_->windowTitle();
  return QCoreApplication::applicationName();
}

namespace {
void RussianButtons(QMessageBox& box) {
  if (auto* b = box.button(QMessageBox::Yes)) b->setText("Да");
  if (auto* b = box.button(QMessageBox::No)) b->setText("Нет");
}
}  // namespace

void QtDialogs::MessageBox(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Title(), Q(text), QMessageBox::Ok, window_);
  box.exec();
}

bool QtDialogs::AskYesNo(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No,
                  nullptr);
  RussianButtons(box);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Title(), Q(text), QMessageBox::Ok, window_);
  box.exec();
}

QString ToQtFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    // Qt reads the patterns from the last parentheses of the text.
    const QString shown = ShownFilterText(text, patterns);
    out << (shown.contains('(' + patterns + ')') ? shown : shown + " (" + patterns + ")");
  }
  return out.join(";;");
}

std::optional<std::string> QtDialogs::ChooseFile(const std::string& filter,
                                                 const std::string& initialFolder) {
  QFileDialog dialog(window_, QString(), Q(DialogFolder(initialFolder)), ToQtFilter(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  ProgramFileTypes types;
  dialog.setIconProvider(&types);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogs::ChooseSaveFile(const std::string& filter,
                                                     const std::string& initialFolder,
                                                     const std::string& fileName) {
  QFileDialog dialog(window_, QString(), Q(DialogFolder(initialFolder)), ToQtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  ProgramFileTypes types;
  dialog.setIconProvider(&types);
  // A name typed without the extension gets the filter's ("*.csv" gives "csv").
  const QStringList parts = Q(filter).split('|');
  if (parts.size() >= 2 && parts[1].startsWith("*.")) dialog.setDefaultSuffix(parts[1].mid(2));
  if (!fileName.empty()) dialog.selectFile(Q(fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

// ---- process

void QtProcess::Exit(int code) {
  requested_ = code;
  QCoreApplication::exit(code);
}

// ---- application

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (showError_) showError_(e.what());
  } catch (...) {
    if (showError_) showError_("Неизвестная ошибка");
  }
  return false;
}

void SetUpLookAndFeel(QApplication& app) {
  if (QStyle* style = QStyleFactory::create("Fusion")) app.setStyle(style);
  QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
  QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif"});
  QFont base("DejaVu Sans");
  base.setPixelSize(16);
  app.setFont(base);
  QPalette pal = app.style()->standardPalette();
  const QColor face(0xF0, 0xF0, 0xF0);
  pal.setColor(QPalette::Window, face);
  pal.setColor(QPalette::Button, face);
  app.setPalette(pal);
  LoadRussianTranslations(app);
}

bool LoadRussianTranslations(QApplication& app) {
  // The window is Russian whatever the machine's locale, so Qt's own dialogs and buttons are
  // too.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool loaded = true;
  const QTranslator* base = nullptr;
  for (const char* catalogue : {"qtbase_ru", "qtserialport_ru"}) {
    auto* t = new QTranslator(&app);
    if (t->load(catalogue, folder) && app.installTranslator(t)) {
      if (!base) base = t;
      continue;
    }
    delete t;
    loaded = false;
  }
  app.installTranslator(new FileIconProviderTexts(base, &app));
  return loaded;
}

std::string DesktopDocumentsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder.isEmpty() ? std::string() : QFile::encodeName(folder).toStdString();
}

}  // namespace lot5::gui
