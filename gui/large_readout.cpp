/*
 * A window of big labels that mirrors the tank assistant. The shown-only timer calls Refresh,
 * which compares the assistant's change counter with the one last drawn and rewrites the labels
 * only when it has moved.
 */
#include "gui/large_readout.h"

#include <QLabel>
#include <QVBoxLayout>

#include "gui/level_trend.h"
#include "gui/shown_refresh.h"
#include "tank/assistant.h"

namespace lot5::gui {

namespace {

constexpr int kRefreshMs = 250;

// Letters of 60 px and more are read from three metres on a laptop's screen.
QLabel* Figure(const char* name, const QString& description, int pixels) {
  auto* l = new QLabel;
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  QFont f("DejaVu Sans");
  f.setPixelSize(pixels);
  f.setBold(true);
  l->setFont(f);
  l->setAccessibleDescription(description);
  return l;
}

// The accessible name follows the text, so a screen reader speaks the current figure; the fixed
// description says which figure it is.
void SetText(QLabel* l, const QString& text) {
  l->setText(text);
  l->setAccessibleName(text);
}

}  // namespace

LargeReadout::LargeReadout(TTankAssistant& assistant, QWidget* parent)
    : QWidget(parent, Qt::Window), assistant_(assistant) {
  setObjectName("LargeReadout");
  setWindowTitle("Крупно");
  setAccessibleName("Крупно");
  point_ = Figure("NextPoint", "Следующая точка", 72);
  volume_ = Figure("NextVolume", "Объем следующей точки", 72);
  code_ = Figure("LevelCode", "Код уровня N", 60);
  steady_ = Figure("Steady", "Успокоение уровня", 40);
  steady_->setAutoFillBackground(true);
  steady_->setWordWrap(true);
  state_ = Figure("State", "Автоприем", 28);
  auto* layout = new QVBoxLayout(this);
  // Adding a label to the layout makes this window its parent, which then deletes it.
  for (QLabel* l : {point_, volume_, code_, steady_, state_}) layout->addWidget(l);
  resize(900, 560);
  new ShownRefresh(this, kRefreshMs, [this] { Refresh(); });
  Refresh();
}

void LargeReadout::Refresh() {
  // The stored counter starts at the largest 64-bit value, so the constructor's call gets past
  // this test and fills the labels.
  if (assistant_.Changes() == shown_) return;
  shown_ = assistant_.Changes();
  SetText(point_, QString("Точка %1").arg(assistant_.NextPointNumber()));
  SetText(volume_, QString("%1 л").arg(assistant_.NextVolume()));
  const auto& trend = assistant_.Trend();
  SetText(code_, trend.empty() ? QString("N —") : QString("N %1").arg(trend.back().Code));
  const QString steady = QString::fromStdString(assistant_.SteadyText());
  SetText(steady_, steady);
  // The count and its unit stay on one line when the words wrap.
  if (steady.endsWith(" с")) {
    // For text ending in "5 с", the last two characters are cut and put back with a no-break
    // space. Only the shown text changes; the accessible name keeps the plain space.
    steady_->setText(steady.chopped(2) + QChar(0x00A0) + "с");
  }
  QPalette pal = steady_->palette();
  pal.setColor(QPalette::Window, SteadyColour(assistant_.Steady().Steady));
  pal.setColor(QPalette::WindowText, Qt::black);
  steady_->setPalette(pal);
  SetText(state_, QString::fromStdString(assistant_.StateText()));
}

}  // namespace lot5::gui
