// Widgets for the control kinds that Qt has no ready equivalent of. They only draw and report
// input; the window forwards that input to the control models.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "controls/controls.h"

namespace lot5::gui {

QColor ToQColor(TColor c);
// The model's font with its face mapped to one installed here (with Cyrillic glyphs).
QFont ToQFont(const TFont& f);
Qt::Alignment ToQAlignment(TAlign a);

// Gives every item of the box's drop-down list the height `height`, drawn as the style draws it.
void SetItemHeight(QComboBox* box, int height);

// Calls `fn` when the watched widget loses the focus to another widget of the window (not when
// the window itself is deactivated, e.g. by a message box).
class FocusOutWatcher : public QObject {
 public:
  FocusOutWatcher(QWidget* watched, std::function<void()> fn);
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  std::function<void()> fn_;
};

// Label or static text that reports clicks.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool pressed_ = false;
};

// Panel: background colour, optional raised bevel, optional caption.
class PanelWidget : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
  void SetCaption(const QString& c);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString caption_;
};

// A flat button with a drop shadow and an outline.
class ShadowButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ShadowButton(QWidget* parent = nullptr);
  void SetFace(const QColor& c);
  QSize sizeHint() const override { return {120, 34}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor face_;
};

// Button with a play-triangle glyph; it takes no focus, so a click leaves it where it was.
class MediaButton : public QToolButton {
  Q_OBJECT
 public:
  explicit MediaButton(QWidget* parent = nullptr);
};

// Numeric editor: a line edit with up/down arrows. It holds no value of its own; what may be
// typed is the model's to say (`accepts`), so a refused key or paste leaves the text as it was.
class SpinEditWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SpinEditWidget(std::function<bool(const QString&)> accepts, QWidget* parent = nullptr);
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 signals:
  void textTyped(const QString& text);
  void stepUp();
  void stepDown();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
};

// Segmented bar, 0..100, filled from the bottom (vertical) or from the left.
class GaugeWidget : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void SetState(int position, bool vertical, const QColor& low, const QColor& high);
  int Position() const { return position_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int position_ = 0;
  bool vertical_ = false;
  QColor low_, high_;
};

// Round LED: red when active, lime when not.
class LedWidget : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void SetActive(bool a);
  bool Active() const { return active_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool active_ = false;
};

// The company logo, drawn.
class LogoWidget : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// Table whose whole rows are chosen by mouse or keyboard.
class GridWidget : public QTableWidget {
  Q_OBJECT
 public:
  explicit GridWidget(QWidget* parent = nullptr);
  // Scrolls so that table row `row` is the first one shown, and keeps it there when the
  // scroll range changes (the grid shown for the first time, resized). Not reported.
  void ShowTopRow(int row);
  // Makes `row` current and selected without scrolling to it.
  void SelectRowInPlace(int row);
  int TopRow() const;

 signals:
  // Table row (not counting the heading row) chosen by the operator.
  void rowChosen(int row);
  // The operator scrolled: table row `row` is now the first one shown.
  void scrolled(int row);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ApplyTopRow();
  int wantedTop_ = 0;
  bool applying_ = false;
};

// Line edit that holds at most TEdit::MaxLength characters as the edit model counts them;
// inserted text that does not fit is cut, the text already there is kept.
class EditWidget : public QLineEdit {
  Q_OBJECT
 public:
  explicit EditWidget(QWidget* parent = nullptr);
};

}  // namespace lot5::gui
