#include "gui/exchange_log_window.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/form.h"

namespace lot5::gui {

namespace {
// Often enough to follow the line, rarely enough to cost the stream nothing.
constexpr int kRefreshMs = 500;
}  // namespace

ExchangeLogWindow::ExchangeLogWindow(TForm1& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName("ExchangeLogWindow");
  setWindowTitle("Журнал обмена");
  setAccessibleName("Журнал обмена");

  view_ = new QPlainTextEdit;
  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  view_->setMaximumBlockCount(static_cast<int>(form_.ExchangeLog.Capacity()));
  view_->setFont(QFont("DejaVu Sans Mono", 9));
  view_->setAccessibleName("Записи журнала");

  hide_ = new QCheckBox("Скрывать показания потока");
  hide_->setAccessibleName("Скрывать показания потока");
  hide_->setChecked(form_.ExchangeLog.HideStreamed());
  hidden_ = new QLabel;
  hidden_->setAccessibleName("Скрыто показаний");
  pause_ = new QPushButton("Пауза");
  pause_->setAccessibleName("Пауза");
  pause_->setCheckable(true);
  pause_->setChecked(form_.ExchangeLog.Paused());
  clear_ = new QPushButton("Очистить");
  clear_->setAccessibleName("Очистить");
  save_ = new QPushButton("Сохранить…");
  save_->setAccessibleName("Сохранить…");

  auto* bar = new QHBoxLayout;
  bar->addWidget(hide_);
  bar->addWidget(hidden_);
  bar->addStretch();
  bar->addWidget(pause_);
  bar->addWidget(clear_);
  bar->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  resize(900, 480);

  connect(hide_, &QCheckBox::toggled, this, [this](bool on) {
    form_.ExchangeLog.SetHideStreamed(on);
    Refresh();
  });
  connect(pause_, &QPushButton::toggled, this,
          [this](bool on) { form_.ExchangeLog.SetPaused(on); });
  connect(clear_, &QPushButton::clicked, this, [this] {
    form_.ExchangeLog.Clear();
    Refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this] { form_.ExchangeLog.SaveClick(); });

  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &ExchangeLogWindow::Refresh);
}

void ExchangeLogWindow::showEvent(QShowEvent* e) {
  Refresh();
  timer_->start();
  QWidget::showEvent(e);
}

void ExchangeLogWindow::hideEvent(QHideEvent* e) {
  timer_->stop();
  QWidget::hideEvent(e);
}

void ExchangeLogWindow::Refresh() {
  const TExchangeLog& log = form_.ExchangeLog;
  const auto& entries = log.Entries();
  if (log.Clearings() != shownClearings_) {
    view_->clear();
    shownClearings_ = log.Clearings();
    shownRecorded_ = 0;
  }
  // Only the entries recorded since the last look (those the bound already dropped are gone).
  const uint64_t fresh = log.Recorded() - shownRecorded_;
  if (fresh > 0) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(fresh, entries.size()));
    QString text;
    for (size_t i = entries.size() - count; i < entries.size(); ++i) {
      if (!text.isEmpty()) text += '\n';
      text += QString::fromStdString(LogLine(entries[i]));
    }
    QScrollBar* bar = view_->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    view_->appendPlainText(text);
    if (atEnd) bar->setValue(bar->maximum());
    shownRecorded_ = log.Recorded();
  }
  hidden_->setText(log.HideStreamed() || log.HiddenReadings() > 0
                       ? QString("скрыто показаний: %1").arg(log.HiddenReadings())
                       : QString());
  pause_->setChecked(log.Paused());
}

}  // namespace lot5::gui
