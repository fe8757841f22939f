// "Ход уровня": the level code of the last two minutes as a live chart (the frequency on a
// second axis at a switch), the points taken marked, the steady band drawn over the last T
// seconds; the steady sign in words and colour, what the assistant waits for, its switch and
// settings, and the suspicious steps of the table named. One panel serves beside the tank tab
// of an enlarged window and as a window of its own.
#pragma once

#include <QChart>
#include <QPointer>
#include <QWidget>
#include <cstdint>

class QAreaSeries;
class QCheckBox;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QSpinBox;
class QValueAxis;

namespace lot5 {
class TTankAssistant;
}

namespace lot5::gui {

// The chart alone; it owns its series and axes until a view takes the QChart.
class LevelTrendChart {
 public:
  LevelTrendChart();
  ~LevelTrendChart();
  LevelTrendChart(const LevelTrendChart&) = delete;
  LevelTrendChart& operator=(const LevelTrendChart&) = delete;
  QChart* Chart() const { return chart_; }
  // Draws the assistant's trend, its points and band; the frequency when asked.
  void Show(const TTankAssistant& assistant, bool frequency);

  QLineSeries* Codes() const { return codes_; }
  QLineSeries* Frequencies() const { return frequencies_; }
  QScatterSeries* Taken() const { return taken_; }
  QAreaSeries* Band() const { return band_; }

 private:
  QPointer<QChart> chart_;
  QLineSeries* codes_;
  QLineSeries* frequencies_;
  QScatterSeries* taken_;
  QLineSeries* bandHigh_;
  QLineSeries* bandLow_;
  QAreaSeries* band_;
  QValueAxis* time_;
  QValueAxis* code_;
  QValueAxis* frequency_;
};

class LevelTrendPanel : public QWidget {
  Q_OBJECT
 public:
  explicit LevelTrendPanel(TTankAssistant& assistant, QWidget* parent = nullptr);

  // Brings the panel up to date with the assistant (its timer does it while shown).
  void Refresh();

  const LevelTrendChart& Trend() const { return trend_; }
  QChartView* View() const { return view_; }
  QLabel* SteadyText() const { return steady_; }
  QLabel* StateText() const { return state_; }
  QLabel* SuspiciousText() const { return suspicious_; }
  QCheckBox* AutoAccept() const { return auto_; }
  QCheckBox* ShowFrequency() const { return frequency_; }
  QSpinBox* WindowBox() const { return window_; }
  QSpinBox* BandBox() const { return band_; }
  QSpinBox* RiseBox() const { return rise_; }

 private:
  TTankAssistant& assistant_;
  uint64_t shown_ = ~uint64_t{0};
  LevelTrendChart trend_;
  QChartView* view_;
  QLabel* steady_;
  QLabel* state_;
  QLabel* suspicious_;
  QCheckBox* auto_;
  QCheckBox* frequency_;
  QSpinBox* window_;
  QSpinBox* band_;
  QSpinBox* rise_;
};

// The steady sign's colours: green when steady, amber while the level moves; the words say the
// same.
QColor SteadyColour(bool steady);

}  // namespace lot5::gui
