// Program entry: the Qt platform, the form model and its window.
#include <QIcon>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "app/form.h"
#include "gui/main_window.h"
#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "platform/executable_path.h"
#include "platform/work_folders.h"

int main(int argc, char** argv) {
  using namespace lot5;
  using namespace lot5::gui;

  Application app(argc, argv);
  // Ties the window to its desktop entry and its icon (none for a build or the portable
  // archive, which install no icon).
  QGuiApplication::setDesktopFileName(LOT5_APP_ID);
  QApplication::setWindowIcon(QIcon::fromTheme(LOT5_APP_ID));
  SetUpLookAndFeel(app);

  QtDialogs dialogs;
  const auto showError = [&dialogs](const std::string& text) { dialogs.ShowError(text); };
  app.SetErrorDisplay(showError);
  try {
    // The path's own bytes: a folder named in another code page is still the folder. Empty
    // when it cannot be found; the window's creation then says so and stops.
    const std::string programFile = ExecutablePath();
    const std::filesystem::path programFolder = std::filesystem::path(programFile).parent_path();
    // Installed, the files go to the user's folders; a build or the portable archive keeps
    // them beside the program.
    std::optional<TUserFolders> userFolders;
    if (!programFile.empty() && RunsInstalled(programFolder)) {
      userFolders = InstalledFolders(DesktopDocumentsFolder());
    }
    QtClock clock;
    SystemPortList ports(userFolders ? std::filesystem::path(userFolders->Settings)
                                     : programFolder);
    QtSerialPort port(ports);
    QtProcess process;
    TPlatform platform{clock, port, dialogs, ports, process, programFile, userFolders};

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
    window.ShowPlaced();
    return app.exec();
  } catch (const std::exception& e) {
    showError(e.what());
  } catch (...) {
    showError("Неизвестная ошибка");
  }
  return 0;
}
