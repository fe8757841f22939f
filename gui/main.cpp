// Program entry: the Qt platform, the form model and its window.
#include <exception>
#include <filesystem>
#include <string>

#include "app/form.h"
#include "gui/main_window.h"
#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "platform/executable_path.h"

int main(int argc, char** argv) {
  using namespace lot5;
  using namespace lot5::gui;

  Application app(argc, argv);
  SetUpLookAndFeel(app);

  QtDialogs dialogs;
  const auto showError = [&dialogs](const std::string& text) { dialogs.ShowError(text); };
  app.SetErrorDisplay(showError);
  try {
    // The path's own bytes: a folder named in another code page is still the folder. Empty
    // when it cannot be found; the window's creation then says so and stops.
    const std::string programFile = ExecutablePath();
    QtClock clock;
    SystemPortList ports(std::filesystem::path(programFile).parent_path());
    QtSerialPort port(ports);
    QtProcess process;
    TPlatform platform{clock, port, dialogs, ports, process, programFile};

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
