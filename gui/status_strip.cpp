#include "gui/status_strip.h"

#include <QFontMetrics>

namespace lot5::gui {

StatusStrip::StatusStrip(TOutcomes& outcomes, QWidget* parent)
    : QStatusBar(parent), outcomes_(outcomes) {
  setObjectName("StatusBar");
  setAccessibleName("Строка состояния");
  setSizeGripEnabled(false);
  message_ = new QLabel(this);
  message_->setObjectName("StatusBarMessage");
  message_->setTextFormat(Qt::PlainText);
  message_->setAccessibleDescription("Строка состояния");
  message_->setMinimumWidth(1);
  stop_ = new QPushButton("Стоп", this);
  stop_->setObjectName("StatusBarStop");
  stop_->setAccessibleName("Стоп");
  stop_->setFocusPolicy(Qt::TabFocus);
  addWidget(message_, 1);
  addPermanentWidget(stop_);
  connect(stop_, &QPushButton::clicked, this, [this] { outcomes_.Stop(); });
  // One height with and without "Стоп", so the window above never moves.
  setFixedHeight(sizeHint().height());
  outcomes_.OnChange = [this] { Render(); };
  Render();
}

StatusStrip::~StatusStrip() {
  outcomes_.OnChange = nullptr;
}

void StatusStrip::Render() {
  const QString text = QString::fromStdString(outcomes_.Text());
  // Screen readers read the whole text; the strip shows what its width holds.
  message_->setAccessibleName(text);
  QString history;
  for (const std::string& line : outcomes_.History()) {
    history += (history.isEmpty() ? "" : "\n") + QString::fromStdString(line);
  }
  message_->setToolTip(history);
  stop_->setVisible(outcomes_.CanStop());
  Elide();
}

void StatusStrip::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  Elide();
}

void StatusStrip::Elide() {
  // A long path gives way in its middle: the file's name and the time stay readable.
  const QString text = QString::fromStdString(outcomes_.Text());
  const int room = std::max(0, message_->width() - 4);
  message_->setText(message_->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
}

}  // namespace lot5::gui
