// Program entry: the Qt platform, the form model and its window.
#include <QDir>
#include <QFileInfo>
#include <exception>

#include "app/form.h"
#include "gui/main_window.h"
#include "gui/port_list.h"
#include "gui/qt_platform.h"

int main(int argc, char** argv) {
  using namespace lot5;
  using namespace lot5::gui;

  Application app(argc, argv);
  SetUpLookAndFeel(app);

  QtDialogs dialogs;
  const auto showError = [&dialogs](const std::string& text) { dialogs.ShowError(text); };
  app.SetErrorDisplay(showError);
  try {
    const QString programFile = QCoreApplication::applicationFilePath();
    QtClock clock;
    SystemPortList ports(QFileInfo(programFile).absolutePath().toStdString());
    QtSerialPort port(ports);
    QtProcess process;
    TPlatform platform{clock, port, dialogs, ports, process, programFile.toStdString()};

    TForm1 form(platform);
    clock.SetHandler([&form](TimerId id) { form.OnTimer(id); });
    port.SetDataHandler(
        [&form](const uint8_t* data, size_t count) { form.ApdComPort1TriggerAvail(data, count); });
    port.SetFailureHandler([&form](const std::string& reason) { form.PortFailure(reason); });

    MainWindow window(form);
    dialogs.SetWindow(&window);
    try {
      form.FormCreate();
    } catch (const std::exception& e) {
      // As for any handler: shown, and the window opens all the same.
      showError(e.what());
    }
    if (process.RequestedExit()) return *process.RequestedExit();
    window.show();
    return app.exec();
  } catch (const std::exception& e) {
    showError(e.what());
  } catch (...) {
    showError("Неизвестная ошибка");
  }
  return 0;
}
