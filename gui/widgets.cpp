#include "gui/widgets.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QValidator>
#include <algorithm>

namespace lot5::gui {

namespace {
// Percent of the face's normal width, in the units of QFont::setStretch.
constexpr int kSansStretch = 85;
}  // namespace

QColor ToQColor(TColor c) {
  // The colour is read as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Higher bits are
  // ignored.
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

QFont ToQFont(const TFont& f) {
  // Faces of the original design mapped to installed ones with Cyrillic glyphs.
  // The layout was made for narrower faces than these; a condensed width keeps the texts
  // inside their controls at the designed heights.
  QString family = QString::fromStdString(f.Name);
  int stretch = QFont::Unstretched;
  if (family == "MS Sans Serif") {
    family = "DejaVu Sans";
    stretch = kSansStretch;
  } else if (family == "Times New Roman") {
    // Same advance widths as the designed face, so captions keep their designed widths.
    family = "Liberation Serif";
  }
  QFont q(family);
  q.setStretch(stretch);
  // Qt rejects a pixel size of zero or less, so such sizes become 1.
  q.setPixelSize(std::max(1, f.Size));
  q.setBold(f.Bold);
  return q;
}

// Gives the horizontal flag only; a caller that wants vertical centring has to add it.
Qt::Alignment ToQAlignment(TAlign a) {
  switch (a) {
    case TAlign::Right:
      return Qt::AlignRight;
    case TAlign::Center:
      return Qt::AlignHCenter;
    case TAlign::Left:
      break;
  }
  return Qt::AlignLeft;
}

namespace {
// The style's own delegate of the drop-down list, with a fixed item height.
class FixedHeightDelegate : public QAbstractItemDelegate {
 public:
  // The wrapped delegate is not owned. The QPointer turns null if it is destroyed first, after
  // which items keep their height but paint nothing and report width 0.
  FixedHeightDelegate(QAbstractItemDelegate* styled, int height, QObject* parent)
      : QAbstractItemDelegate(parent), styled_(styled), height_(height) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (styled_) styled_->paint(p, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {styled_ ? styled_->sizeHint(option, index).width() : 0, height_};
  }
  bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    return styled_ && styled_->editorEvent(e, model, option, index);
  }

 private:
  QPointer<QAbstractItemDelegate> styled_;
  int height_;
};
}  // namespace

void SetItemHeight(QComboBox* box, int height) {
  // Must be read before the new delegate is set, since the box then returns the wrapper instead.
  QAbstractItemDelegate* styled = box->itemDelegate();
  // The box keeps its former delegate alive (it is a child of the list view).
  box->setItemDelegate(new FixedHeightDelegate(styled, height, box));
}

// The watcher is a child of the watched widget and installs itself as its filter, so it lives as
// long as the widget and the caller need not keep the pointer.
FocusOutWatcher::FocusOutWatcher(QWidget* watched, std::function<void()> fn)
    : QObject(watched), fn_(std::move(fn)) {
  watched->installEventFilter(this);
}

bool FocusOutWatcher::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // A popup, such as the edit's own context menu, takes the focus only for a while, so it does
    // not count as leaving either. The event itself is never consumed: the filter returns false in
    // each case.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) fn_();
  }
  return false;
}

void ClickableLabel::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button() == Qt::LeftButton;
  QLabel::mousePressEvent(e);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
  // A click needs the left button pressed on the label and released over it; dragging off before
  // the release cancels it.
  const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
  pressed_ = false;
  QLabel::mouseReleaseEvent(e);
  // Emitted last, when pressed_ is already cleared, so a slot that opens a dialog finds no
  // half-finished click.
  if (click) emit clicked();
}

void PanelWidget::SetCaption(const QString& c) {
  if (c == caption_) return;
  caption_ = c;
  update();
}

void PanelWidget::paintEvent(QPaintEvent* e) {
  // The frame paints first and the caption goes on top, centred in the area the frame leaves free.
  QFrame::paintEvent(e);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

ShadowButton::ShadowButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void ShadowButton::SetFace(const QColor& c) {
  if (c == face_) return;
  face_ = c;
  update();
}

void ShadowButton::paintEvent(QPaintEvent*) {
  constexpr int kShadow = 3;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The face leaves 3 px free at the right and bottom for the shadow: a 120 by 34 button has a
  // face of 117 by 31. When pressed, the face moves onto the shadow's place and no shadow is
  // drawn, which looks like sinking in.
  QRect face = rect().adjusted(0, 0, -kShadow, -kShadow);
  if (isDown()) {
    face.translate(kShadow, kShadow);
  } else {
    p.fillRect(face.translated(kShadow, kShadow), QColor(80, 80, 80));
  }
  const QColor faceColor = isEnabled() ? face_ : face_.lighter(115);
  p.fillRect(face, faceColor);
  QPen outline(face_.darker(220), 2);
  outline.setJoinStyle(Qt::MiterJoin);
  p.setPen(outline);
  // The pen is 2 px wide, so the rectangle is inset by 1 to keep the whole outline within the
  // face.
  p.drawRect(face.adjusted(1, 1, -1, -1));
  p.setFont(font());
  p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                       : face_.darker(160));
  p.drawText(face, Qt::AlignCenter, text());
  if (hasFocus()) {
    QPen dots(Qt::black, 1, Qt::DotLine);
    p.setPen(dots);
    // drawRect with a 1 px pen reaches one pixel past the rectangle's right and bottom, so 5 there
    // matches 4 at the left and top.
    p.drawRect(face.adjusted(4, 4, -5, -5));
  }
}

namespace {
QIcon PlayIcon() {
  QPixmap pm(16, 16);
  // A new pixmap has undefined contents, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tri;
  tri.moveTo(4, 2);
  tri.lineTo(14, 8);
  tri.lineTo(4, 14);
  tri.closeSubpath();
  p.fillPath(tri, QColor(0, 128, 0));
  p.setPen(QPen(QColor(0, 64, 0), 1));
  p.drawPath(tri);
  return QIcon(pm);
}
}  // namespace

MediaButton::MediaButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setIcon(PlayIcon());
  setIconSize(QSize(16, 16));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

namespace {
class ModelValidator : public QValidator {
 public:
  ModelValidator(std::function<bool(const QString&)> accepts, QObject* parent)
      : QValidator(parent), accepts_(std::move(accepts)) {}
  State validate(QString& input, int&) const override {
    return accepts_(input) ? Acceptable : Invalid;
  }

 private:
  std::function<bool(const QString&)> accepts_;
};
}  // namespace

SpinEditWidget::SpinEditWidget(std::function<bool(const QString&)> accepts, QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  edit_->setValidator(new ModelValidator(std::move(accepts), edit_));
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textEdited, this, &SpinEditWidget::textTyped);
  connect(up_, &QToolButton::clicked, this, &SpinEditWidget::stepUp);
  connect(down_, &QToolButton::clicked, this, &SpinEditWidget::stepDown);
}

void SpinEditWidget::resizeEvent(QResizeEvent*) {
  const int arrows = 16;
  const int w = width(), h = height();
  edit_->setGeometry(0, 0, w - arrows, h);
  up_->setGeometry(w - arrows, 0, arrows, h / 2);
  // The lower arrow takes the odd pixel: a height of 25 splits into 12 and 13.
  down_->setGeometry(w - arrows, h / 2, arrows, h - h / 2);
}

// Up and Down in the edit emit the same signals as the arrow buttons and are consumed; other keys
// go on to the line edit.
bool SpinEditWidget::eventFilter(QObject* o, QEvent* e) {
  if (o == edit_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Up) {
      emit stepUp();
      return true;
    }
    if (key == Qt::Key_Down) {
      emit stepDown();
      return true;
    }
  }
  return false;
}

void GaugeWidget::SetState(int position, bool vertical, const QColor& low, const QColor& high) {
  if (position == position_ && vertical == vertical_ && low == low_ && high == high_) return;
  position_ = position;
  vertical_ = vertical;
  low_ = low;
  high_ = high;
  update();
}

void GaugeWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.setPen(QColor(128, 128, 128));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  constexpr int kMargin = 2, kSegment = 3, kGap = 1;
  const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const int length = vertical_ ? inner.height() : inner.width();
  // The last segment needs no gap after it, so one gap is added to the length before dividing. An
  // inner length of 100 gives 101 / 4 = 25 segments; a tiny widget still gets one.
  const int count = std::max(1, (length + kGap) / (kSegment + kGap));
  // Adding 50 rounds to the nearest segment: with 25 segments, position 50 lights 1300 / 100 = 13
  // and position 1 lights none. Positions below 0 light none and those above 100 light all, as the
  // loop stops at count.
  const int lit = (count * position_ + 50) / 100;
  for (int i = 0; i < count; ++i) {
    const QColor c = i < lit ? high_ : low_;
    const int offset = i * (kSegment + kGap);
    // bottom() is the last pixel inside the rectangle, so the + 1 makes the first vertical segment
    // end exactly on it.
    const QRect seg =
        vertical_
            ? QRect(inner.left(), inner.bottom() + 1 - offset - kSegment, inner.width(), kSegment)
            : QRect(inner.left() + offset, inner.top(), kSegment, inner.height());
    p.fillRect(seg, c);
  }
}

void LedWidget::SetActive(bool a) {
  if (a == active_) return;
  active_ = a;
  update();
}

void LedWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1 px outline on whole pixels and keeps it from being cut at
  // the widget's edge.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The focal point lies a sixth of the size up and to the left of the centre, which puts the
  // highlight there.
  QRadialGradient g(r.center(), std::max(r.width(), r.height()) / 2.0,
                    r.center() - QPointF(r.width() / 6, r.height() / 6));
  if (active_) {
    g.setColorAt(0, QColor(255, 0, 0));
    g.setColorAt(1, QColor(98, 0, 0));
  } else {
    g.setColorAt(0, QColor(0, 255, 0));
    g.setColorAt(1, QColor(0, 0, 0));
  }
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawEllipse(r);
}

void LogoWidget::paintEvent(QPaintEvent*) {
  // A tank with a level probe standing in the liquid.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(235, 242, 255));
  sky.setColorAt(1, QColor(190, 210, 240));
  p.fillRect(r, sky);

  const QRectF tank(r.left() + 8, r.top() + 9, r.width() - 16, r.height() - 13);
  QPainterPath body;
  body.addRoundedRect(tank, 5, 5);
  p.save();
  // The clip rounds the liquid's lower corners to the tank's shape. It is lifted before the
  // outline is drawn, or the outer half of the 2 px line would be lost.
  p.setClipPath(body);
  const double level = tank.top() + tank.height() * 0.45;
  QPainterPath liquid;
  liquid.moveTo(tank.left(), level);
  const double step = tank.width() / 4;
  for (int i = 0; i < 4; ++i) {
    const double x = tank.left() + i * step;
    // Each of the four waves starts and ends at the level, with one control point 2.5 above it and
    // one 2.5 below, so they join without a step.
    liquid.cubicTo(x + step / 3, level - 2.5, x + 2 * step / 3, level + 2.5, x + step, level);
  }
  liquid.lineTo(tank.right(), tank.bottom());
  liquid.lineTo(tank.left(), tank.bottom());
  liquid.closeSubpath();
  QLinearGradient water(0, level, 0, tank.bottom());
  water.setColorAt(0, QColor(60, 130, 220));
  water.setColorAt(1, QColor(20, 60, 150));
  p.fillPath(liquid, water);
  p.restore();
  p.setPen(QPen(QColor(20, 40, 110), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);

  // The probe: a head above the tank and a rod down to the bottom.
  const double x = tank.center().x();
  p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(x, r.top() + 5), QPointF(x, tank.bottom() - 3));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 30, 30));
  // Drawn last so that it covers the top of the rod, which starts 3 px inside the head.
  p.drawRoundedRect(QRectF(x - 7, r.top() + 2, 14, 6), 2, 2);
}

namespace {
// Draws cells with 2 px grid lines: the view's own 1 px line plus one more inside the cell.
class ThickGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(p, option, index);
    // The view uses one painter for many cells, so the pen must be put back.
    p->save();
    p->setPen(option.palette.color(QPalette::Mid));
    p->drawLine(option.rect.topRight(), option.rect.bottomRight());
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
  }
};
}  // namespace

GridWidget::GridWidget(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new ThickGridDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Per-item scrolling makes the scroll bar's value a row number; ShowTopRow, TopRow and
  // scrolled() all rely on that.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit rowChosen(row); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // The bar emits valueChanged inside setValue, so the flag is still set when ApplyTopRow causes
    // the change and it goes unreported.
    if (applying_) return;
    wantedTop_ = value;
    emit scrolled(value);
  });
  // The range is recomputed when the grid is laid out; the row set before stays on top.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ApplyTopRow(); });
}

void GridWidget::ShowTopRow(int row) {
  wantedTop_ = std::max(0, row);
  ApplyTopRow();
}

void GridWidget::ApplyTopRow() {
  applying_ = true;
  // The bar limits the value to its present range while wantedTop_ keeps the full wish. Row 40 set
  // while the maximum is 0 shows row 0, and the next range change to 90 brings 40 to the top.
  verticalScrollBar()->setValue(wantedTop_);
  applying_ = false;
}

int GridWidget::TopRow() const {
  return verticalScrollBar()->value();
}

void GridWidget::SelectRowInPlace(int row) {
  const bool autoScroll = hasAutoScroll();
  // Making a cell current scrolls to it while auto-scroll is on, so it is switched off here and
  // then put back as it was. A negative row clears the selection but leaves the current cell.
  setAutoScroll(false);
  if (row >= 0) {
    setCurrentCell(row, 0);
    selectRow(row);
  } else {
    clearSelection();
  }
  setAutoScroll(autoScroll);
}

void GridWidget::keyPressEvent(QKeyEvent* e) {
  const int before = currentRow();
  QTableWidget::keyPressEvent(e);
  // The base class moves the current row; only a real move is reported, so Down on the last row
  // stays silent.
  if (currentRow() != before && currentRow() >= 0) emit rowChosen(currentRow());
}

namespace {
// Cuts the text at the cursor back to the edit's limit, so that what was just inserted (typed
// or pasted before the cursor) gives way and the rest stays.
class LengthValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Edits the text in place and accepts it in each case, so the line edit takes over the shortened
  // text and cursor. Two characters too many with the cursor at 4 removes those at 3 and then 2,
  // leaving the cursor at 2.
  State validate(QString& input, int& pos) const override {
    size_t length = TEdit::Length(input.toStdString());
    while (length > static_cast<size_t>(TEdit::MaxLength)) {
      // Whole characters: a surrogate pair is one.
      int from = pos > 0 ? pos : static_cast<int>(input.size());
      int width = 1;
      if (from >= 2 && input[from - 1].isLowSurrogate() && input[from - 2].isHighSurrogate()) {
        width = 2;
      }
      input.remove(from - width, width);
      if (pos > 0) pos -= width;
      --length;
    }
    return Acceptable;
  }
};
}  // namespace

EditWidget::EditWidget(QWidget* parent) : QLineEdit(parent) {
  // Not Qt's maximum length, which counts UTF-16 units rather than characters.
  setValidator(new LengthValidator(this));
}

}  // namespace lot5::gui
