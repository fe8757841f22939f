// The main window: one widget per control model of TForm1, kept in step with the models and
// forwarding the operator's input to them. No rules of its own.
// The controls sit in the window's body at their designed places; the menu bar stands above
// the body. Enlarged beyond the designed size, the tabs and the tank grid take the extra room
// and what lies below or right of them moves along; at the designed size nothing moves.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/form.h"

class QLockFile;
class QMenuBar;
class QTabWidget;

namespace lot5::gui {

class StatusStrip;
class TableMenu;
class WindowMenu;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(TForm1& form, QWidget* parent = nullptr);
  ~MainWindow() override;

  TForm1& Form() const { return form_; }
  // The widget that renders the control (for a tab sheet: its page), or nullptr.
  QWidget* WidgetFor(const TControl& c) const;
  QWidget* WidgetFor(const std::string& name) const;
  // Where the operator types or clicks: the line edit of a spin editor, else the widget.
  QWidget* InputWidgetFor(const std::string& name) const;
  // The tank grid's context menu.
  TableMenu* TableTools() const { return tableMenu_; }
  // The menu bar and its actions.
  WindowMenu* Menus() const { return windowMenu_; }
  // The area that holds the designed window, below the menu bar.
  QWidget* Body() const { return body_; }
  // The status bar under the designed window.
  StatusStrip* StatusBar() const { return statusBar_; }
  // Shows the window where it was last closed (put on a screen, never below its least size,
  // beside another copy's window), maximised if it was; once the settings have been read.
  void ShowPlaced();
  // The size, place and state to remember.
  TWindowPlacement Placement() const;
  // A panel on the right of the designed window, in the room an enlarged window makes for it:
  // it takes `width` and the body the rest, once the window holds both (until then it is not
  // placed). nullptr removes it.
  void SetSidePanel(QWidget* panel, int width);
  QWidget* SidePanel() const { return sidePanel_; }
  // Whether the window as it stands holds the designed window and a panel `width` wide.
  bool HasRoomBeside(int width) const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Build(TControl& c, QWidget* parent);
  QWidget* Create(TControl& c, QWidget* parent);
  void SetUpAccessibility();
  void Render(TControl& c);
  void RenderForm();
  void RenderPages(TPageControl& pc);
  void RenderGrid(TStringGrid& g);
  // Where the control's widget goes: its designed place, stretched or moved by the room the
  // body has beyond the designed size.
  QRect Place(const TControl& c) const;
  QSize Extra() const;
  // Whole grid rows the extra height holds.
  int ExtraGridRows() const;
  void ArrangeBody();

  TForm1& form_;
  std::unordered_map<const TControl*, QWidget*> widgets_;
  // Field a label names, for its accessible name.
  std::unordered_map<const TControl*, QWidget*> labelled_;
  bool renderingPages_ = false;
  bool built_ = false;
  int shownLeft_ = 0, shownTop_ = 0;
  // Last rendered state of the grid, so a cell change touches one cell.
  std::vector<std::string> gridCells_;
  int gridRow_ = -1;
  TableMenu* tableMenu_ = nullptr;
  WindowMenu* windowMenu_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QWidget* body_ = nullptr;
  StatusStrip* statusBar_ = nullptr;
  // Held while this window is open: a copy that finds it taken opens beside this one.
  std::unique_ptr<QLockFile> openLock_;
  QWidget* sidePanel_ = nullptr;
  int sideWidth_ = 0;
};

}  // namespace lot5::gui
