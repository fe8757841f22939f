// The platform interfaces of the core implemented with Qt: timers, the serial port, dialogs
// and process exit.
#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace lot5::gui {

// Four periodic precise timers; Sleep blocks the thread and runs nothing meanwhile.
class QtClock : public QObject, public IClock {
 public:
  explicit QtClock(QObject* parent = nullptr);
  void SetHandler(std::function<void(TimerId)> handler) { handler_ = std::move(handler); }

  void StartTimer(TimerId id, int intervalMs) override;
  void StopTimer(TimerId id) override;
  bool IsTimerRunning(TimerId id) const override;
  int TimerInterval(TimerId id) const override;
  void Sleep(int ms) override;
  LocalDate Today() const override;
  int64_t SteadyMs() const override;
  int64_t TimeOfDayMs() const override;

 private:
  std::array<QTimer*, kTimerCount> timers_{};
  QElapsedTimer steady_;
  std::function<void(TimerId)> handler_;
};

// The serial port over QSerialPort. "COMn" is resolved to a device through the port list.
class QtSerialPort : public QObject, public ISerialPort {
 public:
  explicit QtSerialPort(const IPortList& ports, QObject* parent = nullptr);
  ~QtSerialPort() override;

  // Received bytes (the data-available event).
  void SetDataHandler(std::function<void(const uint8_t*, size_t)> h) { onData_ = std::move(h); }
  // The open port stopped working (device gone); the port has been closed.
  void SetFailureHandler(std::function<void(const std::string&)> h) { onFailure_ = std::move(h); }

  std::optional<std::string> Open(int comNumber, const SerialLineSettings& line) override;
  void Close() override;
  bool IsOpen() const override;
  void FlushInput() override;
  void FlushOutput() override;
  void Write(const std::vector<uint8_t>& block) override;

  const QSerialPort& Port() const { return port_; }

 private:
  void OnReadyRead();
  void OnError(QSerialPort::SerialPortError error);
  QString PortLabel() const;

  const IPortList& ports_;
  QSerialPort port_;
  int com_ = 0;
  QString device_;
  bool failing_ = false;
  std::function<void(const uint8_t*, size_t)> onData_;
  std::function<void(const std::string&)> onFailure_;
};

// Removes the folders of dialog links in `tempFolder` that a program no longer running left
// behind (killed before it could remove them); another user's and a running program's stay.
void RemoveStaleDialogFolders(const std::filesystem::path& tempFolder);

// Message boxes and the file dialog.
class QtDialogs : public IDialogs {
 public:
  QtDialogs();
  ~QtDialogs() override;
  QtDialogs(const QtDialogs&) = delete;
  QtDialogs& operator=(const QtDialogs&) = delete;

  // Owner of the OK box, the error display and the file dialog; its title captions them.
  void SetWindow(QWidget* w) { window_ = w; }

  void MessageBox(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<std::string> ChooseFile(const std::string& filter,
                                        const std::string& initialFolder) override;
  std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                            const std::string& initialFolder,
                                            const std::string& fileName) override;

 private:
  QString Title() const;
  // The folder as a file dialog can hold it (see the definition).
  std::string DialogFolder(const std::string& folder);

  QPointer<QWidget> window_;
  // The private folder of the links made by DialogFolder, once made.
  std::string linkFolder_;
};

// "описание (*.tar)|*.tar|..." as Qt's "описание (*.tar);;...".
QString ToQtFilter(const std::string& filter);

class QtProcess : public IProcess {
 public:
  void Exit(int code) override;
  // An exit requested before the event loop ran.
  std::optional<int> RequestedExit() const { return requested_; }

 private:
  std::optional<int> requested_;
};

// The application object: an exception escaping an event handler is shown by the error
// display and ends only that handler.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  void SetErrorDisplay(std::function<void(const std::string&)> show) {
    showError_ = std::move(show);
  }

 private:
  std::function<void(const std::string&)> showError_;
};

// Style, palette and fonts the window is drawn with, the same on every machine.
// Loads Qt's Russian translations too.
void SetUpLookAndFeel(QApplication& app);
// Qt's own Russian texts (standard dialogs and buttons); false when a catalogue is missing.
bool LoadRussianTranslations(QApplication& app);

// The user's documents folder as the desktop reports it (its bytes); empty when none.
std::string DesktopDocumentsFolder();

}  // namespace lot5::gui
