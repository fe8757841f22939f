// The menu bar above the designed window: every action beyond the designed window, the tank
// grid's menu repeated (the same names, enabling and handlers), the guide and the program's
// details.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include "gui/about_box.h"

class QAction;
class QMenu;
class QMenuBar;

namespace lot5::gui {

class MainWindow;
class AssistantTools;

class WindowMenu : public QObject {
  Q_OBJECT
 public:
  WindowMenu(MainWindow& window, QMenuBar* bar);

  QMenuBar* Bar() const { return bar_; }
  QMenu* FileMenu() const { return file_; }
  QMenu* ViewMenu() const { return view_; }
  QMenu* CalibrationMenu() const { return calibration_; }
  QMenu* SensorMenu() const { return sensor_; }
  QMenu* HelpMenu() const { return help_; }
  QAction* ExitAction() const { return exit_; }
  QAction* GuideAction() const { return guide_; }
  QAction* AboutAction() const { return about_; }
  // The hands-free calibration's actions and views.
  AssistantTools* Assistant() const { return assistant_; }

  // "Справка → Руководство": the operator's guide in a window of its own.
  void ShowGuide();
  QTextBrowser* Guide() const { return guideView_; }
  // "Справка → О программе": version, work folders, the port links' folder and the ports, in a
  // box that does not block.
  void ShowAbout();
  AboutBox* About() const { return aboutBox_; }
  QString AboutText() const;

 protected:
  // F1 in any window of the program opens the guide: the chart, the log, the dialogs and the
  // message boxes too, where the menu's own key does not reach.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& window_;
  QMenuBar* bar_;
  QMenu* file_;
  QMenu* view_;
  QMenu* calibration_;
  QMenu* sensor_;
  QMenu* help_;
  QAction* exit_;
  QAction* guide_;
  QAction* about_;
  AssistantTools* assistant_;
  QPointer<QTextBrowser> guideView_;
  QPointer<AboutBox> aboutBox_;
};

// Where the guide is read from: built into the program with its pictures.
inline constexpr const char* kGuideUrl = "qrc:/docs/guide.md";

}  // namespace lot5::gui
