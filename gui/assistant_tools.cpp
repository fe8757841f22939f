/*
 * Connects the tank assistant with the main window. Menu switches write settings into the
 * assistant, and a 250 ms timer reads them back, so a change made elsewhere shows up in the menu
 * too. The same Refresh updates the trend panel and the large readout, and repaints the grid's
 * marks when the assistant's change counter has moved. An event filter moves the trend panel in or
 * out as the window is resized and registers modal windows with the form's dialogs while they are
 * shown.
 */
#include "gui/assistant_tools.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "app/form.h"
#include "gui/large_readout.h"
#include "gui/level_trend.h"
#include "gui/main_window.h"
#include "gui/point_voice.h"
#include "gui/widgets.h"

namespace lot5::gui {

namespace {

constexpr int kRefreshMs = 250;
// A suspicious row's cells: a light red the grid's black text stays readable on.
const QColor kSuspicious(255, 190, 190);

QAction* Switch(QMenu* menu, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(caption);
  a->setCheckable(true);
  return a;
}

}  // namespace

AssistantTools::AssistantTools(MainWindow& window, QMenu* viewMenu, QMenu* calibrationMenu)
    : QObject(&window), window_(window), form_(window.Form()) {
  TTankAssistant& assistant = form_.TankAssistant;
  trend_ = viewMenu->addAction("Ход уровня");
  trend_->setObjectName("Ход уровня");
  trend_->setCheckable(true);
  trend_->setShortcut(QKeySequence("Ctrl+T"));
  large_ = viewMenu->addAction("Крупно");
  large_->setObjectName("Крупно");
  large_->setShortcut(QKeySequence("Ctrl+K"));
  auto_ = Switch(calibrationMenu, "Автоприем точек");
  sound_ = Switch(calibrationMenu, "Звук при приеме точки");
  speech_ = Switch(calibrationMenu, "Называть точку голосом");
  for (QAction* a : {trend_, large_, auto_, sound_, speech_}) {
    a->setShortcutContext(Qt::WindowShortcut);
  }

  panel_ = new LevelTrendPanel(assistant, &window_);
  panelId_ = panel_;
  panel_->hide();
  // The panel can become a window of its own. Without this it would keep the application running
  // after the main window is closed.
  panel_->setAttribute(Qt::WA_QuitOnClose, false);
  panel_->installEventFilter(this);
  window_.installEventFilter(this);
  // The application-wide filter also sees events of the window and the panel, so eventFilter can
  // run twice for one event. What it does must bear repeating.
  qApp->installEventFilter(this);

  deviceVoice_ = new DeviceVoice(this);
  announcer_ = new PointAnnouncer(assistant, deviceVoice_, this);

  // toggled, unlike triggered, also fires when code changes the check mark, which eventFilter
  // relies on to hide a closed panel. The switches below use triggered, so the setChecked calls in
  // Refresh do not write the settings back into the assistant.
  connect(trend_, &QAction::toggled, this, [this](bool on) {
    PlaceTrend();
    if (on && !TrendBeside()) panel_->activateWindow();
  });
  connect(large_, &QAction::triggered, this, [this] { ShowLarge(); });
  connect(auto_, &QAction::triggered, this, [this](bool on) {
    form_.TankAssistant.SetAutoAccept(on);
    Refresh();
  });
  connect(sound_, &QAction::triggered, this, [this](bool on) {
    form_.TankAssistant.SetSound(on);
    Refresh();
  });
  connect(speech_, &QAction::triggered, this, [this](bool on) {
    form_.TankAssistant.SetSpeech(on);
    Refresh();
  });

  // The callback holds this, so the id is kept for the destructor to end the watch.
  watch_ = form_.TankTable.WatchTable([this] { MarkSuspicious(); });
  auto* timer = new QTimer(this);
  timer->setInterval(kRefreshMs);
  connect(timer, &QTimer::timeout, this, &AssistantTools::Refresh);
  timer->start();
  Refresh();
}

AssistantTools::~AssistantTools() {
  // The main window is going: its children go with it, the windows of their own go here.
  form_.TankTable.UnwatchTable(watch_);
  // As a window of its own the panel has no parent to delete it; beside the designed window it is
  // left to its parent. The readout is made without a parent, and its QPointer is null if it was
  // never made or is already gone.
  if (panel_ && !panel_->parent()) delete panel_;
  delete readout_;
}

LevelTrendPanel* AssistantTools::Trend() const {
  return panel_;
}

LargeReadout* AssistantTools::Large() const {
  return readout_;
}

bool AssistantTools::TrendBeside() const {
  return panel_ && window_.SidePanel() == panel_ && window_.HasRoomBeside(kTrendWidth);
}

void AssistantTools::UseVoice(PointVoice* voice) {
  // Null brings back the device's own voice.
  announcer_->SetVoice(voice ? voice : deviceVoice_);
}

void AssistantTools::ShowLarge() {
  if (!readout_) {
    readout_ = new LargeReadout(form_.TankAssistant);
    readout_->setAttribute(Qt::WA_QuitOnClose, false);
  }
  readout_->show();
  readout_->raise();
  readout_->activateWindow();
}

void AssistantTools::PlaceTrend() {
  // Placing the panel may resize the window, and eventFilter answers a resize by calling this
  // method again. The flag turns such a nested call away.
  if (placing_ || !panel_) return;
  placing_ = true;
  const bool wanted = trend_->isChecked();
  if (wanted && window_.HasRoomBeside(kTrendWidth)) {
    // Reparenting hides a widget in Qt, so it is done only when the parent really changes and is
    // followed by show().
    if (panel_->parentWidget() != &window_) {
      panel_->hide();
      panel_->setParent(&window_);
    }
    window_.SetSidePanel(panel_, kTrendWidth);
    panel_->show();
  } else {
    // The side place is emptied only if this panel holds it, so another widget there is left
    // alone.
    if (window_.SidePanel() == panel_) window_.SetSidePanel(nullptr, 0);
    if (!wanted) {
      panel_->hide();
    } else {
      // A parent means the panel is still inside the main window. Once it is out, later calls skip
      // this block and keep the size the user gave it.
      if (panel_->parentWidget()) {
        panel_->hide();
        panel_->setParent(nullptr, Qt::Window);
        panel_->resize(kTrendWidth, 680);
      }
      panel_->show();
      panel_->raise();
    }
  }
  placing_ = false;
}

// Keeps one TOpen for each modal window on show, and drops it on hide or destruction. The map's
// key is only compared, so the destroyed signal can pass an object that is no longer a widget.
void AssistantTools::ModalShown(QWidget* w, bool shown) {
  if (!shown) {
    modal_.erase(w);
    return;
  }
  // A window can get a second Show without a Hide between, so an existing entry is kept.
  if (modal_.count(w)) return;
  modal_[w] = std::make_unique<TDialogsInUse::TOpen>(form_.Dialogs);
  connect(w, &QObject::destroyed, this, [this](QObject* gone) { modal_.erase(gone); });
}

bool AssistantTools::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
    if (auto* w = qobject_cast<QWidget*>(watched);
        w && w->isWindow() && w->windowModality() != Qt::NonModal) {
      ModalShown(w, e->type() == QEvent::Show);
    }
  }
  if (watched == &window_ && e->type() == QEvent::Resize) {
    // Before the window lays out its body: the trend moves beside it or out of it.
    if (trend_->isChecked()) PlaceTrend();
  } else if (watched == panelId_ && e->type() == QEvent::Close && panel_->isWindow()) {
    // Closing the separate window unchecks the menu item, and its toggled signal runs PlaceTrend,
    // which hides the panel.
    trend_->setChecked(false);
  }
  // The base filter returns false, so the events go on to their receivers.
  return QObject::eventFilter(watched, e);
}

void AssistantTools::MarkSuspicious() {
  auto* grid = qobject_cast<GridWidget*>(window_.WidgetFor(form_.TankTab.StringGrid1));
  if (!grid) return;
  std::vector<QString> marks(static_cast<size_t>(grid->rowCount()));
  for (const TSuspiciousStep& s : form_.TankAssistant.Suspicious()) {
    // A step whose row lies beyond the grid is skipped. If two steps name one row, the later text
    // stays.
    if (s.Row < marks.size()) marks[s.Row] = QString::fromStdString(s.Text);
  }
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QString& mark = marks[static_cast<size_t>(r)];
    const QBrush brush = mark.isEmpty() ? QBrush() : QBrush(kSuspicious);
    for (int c = 0; c < grid->columnCount(); ++c) {
      QTableWidgetItem* item = grid->item(r, c);
      // Cells that already show the right mark are left alone, so a repeated call causes no item
      // changes. An empty brush and an empty tip clear an old mark.
      if (!item || (item->background() == brush && item->toolTip() == mark)) continue;
      // The colour, and the words for the pointer and for screen readers.
      item->setBackground(brush);
      item->setToolTip(mark);
      item->setData(Qt::AccessibleDescriptionRole, mark);
    }
  }
}

void AssistantTools::Refresh() {
  const TTankAssistant& assistant = form_.TankAssistant;
  auto_->setChecked(assistant.AutoAccept());
  sound_->setChecked(assistant.Sound());
  speech_->setChecked(assistant.Speech());
  // shown_ starts with all bits set, so the first call normally finds a difference and marks the
  // grid.
  if (assistant.Changes() != shown_) {
    shown_ = assistant.Changes();
    MarkSuspicious();
  }
  // The views asked for, whether or not the desktop shows them at this moment.
  if (panel_ && trend_->isChecked()) panel_->Refresh();
  // Once made, the readout is refreshed even while it is hidden, so it is up to date when shown
  // again.
  if (readout_) readout_->Refresh();
}

}  // namespace lot5::gui
