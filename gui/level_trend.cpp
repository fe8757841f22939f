/*
 * Draws the assistant's recent readings as a chart, with the steady band, the points taken and a
 * panel of settings around it. Data flows from the assistant through Refresh into Show, which
 * rebuilds the series from scratch with the latest reading at time zero. Settings flow back
 * through the widgets' signals, and each handler ends in Refresh. A change counter skips redraws
 * when nothing is new, and signal blockers keep Refresh's own writes from returning as user input.
 */
#include "gui/level_trend.h"

#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "gui/shown_refresh.h"
#include "tank/assistant.h"

namespace lot5::gui {

namespace {

// Often enough to follow a reading a tenth of a second apart, cheap for the stream.
constexpr int kRefreshMs = 250;
// The chart's span: the assistant keeps the readings of the last two minutes.
constexpr double kSpanS = kTrendSpanMs / 1000.0;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QFont Font(int pixels, bool bold = false) {
  QFont f("DejaVu Sans");
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// Leaves a tenth of the span free on both sides, and at least 2 units: 1000 to 1100 shows as 990
// to 1110, and a flat 500 as 498 to 502. Bounds that no reading has touched arrive with low above
// high and show as -2 to 3.
void Fit(QValueAxis* axis, double low, double high) {
  if (low > high) {
    low = 0;
    high = 1;
  }
  const double room = std::max(2.0, (high - low) * 0.1);
  axis->setRange(low - room, high + room);
}

QSpinBox* NumberBox(int low, int high) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  // The value counts once typed and confirmed, not at every keystroke.
  box->setKeyboardTracking(false);
  return box;
}

}  // namespace

// One pair of colours for the chart's band, the panel's sign and the large readout, so the three
// agree.
QColor SteadyColour(bool steady) {
  return steady ? QColor(150, 220, 150) : QColor(255, 200, 90);
}

LevelTrendChart::LevelTrendChart()
    : chart_(new QChart()),
      codes_(new QLineSeries()),
      frequencies_(new QLineSeries()),
      taken_(new QScatterSeries()),
      bandHigh_(new QLineSeries()),
      bandLow_(new QLineSeries()),
      band_(new QAreaSeries(bandHigh_, bandLow_)),
      time_(new QValueAxis()),
      code_(new QValueAxis()),
      frequency_(new QValueAxis()) {
  // The area takes its two edges without owning them; they go with it.
  bandHigh_->setParent(band_);
  bandLow_->setParent(band_);
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->setBackgroundRoundness(0);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  band_->setName("Полоса успокоения");
  band_->setPen(QPen(QColor(60, 140, 60), 1, Qt::DashLine));
  codes_->setName("Код уровня N");
  codes_->setPen(QPen(QColor(30, 70, 170), 2));
  frequencies_->setName("Частота F");
  frequencies_->setPen(QPen(QColor(170, 90, 20), 1));
  taken_->setName("Принятые точки");
  taken_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  taken_->setMarkerSize(11);
  taken_->setColor(QColor(200, 30, 30));
  taken_->setBorderColor(QColor(110, 0, 0));
  // Series are painted in the order they are added: the band lies beneath the curves and the taken
  // points on top. The chart owns a series once it is added.
  chart_->addSeries(band_);
  chart_->addSeries(codes_);
  chart_->addSeries(frequencies_);
  chart_->addSeries(taken_);

  time_->setTitleText("Время, с");
  time_->setRange(-kSpanS, 0);
  // Seven ticks divide two minutes into steps of 20 s.
  time_->setTickCount(7);
  code_->setTitleText("Код уровня N");
  frequency_->setTitleText("Частота F, Гц");
  for (QValueAxis* a : {time_, code_, frequency_}) {
    a->setLabelFormat("%.0f");
    a->setTitleFont(Font(11));
    a->setLabelsFont(Font(10));
  }
  // An axis and a series must both belong to the chart before attachAxis can join them, so this
  // follows the addSeries calls.
  chart_->addAxis(time_, Qt::AlignBottom);
  chart_->addAxis(code_, Qt::AlignLeft);
  chart_->addAxis(frequency_, Qt::AlignRight);
  // Band, codes and taken points share the left axis because all three are in level codes; the
  // frequency has its own scale on the right.
  for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{band_, codes_, taken_}) {
    s->attachAxis(time_);
    s->attachAxis(code_);
  }
  frequencies_->attachAxis(time_);
  frequencies_->attachAxis(frequency_);
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->legend()->setFont(Font(10));
}

// A chart view puts the chart into its scene, so a chart without a scene was never handed over and
// is still this object's to delete. In the panel this member is destroyed before the base class
// deletes the child view, so the chart still has its scene here.
LevelTrendChart::~LevelTrendChart() {
  // A view that took the chart deletes it.
  if (chart_ && !chart_->scene()) delete chart_.data();
}

// Replaces the contents of every series, so it may be called at any time and keeps nothing from
// the previous call. The limits collected along the way set the two value axes at the end.
void LevelTrendChart::Show(const TTankAssistant& assistant, bool frequency) {
  const auto& trend = assistant.Trend();
  QList<QPointF> codes, frequencies, taken;
  // Starting limits are inverted, so the first reading replaces both; if none comes, Fit
  // recognises the empty range.
  double low = 1e300, high = -1e300, fLow = 1e300, fHigh = -1e300;
  const int64_t now = trend.empty() ? 0 : trend.back().Ms;
  for (const TTrendSample& s : trend) {
    // Seconds before the latest reading: with the latest at 130000 ms, one at 100000 ms is drawn
    // at -30.
    const double t = static_cast<double>(s.Ms - now) / 1000.0;
    if (t < -kSpanS) continue;
    codes << QPointF(t, s.Code);
    frequencies << QPointF(t, s.Frequency);
    low = std::min(low, double(s.Code));
    high = std::max(high, double(s.Code));
    fLow = std::min(fLow, double(s.Frequency));
    fHigh = std::max(fHigh, double(s.Frequency));
  }
  for (const TTakenPoint& p : assistant.Taken()) {
    const double t = static_cast<double>(p.Ms - now) / 1000.0;
    // A taken point needs a reading to be placed against, and one later than the latest reading
    // would fall right of the axis.
    if (trend.empty() || t < -kSpanS || t > 0) continue;
    taken << QPointF(t, p.Code);
  }
  codes_->replace(codes);
  // A hidden frequency curve is also emptied, so it holds no points while its box is off.
  frequencies_->replace(frequency ? frequencies : QList<QPointF>{});
  frequencies_->setVisible(frequency);
  frequency_->setVisible(frequency);
  taken_->replace(taken);
  // The band: 2B codes wide around the middle of the latest readings that lie within it, from
  // the first of them; the level counts as steady once it spans T seconds.
  QList<QPointF> up, down;
  const TSteadyVerdict verdict = assistant.Steady();
  // A negative start means there is no band to draw; both edges then stay empty.
  if (!trend.empty() && verdict.SinceMs >= 0) {
    int bandLow = trend.back().Code, bandHigh = trend.back().Code;
    for (const TTrendSample& s : trend) {
      if (s.Ms < verdict.SinceMs) continue;
      bandLow = std::min(bandLow, s.Code);
      bandHigh = std::max(bandHigh, s.Code);
    }
    // With codes from 500 to 506 since the start and B = 5, the middle is 503 and the edges lie at
    // 498 and 508.
    const double middle = (bandLow + bandHigh) / 2.0, b = assistant.Band();
    // A band that began before the chart's left edge is cut there.
    const double from = std::max(-kSpanS, static_cast<double>(verdict.SinceMs - now) / 1000.0);
    up << QPointF(from, middle + b) << QPointF(0, middle + b);
    down << QPointF(from, middle - b) << QPointF(0, middle - b);
    // The code axis must also hold the band, which can reach beyond the readings themselves.
    low = std::min(low, middle - b);
    high = std::max(high, middle + b);
  }
  bandHigh_->replace(up);
  bandLow_->replace(down);
  QColor fill = SteadyColour(verdict.Steady);
  fill.setAlpha(110);
  band_->setBrush(fill);
  Fit(code_, low, high);
  Fit(frequency_, fLow, fHigh);
}

// Builds the widgets first, then connects them, and calls Refresh last, since it touches every one
// of them.
LevelTrendPanel::LevelTrendPanel(TTankAssistant& assistant, QWidget* parent)
    : QWidget(parent), assistant_(assistant) {
  setObjectName("LevelTrend");
  setWindowTitle("Ход уровня");
  setAccessibleName("Ход уровня");
  setAutoFillBackground(true);

  // The view takes ownership of the chart; trend_ goes on filling its series.
  view_ = new QChartView(trend_.Chart());
  view_->setObjectName("LevelTrendChart");
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->setAccessibleName("График хода уровня");
  view_->setMinimumHeight(220);

  steady_ = new QLabel;
  steady_->setObjectName("SteadyText");
  steady_->setAlignment(Qt::AlignCenter);
  steady_->setFont(Font(18, true));
  steady_->setAutoFillBackground(true);
  steady_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  steady_->setAccessibleDescription("Успокоение уровня");
  state_ = new QLabel;
  state_->setObjectName("AssistantState");
  state_->setAlignment(Qt::AlignCenter);
  state_->setAccessibleDescription("Автоприем");

  auto_ = new QCheckBox("Автоприем точек");
  auto_->setAccessibleName("Автоприем точек");
  frequency_ = new QCheckBox("Показывать частоту F");
  frequency_->setAccessibleName("Показывать частоту F");

  window_ = NumberBox(kSteadyWindowMinS, kSteadyWindowMaxS);
  band_ = NumberBox(kSteadyBandMin, kSteadyBandMax);
  rise_ = NumberBox(kRiseCodesMin, kRiseCodesMax);
  auto* settings = new QFormLayout;
  const std::pair<QSpinBox*, QString> boxes[] = {{window_, "Время успокоения T, с:"},
                                                 {band_, "Допуск B, ± кодов:"},
                                                 {rise_, "Налив от R, кодов:"}};
  for (const auto& [box, caption] : boxes) {
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    // The spoken name is the caption without its closing colon.
    box->setAccessibleName(caption.chopped(1));
    settings->addRow(label, box);
  }

  suspicious_ = new QLabel;
  suspicious_->setObjectName("SuspiciousSteps");
  suspicious_->setWordWrap(true);
  suspicious_->setAccessibleDescription("Подозрительные точки");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(view_, 1);
  layout->addWidget(steady_);
  layout->addWidget(state_);
  layout->addWidget(auto_);
  layout->addLayout(settings);
  layout->addWidget(frequency_);
  layout->addWidget(suspicious_);

  connect(auto_, &QCheckBox::toggled, this, [this](bool on) {
    // The assistant is written only when the value differs from the one it holds; the spin boxes
    // below follow the same rule.
    if (on != assistant_.AutoAccept()) assistant_.SetAutoAccept(on);
    Refresh();
  });
  connect(frequency_, &QCheckBox::toggled, this, [this] {
    // This box changes nothing in the assistant, so its counter stays put and Refresh would return
    // at once. The largest value stands for "nothing drawn yet" and forces a redraw.
    shown_ = ~uint64_t{0};
    Refresh();
  });
  connect(window_, &QSpinBox::valueChanged, this, [this](int v) {
    if (v != assistant_.WindowS()) assistant_.SetWindowS(v);
    Refresh();
  });
  connect(band_, &QSpinBox::valueChanged, this, [this](int v) {
    if (v != assistant_.Band()) assistant_.SetBand(v);
    Refresh();
  });
  connect(rise_, &QSpinBox::valueChanged, this, [this](int v) {
    if (v != assistant_.RiseCodes()) assistant_.SetRiseCodes(v);
    Refresh();
  });

  new ShownRefresh(this, kRefreshMs, [this] { Refresh(); });
  Refresh();
}

// Show has to run before the description is made, because the count of points is read from the
// series it has just filled. That count covers the points on the chart, not those that have left
// its span.
void LevelTrendPanel::Refresh() {
  if (assistant_.Changes() == shown_) return;
  shown_ = assistant_.Changes();
  trend_.Show(assistant_, frequency_->isChecked());

  const TSteadyVerdict verdict = assistant_.Steady();
  const QString steady = Q(assistant_.SteadyText());
  // The chart in words for screen readers: the latest code and the points marked.
  const auto& trend = assistant_.Trend();
  view_->setAccessibleDescription(
      QString("Код уровня N %1; принятых точек: %2")
          .arg(trend.empty() ? QString("—") : QString::number(trend.back().Code))
          .arg(trend_.Taken()->count()));
  steady_->setText(steady);
  steady_->setAccessibleName(steady);
  QPalette pal = steady_->palette();
  pal.setColor(QPalette::Window, SteadyColour(verdict.Steady));
  // The background is a fixed light colour, so the text is fixed to black; a dark theme's light
  // text would be hard to read on it.
  pal.setColor(QPalette::WindowText, Qt::black);
  steady_->setPalette(pal);
  const QString state = Q(assistant_.StateText());
  state_->setText(state);
  state_->setAccessibleName(state);

  {
    // Without the blocker, setChecked would emit toggled and run the handler, which calls Refresh
    // again from inside itself.
    const QSignalBlocker block(auto_);
    auto_->setChecked(assistant_.AutoAccept());
  }
  // A box being typed into keeps what is typed.
  const std::pair<QSpinBox*, int> values[] = {
      {window_, assistant_.WindowS()}, {band_, assistant_.Band()}, {rise_, assistant_.RiseCodes()}};
  for (const auto& [box, value] : values) {
    // A focused box is left alone even when the assistant's value differs; the others are written
    // under a blocker, so valueChanged does not send the number back.
    if (box->hasFocus() || box->value() == value) continue;
    const QSignalBlocker block(box);
    box->setValue(value);
  }

  QStringList steps;
  for (const TSuspiciousStep& s : assistant_.Suspicious()) steps << Q(s.Text);
  const QString text = steps.isEmpty() ? "Подозрительных точек нет" : steps.join("\n");
  suspicious_->setText(text);
  suspicious_->setAccessibleName(text);
  // An empty style sheet gives the label its normal colour back once no step is suspicious.
  suspicious_->setStyleSheet(steps.isEmpty() ? QString() : "color: rgb(170, 0, 0);");
}

}  // namespace lot5::gui
