#include "gui/exchange_log_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/shown_refresh.h"
#include "tools/exchange_log.h"

namespace lot5::gui {

namespace {
// Often enough to follow the line, rarely enough to cost the stream nothing.
constexpr int kRefreshMs = 1000;

// A line of plain text: the style's item drawing lays each line out several times, which a
// log following the stream pays for every second.
class LineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const bool selected = o.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        o.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (selected) p->fillRect(o.rect, o.palette.brush(group, QPalette::Highlight));
    p->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    p->setFont(o.font);
    p->drawText(o.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                i.data(Qt::DisplayRole).toString());
    if (o.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(o);
      focus.backgroundColor = o.palette.color(group, selected ? QPalette::Highlight
                                                              : QPalette::Base);
      const QWidget* w = o.widget;
      (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, w);
    }
  }
};
}  // namespace

ExchangeLogModel::ExchangeLogModel(const TExchangeLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log) {}

int ExchangeLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_ + (marker_ ? 1 : 0);
}

QVariant ExchangeLogModel::data(const QModelIndex& index, int role) const {
  const auto& entries = log_.Entries();
  if (!index.isValid() || index.row() >= rowCount() || static_cast<size_t>(rows_) > entries.size()) {
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  if (marker_ && index.row() == 0) return QString::fromStdString(DroppedMarker(shownDropped_));
  const int row = index.row() - (marker_ ? 1 : 0);
  return QString::fromStdString(LogLine(entries[static_cast<size_t>(row)]));
}

int ExchangeLogModel::Update() {
  const TExchangeLog& log = log_;
  const int size = static_cast<int>(log.Entries().size());
  if (log.Clearings() != shownClearings_ || log.Recorded() < shownRecorded_) {
    beginResetModel();
    shownClearings_ = log.Clearings();
    shownRecorded_ = log.Recorded();
    shownDropped_ = log.Dropped();
    marker_ = shownDropped_ > 0;
    rows_ = size;
    endResetModel();
    return 0;
  }
  const uint64_t fresh = log.Recorded() - shownRecorded_;
  if (fresh == 0) return 0;
  // The first drop puts the marker above the rows; later ones only change its count.
  const bool counted = marker_ && log.Dropped() != shownDropped_;
  if (log.Dropped() > 0 && !marker_) {
    beginInsertRows(QModelIndex(), 0, 0);
    marker_ = true;
    endInsertRows();
  }
  shownDropped_ = log.Dropped();
  const int top = marker_ ? 1 : 0;
  const int added = static_cast<int>(std::min<uint64_t>(fresh, static_cast<uint64_t>(size)));
  const int kept = size - added;
  shownRecorded_ = log.Recorded();
  if (rows_ == size && rows_ > kept) {
    // At the bound the rows stay and each shows a later entry, the marker a new count: no
    // signal, since the list view would lay out a day's rows again for it; the view redraws
    // what it shows.
    return rows_ - kept;
  }
  if (counted) emit dataChanged(index(0), index(0));
  // The oldest rows the bound dropped go first, then the new ones come at the end.
  if (rows_ > kept) {
    beginRemoveRows(QModelIndex(), top, top + rows_ - kept - 1);
    rows_ = kept;
    endRemoveRows();
  }
  beginInsertRows(QModelIndex(), top + rows_, top + size - 1);
  rows_ = size;
  endInsertRows();
  return 0;
}

ExchangeLogWindow::ExchangeLogWindow(TExchangeLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log) {
  setObjectName("ExchangeLogWindow");
  setWindowTitle("Журнал обмена");
  setAccessibleName("Журнал обмена");

  model_ = new ExchangeLogModel(log_, this);
  view_ = new QListView;
  view_->setModel(model_);
  view_->setUniformItemSizes(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setFont(QFont("DejaVu Sans Mono", 9));
  view_->setItemDelegate(new LineDelegate(view_));
  view_->setAccessibleName("Записи журнала");

  hide_ = new QCheckBox("Скрывать показания потока");
  hide_->setAccessibleName("Скрывать показания потока");
  hide_->setChecked(log_.HideStreamed());
  hidden_ = new QLabel;
  hidden_->setAccessibleName("Скрыто показаний");
  pause_ = new QPushButton("Пауза");
  pause_->setAccessibleName("Пауза");
  pause_->setCheckable(true);
  pause_->setChecked(log_.Paused());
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
    log_.ChooseHideStreamed(on);
    Refresh();
  });
  connect(pause_, &QPushButton::toggled, this, [this](bool on) { log_.SetPaused(on); });
  connect(clear_, &QPushButton::clicked, this, [this] {
    log_.Clear();
    Refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this] { log_.SaveClick(); });

  new ShownRefresh(this, kRefreshMs, [this] { Refresh(); });
}

QStringList ExchangeLogWindow::ShownLines() const {
  QStringList lines;
  for (int r = 0; r < model_->rowCount(); ++r) lines << model_->index(r).data().toString();
  return lines;
}

void ExchangeLogWindow::Refresh() {
  const TExchangeLog& log = log_;
  QScrollBar* bar = view_->verticalScrollBar();
  const bool atEnd = bar->value() == bar->maximum();
  const int moved = model_->Update();
  const QModelIndex shownFirst = view_->indexAt(QPoint(0, 0));
  if (moved > 0 && atEnd && shownFirst.row() > 0 && !view_->selectionModel()->hasSelection()) {
    // The lines on screen moved up: the view's picture is moved and only the new lines at
    // the bottom are drawn, so following a full log costs a few lines a second.
    QWidget* area = view_->viewport();
    const int row = std::max(1, view_->visualRect(shownFirst).height());
    area->scroll(0, -moved * row);
    // The last line was cut by the edge where it was drawn: it is drawn whole again.
    area->update(QRect(0, area->height() - (moved + 1) * row, area->width(), (moved + 1) * row));
  } else if (moved > 0) {
    if (!atEnd) {
      // The lines read stay in place while later ones come in below.
      const int step = view_->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                           ? 1
                           : std::max(1, view_->sizeHintForRow(0));
      bar->setValue(bar->value() - moved * step);
    }
    view_->viewport()->update();
  } else if (atEnd) {
    view_->scrollToBottom();
  }
  hidden_->setText(log.HideStreamed() || log.HiddenReadings() > 0
                       ? QString("скрыто показаний: %1").arg(log.HiddenReadings())
                       : QString());
  pause_->setChecked(log.Paused());
}

}  // namespace lot5::gui
