/*
 * Plots the tank table as volume against level code and against frequency, on two tabs of one
 * window. The window registers a watch on the table model; its callback builds one curve with
 * TankCurve and hands it to both charts, which replace their points and refit their axes. The
 * destructor withdraws the watch through the same model, so the model must outlive the window.
 */
#include "gui/table_chart.h"

#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "tank/table_model.h"

namespace lot5::gui {

namespace {

// Axis range around the values with a little room, so end points are not cut by the frame.
void FitAxis(QValueAxis* axis, double low, double high) {
  // An empty curve arrives with its bounds inverted; it gets 0 to 1, which the room below widens
  // to 0 to 2.
  if (low > high) {
    low = 0;
    high = 1;
  }
  // Values 100 to 500 get a room of 20, so 80 to 520; a single value 50 gets the minimum room of
  // 1, so 49 to 51 and never a range of zero width.
  const double room = std::max(1.0, (high - low) * 0.05);
  axis->setRange(std::max(0.0, low - room), high + room);
  axis->applyNiceNumbers();
}

// The level code axis runs over the smallest code range of the sensor (1024, 2048 or 4096
// codes) that holds the table, in eighths of it, so a fitter sees how much of the range the
// tank takes; codes beyond every range (a file edited by hand) get a fitted axis.
void FitCodeAxis(QValueAxis* axis, double low, double high) {
  for (const int range : {1024, 2048, 4096}) {
    // The comparison is strict because codes count from 0: a highest code of 1023 fits the first
    // range, 1024 moves on to 2048. An empty curve's very low bound also ends in the first range.
    if (high < range) {
      axis->setRange(0, range);
      // Nine ticks bound eight equal steps, 128 codes each on the 1024 range.
      axis->setTickCount(9);
      return;
    }
  }
  FitAxis(axis, low, high);
}

QFont ChartFont(int pixels, bool bold = false) {
  QFont f("DejaVu Sans");
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

}  // namespace

TableChart::TableChart(ChartAxis axis)
    : axis_(axis),
      chart_(new QChart()),
      line_(new QLineSeries()),
      points_(new QScatterSeries()),
      breaks_(new QScatterSeries()),
      x_(new QValueAxis()),
      y_(new QValueAxis()) {
  chart_->setTitle(Title(axis));
  chart_->setTitleFont(ChartFont(15, true));
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->setBackgroundRoundness(0);

  line_->setName("Кривая");
  line_->setPen(QPen(QColor(30, 70, 170), 2));
  points_->setName("Точки таблицы");
  points_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  points_->setMarkerSize(7);
  points_->setColor(QColor(30, 70, 170));
  points_->setBorderColor(QColor(30, 70, 170));
  breaks_->setName("Частота не ниже предыдущей");
  breaks_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  // A breaking point is also in the ordinary points, so its square is larger than their 7-pixel
  // circle to stand out.
  breaks_->setMarkerSize(13);
  breaks_->setColor(QColor(220, 30, 30));
  breaks_->setBorderColor(QColor(120, 0, 0));
  for (QXYSeries* s : {static_cast<QXYSeries*>(line_), static_cast<QXYSeries*>(points_),
                       static_cast<QXYSeries*>(breaks_)}) {
    chart_->addSeries(s);
  }

  x_->setTitleText(axis == ChartAxis::LevelCode ? "Код уровня N" : "Частота F, Гц");
  y_->setTitleText("Объем, л");
  for (QValueAxis* a : {x_, y_}) {
    a->setLabelFormat("%.0f");
    a->setTitleFont(ChartFont(13));
    a->setLabelsFont(ChartFont(12));
  }
  chart_->addAxis(x_, Qt::AlignBottom);
  chart_->addAxis(y_, Qt::AlignLeft);
  // A series can be attached only to an axis of the same chart, so both must have been added
  // before this loop.
  for (QXYSeries* s : {static_cast<QXYSeries*>(line_), static_cast<QXYSeries*>(points_),
                       static_cast<QXYSeries*>(breaks_)}) {
    s->attachAxis(x_);
    s->attachAxis(y_);
  }
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->legend()->setFont(ChartFont(12));
  Show({});
}

// In ChartWindow the views are child widgets, deleted after the members, so each chart still has
// its scene here and is left to it.
TableChart::~TableChart() {
  // A view or a scene that took the chart deletes it.
  if (chart_ && !chart_->scene()) delete chart_.data();
}

QString TableChart::Title(ChartAxis axis) {
  return axis == ChartAxis::LevelCode ? "Объем от кода уровня N" : "Объем от частоты F";
}

void TableChart::Show(const std::vector<TCurvePoint>& curve) {
  QList<QPointF> all, broken;
  // The first point replaces all four bounds; with no points they stay inverted, which FitAxis
  // recognises.
  double xLow = 1e300, xHigh = -1e300, yLow = 1e300, yHigh = -1e300;
  for (const TCurvePoint& p : curve) {
    const QPointF pt(axis_ == ChartAxis::LevelCode ? p.LevelCode : p.Frequency, p.Volume);
    all << pt;
    if (p.BreaksOrder) broken << pt;
    xLow = std::min(xLow, pt.x());
    xHigh = std::max(xHigh, pt.x());
    yLow = std::min(yLow, pt.y());
    yHigh = std::max(yHigh, pt.y());
  }
  line_->replace(all);
  points_->replace(all);
  breaks_->replace(broken);
  // The legend names the mark only where there is one.
  if (!chart_->legend()->markers(breaks_).isEmpty()) {
    chart_->legend()->markers(breaks_).first()->setVisible(!broken.isEmpty());
  }
  if (axis_ == ChartAxis::LevelCode) {
    FitCodeAxis(x_, xLow, xHigh);
  } else {
    FitAxis(x_, xLow, xHigh);
  }
  FitAxis(y_, yLow, yHigh);
}

// Points are numbered from 1: breaks at indexes 2 and 5 of 8 points are reported as points 3 and 6
// of 8.
QString CurveDescription(const std::vector<TCurvePoint>& curve) {
  QStringList breaks;
  for (size_t i = 0; i < curve.size(); ++i) {
    if (curve[i].BreaksOrder) breaks << QString::number(i + 1);
  }
  QString text = QString("Точек: %1").arg(curve.size());
  if (!breaks.isEmpty()) text += "; частота не ниже предыдущей в точках " + breaks.join(", ");
  return text;
}

ChartWindow::ChartWindow(TTankTableModel& table, QWidget* parent)
    : QWidget(parent, Qt::Window), table_(table), tabs_(new QTabWidget(this)) {
  setObjectName("ChartWindow");
  setWindowTitle("График тарировки");
  setAccessibleName("График тарировки");
  resize(720, 520);
  codeView_ = new QChartView(byCode_.Chart());
  frequencyView_ = new QChartView(byFrequency_.Chart());
  for (QChartView* v : {codeView_, frequencyView_}) {
    v->setRenderHint(QPainter::Antialiasing);
    v->setFocusPolicy(Qt::StrongFocus);
  }
  codeView_->setObjectName("ChartByLevelCode");
  frequencyView_->setObjectName("ChartByFrequency");
  tabs_->addTab(codeView_, TableChart::Title(ChartAxis::LevelCode));
  tabs_->addTab(frequencyView_, TableChart::Title(ChartAxis::Frequency));
  tabs_->setAccessibleName("Виды графика");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs_);
  watch_ = table_.WatchTable([this] { Refresh(); });
  Refresh();
}

// The watch's callback captures this window, so it must be withdrawn before the window is gone.
ChartWindow::~ChartWindow() {
  table_.UnwatchTable(watch_);
}

const TableChart& ChartWindow::Chart(ChartAxis axis) const {
  return axis == ChartAxis::LevelCode ? byCode_ : byFrequency_;
}

QChartView* ChartWindow::View(ChartAxis axis) const {
  return axis == ChartAxis::LevelCode ? codeView_ : frequencyView_;
}

void ChartWindow::Refresh() {
  const std::vector<TCurvePoint> curve = TankCurve(table_.Table);
  byCode_.Show(curve);
  byFrequency_.Show(curve);
  const QString description = CurveDescription(curve);
  // The description gives screen readers the point count and the breaks that the charts show only
  // as marks.
  for (ChartAxis a : {ChartAxis::LevelCode, ChartAxis::Frequency}) {
    View(a)->setAccessibleName(TableChart::Title(a));
    View(a)->setAccessibleDescription(description);
  }
}

}  // namespace lot5::gui
