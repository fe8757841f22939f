// The tank table's curve: volume against level code N or against frequency F, with the
// points that break the order (a frequency not below the previous one) marked. One chart
// serves the window and the protocol's pages.
#pragma once

#include <QChart>
#include <QLineSeries>
#include <QPointer>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>
#include <vector>

#include "report/table_export.h"

class QChartView;
class QTabWidget;

namespace lot5 {
class TTankTableModel;
}

namespace lot5::gui {

enum class ChartAxis { LevelCode, Frequency };

// A chart of the curve; it owns its series and axes, the QChart is handed to a view or a scene.
class TableChart {
 public:
  explicit TableChart(ChartAxis axis);
  ~TableChart();
  TableChart(const TableChart&) = delete;
  TableChart& operator=(const TableChart&) = delete;
  QChart* Chart() const { return chart_; }
  ChartAxis Axis() const { return axis_; }
  // Replaces the points.
  void Show(const std::vector<TCurvePoint>& curve);

  QLineSeries* Line() const { return line_; }
  QScatterSeries* Points() const { return points_; }
  QScatterSeries* Breaks() const { return breaks_; }
  // The chart's title: "Объем от кода уровня N" or "Объем от частоты F".
  static QString Title(ChartAxis axis);

 private:
  ChartAxis axis_;
  QPointer<QChart> chart_;
  QLineSeries* line_;
  QScatterSeries* points_;
  QScatterSeries* breaks_;
  QValueAxis* x_;
  QValueAxis* y_;
};

// Words for screen readers: how many points and where the order breaks.
QString CurveDescription(const std::vector<TCurvePoint>& curve);

// "График тарировки": a separate window with the two views of the curve on tabs. It follows the
// table: every change the tank owner announces is shown at once.
class ChartWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ChartWindow(TTankTableModel& table, QWidget* parent = nullptr);
  ~ChartWindow() override;

  const TableChart& Chart(ChartAxis axis) const;
  QChartView* View(ChartAxis axis) const;
  QTabWidget* Tabs() const { return tabs_; }

 private:
  void Refresh();

  TTankTableModel& table_;
  int watch_ = 0;
  QTabWidget* tabs_;
  TableChart byCode_{ChartAxis::LevelCode};
  TableChart byFrequency_{ChartAxis::Frequency};
  QChartView* codeView_;
  QChartView* frequencyView_;
};

}  // namespace lot5::gui
