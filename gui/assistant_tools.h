// The hands-free calibration's window side: "Ход уровня" beside the tank tab when the enlarged
// window has room for it, else in a window of its own; "Крупно"; the switches of the menu bar
// ("Автоприем точек", the sound and the spoken point); the suspicious rows marked in the tank
// grid; the sound and the words when a point is taken.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QWidget;

#include "view/message_boxes.h"

namespace lot5 {
class TForm1;
}

namespace lot5::gui {

class MainWindow;
class LevelTrendPanel;
class LargeReadout;
class PointAnnouncer;
class PointVoice;
class DeviceVoice;

class AssistantTools : public QObject {
  Q_OBJECT
 public:
  // Adds "Ход уровня" and "Крупно" to viewMenu and the switches to calibrationMenu.
  AssistantTools(MainWindow& window, QMenu* viewMenu, QMenu* calibrationMenu);
  ~AssistantTools() override;

  QAction* TrendAction() const { return trend_; }
  QAction* LargeAction() const { return large_; }
  QAction* AutoAcceptAction() const { return auto_; }
  QAction* SoundAction() const { return sound_; }
  QAction* SpeechAction() const { return speech_; }

  LevelTrendPanel* Trend() const;
  // Whether the trend stands beside the designed window (else, when shown, in its own).
  bool TrendBeside() const;
  // The large readout, made at its first showing.
  LargeReadout* Large() const;
  void ShowLarge();
  // Where the sound and the words go (the machine's own unless a test gives another).
  void UseVoice(PointVoice* voice);

  // Brings the switches, the grid's marks and the shown views up to date with the assistant
  // (a timer does it a few times a second).
  void Refresh();

  // The panel's width beside the designed window.
  static constexpr int kTrendWidth = 430;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void PlaceTrend();
  void MarkSuspicious();
  // The window layer's own modal windows (the export and print dialogs, the bus scan, "О
  // программе") count as open boxes: no point is taken by itself behind one.
  void ModalShown(QWidget* w, bool shown);

  MainWindow& window_;
  TForm1& form_;
  QAction* trend_;
  QAction* large_;
  QAction* auto_;
  QAction* sound_;
  QAction* speech_;
  QPointer<LevelTrendPanel> panel_;
  // The panel as the events name it: compared, never followed, so an object half destroyed
  // is not cast to the panel.
  const QObject* panelId_ = nullptr;
  QPointer<LargeReadout> readout_;
  DeviceVoice* deviceVoice_;
  PointAnnouncer* announcer_;
  uint64_t shown_ = ~uint64_t{0};
  int watch_ = 0;
  bool placing_ = false;
  std::map<const QObject*, std::unique_ptr<TDialogsInUse::TOpen>> modal_;
};

}  // namespace lot5::gui
