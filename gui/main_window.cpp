/*
 * Builds one Qt widget for each control of the form's model tree and ties the two together in both
 * directions. Build and Create walk the tree once, storing each widget in widgets_ under its
 * model; operator input then goes through Qt signals to the model, and the model's OnChange
 * callback renders the widget again. Layout starts from the designed rectangles: ArrangeBody sizes
 * the body, Extra measures its surplus, and Place spreads that surplus over the controls. The
 * models must outlive the window, because widgets, signal handlers and the map refer to them
 * directly.
 */
#include "gui/main_window.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QStyle>
#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "gui/status_strip.h"
#include "gui/table_menu.h"
#include "gui/widgets.h"
#include "gui/window_menu.h"

namespace lot5::gui {

namespace {

// Reads the bytes as UTF-8, which matches the toStdString calls that send typed text back to the
// models.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Edit, spin editor and drop-down box named by the label beside them.
constexpr std::pair<const char*, const char*> kFieldLabels[] = {
    {"RxSpinEdit1", "Label6"},  {"RxSpinEdit2", "Label7"},  {"ComboBox1", "Label2"},
    {"ComboBox4", "Label29"},   {"ComboBox5", "Label30"},   {"RxSpinEdit4", "Label1"},
    {"Edit6", "Label15"},       {"Edit2", "Label33"},       {"Edit1", "Label34"},
    {"Edit3", "Label35"},       {"Edit4", "Label39"},       {"Edit5", "Label40"},
    {"Edit7", "Label38"},       {"RxSpinEdit8", "Label37"}, {"RxSpinEdit3", "Label3"},
    {"RxSpinEdit6", "Label16"}, {"RxSpinEdit7", "Label17"},
};

// Value fields described by the caption beside them.
constexpr std::pair<const char*, const char*> kValueLabels[] = {
    {"StaticText12", "Label18"},    {"StaticText13", "Label18"},     {"StaticText14", "Label18"},
    {"StaticText15", "Label19"},    {"StaticText18", "Label26"},     {"StaticText26", "Label31"},
    {"StaticText19", "Label21"},    {"StaticText20", "Label22"},     {"StaticText27", "Label32"},
    {"StaticText28", "Label36"},    {"StaticText17", "Label25"},     {"StaticText21", "Label23"},
    {"StaticText25", "Label28"},    {"StaticText22", "Label24"},     {"StaticText4", "Label42"},
    {"StaticText5", "Label3"},      {"StaticText6", "Label43"},      {"StaticText1", "Label4"},
    {"StaticText8", "StaticText7"}, {"StaticText10", "StaticText9"},
};

}  // namespace

// The order matters here: widgets must exist before they are reparented, labelled or handed to the
// table menu, and the body must have its size before the controls are rendered, since Place
// measures the body.
MainWindow::MainWindow(TForm1& form, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      form_(form) {
  setObjectName("Form1");
  // The window itself is the form's widget, so the form is registered by hand and Build starts
  // from its children.
  widgets_[&form_.Form1] = this;
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MenuBar");
  menuBar_->setAccessibleName("Главное меню");
  body_ = new QWidget(this);
  body_->setObjectName("Body");
  statusBar_ = new StatusStrip(form_.Outcomes, this);
  for (TControl* child : form_.Form1.Children()) Build(*child, body_);
  // The replacement panel is shown in the grid's place on the tank tab, so it covers nothing
  // else there and is not seen over the other tabs.
  if (QWidget* panel = WidgetFor(form_.ReplacementPanel.Panel5)) {
    panel->setParent(WidgetFor(form_.TankTab.TabSheet4));
  }
  form_.Form1.OnChange = [this] { RenderForm(); };
  RenderForm();
  SetUpAccessibility();
  tableMenu_ =
      new TableMenu(form_.Protocol, form_.TankTable, form_.Boxes,
                    qobject_cast<QAbstractItemView*>(WidgetFor(form_.TankTab.StringGrid1)), this);
  windowMenu_ = new WindowMenu(*this, menuBar_);
  // The designed size between the bars is the least the window takes.
  const QSize designed(form_.Form1.Width(), form_.Form1.Height());
  // The bars are added to the designed height, so at the minimum size the body is exactly the
  // designed size and Extra is zero. With a design of 800x600 and bars of 25 and 20, the minimum
  // is 800x645.
  const QSize least(designed.width(), designed.height() + menuBar_->sizeHint().height() +
                                          statusBar_->height());
  setMinimumSize(least);
  resize(least);
  // Called directly because Qt holds back the resize event of a window not yet shown. It only sets
  // geometry while built_ is false; the loop below renders the controls.
  ArrangeBody();
  for (TControl* c : form_.AllControls()) {
    if (c != &form_.Form1) Render(*c);
  }
  // Set last: until now tab signals raised by adding pages are ignored and ArrangeBody renders
  // nothing.
  built_ = true;
}

MainWindow::~MainWindow() {
  // The callbacks capture this window while the models live on, so a later model change must not
  // reach them.
  for (TControl* c : form_.AllControls()) c->OnChange = nullptr;
}

QWidget* MainWindow::WidgetFor(const TControl& c) const {
  const auto it = widgets_.find(&c);
  return it == widgets_.end() ? nullptr : it->second;
}

QWidget* MainWindow::WidgetFor(const std::string& name) const {
  const TControl* c = form_.FindControl(name);
  return c ? WidgetFor(*c) : nullptr;
}

QWidget* MainWindow::InputWidgetFor(const std::string& name) const {
  QWidget* w = WidgetFor(name);
  if (auto* spin = qobject_cast<SpinEditWidget*>(w)) return spin->lineEdit();
  return w;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // The program decides whether and when it ends; the place is kept either way.
  e->ignore();
  // Taken before the close handler runs, so the remembered place does not depend on what the
  // handler does.
  form_.App.RememberWindow(Placement());
  form_.HandleWmClose();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  ArrangeBody();
}

// With a design 800 wide and a panel of 300, a window of 1100 has room and one of 1099 does not.
bool MainWindow::HasRoomBeside(int width) const {
  return this->width() - width >= form_.Form1.Width();
}

// Stores the pointer without taking ownership, reparenting, showing or hiding the panel. It must
// be cleared with nullptr before the panel is destroyed, as later resizes use it.
void MainWindow::SetSidePanel(QWidget* panel, int width) {
  sidePanel_ = panel;
  sideWidth_ = panel ? width : 0;
  ArrangeBody();
}

void MainWindow::ArrangeBody() {
  if (!menuBar_ || !body_) return;
  const int bar = menuBar_->sizeHint().height();
  const int status = statusBar_->height();
  menuBar_->setGeometry(0, 0, width(), bar);
  statusBar_->setGeometry(0, std::max(bar, height() - status), width(), status);
  const int below = std::max(0, height() - bar - status);
  // Without room for both, the body gets the full width and the panel's geometry is left as it
  // was.
  const int side = sidePanel_ && HasRoomBeside(sideWidth_) ? sideWidth_ : 0;
  if (side > 0) sidePanel_->setGeometry(width() - side, bar, side, below);
  const QRect area(0, bar, width() - side, below);
  // The bars and the side panel are already placed by now; an unchanged body means no control has
  // to move.
  if (body_->geometry() == area) return;
  body_->setGeometry(area);
  if (!built_) return;
  // Only the controls whose place depends on the room.
  for (TControl* c : form_.AllControls()) {
    const TControl* parent = c->Parent();
    if (parent == &form_.Form1 || parent == &form_.TankTab.TabSheet4) Render(*c);
  }
}

TWindowPlacement MainWindow::Placement() const {
  // A maximised or full-screen window reports its normal rectangle, so restoring it later returns
  // to that size. Full screen itself is not recorded as maximised. Both geometries exclude the
  // window frame, matching the setGeometry call in ShowPlaced.
  const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  return {{r.x(), r.y(), r.width(), r.height()}, isMaximized()};
}

void MainWindow::ShowPlaced() {
  // One lock per settings file: copies sharing it are the ones that would open on one place.
  const QByteArray key = QCryptographicHash::hash(
      QByteArray::fromStdString(form_.App.Folders.SettingsPath), QCryptographicHash::Sha1);
  // Hashing turns the path into a valid file name of fixed length; 16 hex digits are the first 8
  // bytes of the hash. The lock is a member so that it stays held after this method returns.
  openLock_ = std::make_unique<QLockFile>(QDir::temp().filePath(
      "lot5-window-" + QString::fromLatin1(key.toHex().left(16)) + ".lock"));
  // A zero timeout means no waiting. The result is also false when the lock file cannot be
  // created, and that case is treated as another copy too.
  const bool anotherCopy = !openLock_->tryLock(0);
  const std::optional<TWindowPlacement>& remembered = form_.App.Settings.Window;
  if (remembered) {
    std::vector<TWindowRect> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    // Puts the primary screen first in the list; it also remains at its usual position, so it
    // appears twice.
    if (QScreen* primary = QGuiApplication::primaryScreen()) all.prepend(primary);
    for (QScreen* s : all) {
      const QRect a = s->availableGeometry();
      screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const TWindowRect r = PlaceWindow(remembered->Normal, minimumWidth(), minimumHeight(),
                                      screens, anotherCopy, titleBar);
    // Set before maximising too, so that leaving the maximised state has this rectangle to return
    // to.
    setGeometry(r.Left, r.Top, r.Width, r.Height);
    if (remembered->Maximized) {
      showMaximized();
      return;
    }
  }
  show();
}

// Room beyond the designed size, never negative. A body of 900x650 over a design of 800x600 gives
// 100x50.
QSize MainWindow::Extra() const {
  if (!body_) return {0, 0};
  return {std::max(0, body_->width() - form_.Form1.Width()),
          std::max(0, body_->height() - form_.Form1.Height())};
}

int MainWindow::ExtraGridRows() const {
  const int rowHeight = form_.TankTab.StringGrid1.DefaultRowHeight();
  // Division drops a partial row: 50 extra pixels at 20 per row give 2. A row height of zero gives
  // no rows instead of dividing by zero.
  return rowHeight > 0 ? Extra().height() / rowHeight : 0;
}

// Computes from the model's designed rectangle and never writes back, so repeated resizing does
// not accumulate. A control matching no case keeps its designed place.
QRect MainWindow::Place(const TControl& c) const {
  QRect r(c.Left(), c.Top(), c.Width(), c.Height());
  const QSize extra = Extra();
  const int dw = extra.width(), dh = extra.height();
  const TControl& grid = form_.TankTab.StringGrid1;
  if (&c == &form_.ReplacementPanel.Panel5) {
    // In the grid's place, centred across the grid's width.
    const int gridWidth = grid.Width() + dw;
    // With the grid at 10, 400 wide, 100 extra and a panel of 300, the left edge is 10 + (500 -
    // 300) / 2 = 110. The clamp keeps a panel wider than the grid from starting left of it.
    return {grid.Left() + std::max(0, (gridWidth - c.Width()) / 2), grid.Top(), c.Width(),
            c.Height()};
  }
  if (&c == &form_.PageControl1 || &c == &grid) {
    r.setSize({c.Width() + dw, c.Height() + dh});
  } else if (&c == &form_.Label9) {
    r.setWidth(c.Width() + dw);
  } else if (&c == &form_.StatusPanel.Panel1) {
    // Moves right by the width its neighbours gain and grows only in height.
    r.translate(dw, 0);
    r.setHeight(c.Height() + dh);
  } else if (&c == &form_.StatusLine.StaticText2 || &c == &form_.StatusLine.StaticText30) {
    r.translate(0, dh);
    r.setWidth(c.Width() + dw);
  } else if (&c == &form_.StatusLine.StaticText3 || &c == &form_.StatusLine.StaticText16) {
    r.translate(0, dh);
  } else if (c.Parent() == &form_.TankTab.TabSheet4 && c.Top() >= grid.Top() + grid.Height()) {
    // The tank tab's controls under the grid stay under it.
    r.translate(0, dh);
  }
  return r;
}

// Works parent first, since a child's widget needs its parent's. Sheets are added in the order of
// Children(), which lets a tab index serve as an index into that list.
void MainWindow::Build(TControl& c, QWidget* parent) {
  QWidget* w = Create(c, parent);
  if (!c.Name().empty()) w->setObjectName(Q(c.Name()));
  widgets_[&c] = w;
  c.OnChange = [this, &c] { Render(c); };
  for (TControl* child : c.Children()) Build(*child, w);
}

QWidget* MainWindow::Create(TControl& c, QWidget* parent) {
  switch (c.Kind()) {
    case TControlKind::Label:
    case TControlKind::StaticText: {
      auto* l = new ClickableLabel(parent);
      l->setTextFormat(Qt::PlainText);
      connect(l, &ClickableLabel::clicked, this, [&c] { c.Click(); });
      return l;
    }
    case TControlKind::Panel:
      return new PanelWidget(parent);
    case TControlKind::Image:
      return new LogoWidget(parent);
    case TControlKind::PageControl: {
      auto* tabs = new QTabWidget(parent);
      auto& pc = static_cast<TPageControl&>(c);
      connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, &pc](int index) {
        // Qt also emits this signal when code changes the page, as the first addTab does; such
        // changes must not reach the model as the operator's choice.
        if (renderingPages_ || !built_) return;
        if (index >= 0 && index < static_cast<int>(pc.Children().size())) {
          pc.SelectPage(pc.Children()[index]);
        }
        RenderPages(pc);  // the model may refuse the page
      });
      return tabs;
    }
    case TControlKind::TabSheet: {
      // A sheet has to be a child of a page control, whose widget is the QTabWidget expected here.
      // The page is created without a parent because addTab takes it over.
      auto* tabs = qobject_cast<QTabWidget*>(parent);
      auto* page = new QWidget();
      // Pages in the window's colour, not the style's lighter pane.
      page->setAutoFillBackground(true);
      tabs->addTab(page, Q(c.Caption()));
      return page;
    }
    case TControlKind::BitBtn:
    case TControlKind::ShadowButton:
    case TControlKind::MediaButton: {
      QAbstractButton* b = nullptr;
      if (c.Kind() == TControlKind::BitBtn) {
        b = new QPushButton(parent);
      } else if (c.Kind() == TControlKind::ShadowButton) {
        b = new ShadowButton(parent);
      } else {
        b = new MediaButton(parent);
      }
      connect(b, &QAbstractButton::clicked, this, [&c] { c.Click(); });
      return b;
    }
    case TControlKind::SpinEdit: {
      auto& model = static_cast<TSpinEdit&>(c);
      auto* s = new SpinEditWidget(
          [&model](const QString& t) { return model.Accepts(t.toStdString()); }, parent);
      connect(s, &SpinEditWidget::textTyped, this,
              [&model](const QString& t) { model.TypeText(t.toStdString()); });
      connect(s, &SpinEditWidget::stepUp, this, [&model] { model.StepUp(); });
      connect(s, &SpinEditWidget::stepDown, this, [&model] { model.StepDown(); });
      new FocusOutWatcher(s->lineEdit(), [&model] { model.Exit(); });
      return s;
    }
    case TControlKind::ComboBox: {
      auto& model = static_cast<TComboBox&>(c);
      auto* box = new QComboBox(parent);
      box->setEditable(false);
      SetItemHeight(box, TComboBox::ItemHeight);
      // The activated signal comes only from the operator's choice, not from setting the index in
      // code, so rendering the box does not feed back into the model.
      connect(box, &QComboBox::activated, this, [&model](int i) { model.Choose(i); });
      return box;
    }
    case TControlKind::Edit: {
      auto& model = static_cast<TEdit&>(c);
      auto* e = new EditWidget(parent);
      // As with the drop-down box, textEdited is not emitted by setText, so rendering causes no
      // echo.
      connect(e, &QLineEdit::textEdited, this,
              [&model](const QString& t) { model.SetText(t.toStdString()); });
      new FocusOutWatcher(e, [&model] { model.Exit(); });
      return e;
    }
    case TControlKind::Gauge:
      return new GaugeWidget(parent);
    case TControlKind::Led:
      return new LedWidget(parent);
    case TControlKind::StringGrid: {
      auto& model = static_cast<TStringGrid&>(c);
      auto* g = new GridWidget(parent);
      // Widget row 0 is model row 1, hence the added one.
      connect(g, &GridWidget::rowChosen, this, [&model](int row) { model.ClickRow(row + 1); });
      // An enlarged grid shows more rows than designed, so the extra ones are added to the model's
      // position: row 4 with 2 extra rows becomes 4 + 1 + 2 = 7.
      connect(g, &GridWidget::scrolled, this,
              [this, &model](int row) { model.ScrollTo(row + 1 + ExtraGridRows()); });
      return g;
    }
    case TControlKind::ScaleTick:
      return new QWidget(parent);
    // Not reached through Build, which starts below the form.
    case TControlKind::Form:
      break;
  }
  return new QWidget(parent);
}

void MainWindow::SetUpAccessibility() {
  for (const auto& [field, label] : kFieldLabels) {
    auto* l = qobject_cast<QLabel*>(WidgetFor(label));
    QWidget* input = InputWidgetFor(field);
    // A pair with either side missing is skipped, so the tables may name controls the form lacks.
    if (!l || !input) continue;
    // The buddy tells assistive tools what the field is for (a drop-down box otherwise
    // reports its current text as its name).
    l->setBuddy(input);
    labelled_[form_.FindControl(label)] = input;
  }
  for (const auto& [value, label] : kValueLabels) {
    QWidget* w = WidgetFor(value);
    const TControl* l = form_.FindControl(label);
    // Copies the caption as it stands now; one label may describe several values, as Label18 does
    // for three.
    if (w && l) w->setAccessibleDescription(Q(l->Caption()));
  }
  // Controls with neither caption nor label beside them.
  static const std::pair<const char*, const char*> kOwnNames[] = {
      {"Image1", "Логотип"},   {"VrUserLed1", "Связь с ДУ"},  {"VrGauge1", "Активность"},
      {"VrGauge2", "Уровень"}, {"ComboBox3", "Шкала уровня"}, {"StringGrid1", "Таблица тарировки"}};
  for (const auto& [control, name] : kOwnNames) {
    if (QWidget* w = WidgetFor(control)) w->setAccessibleName(Q(name));
  }
}

}  // namespace lot5::gui
