// The main window's widgets kept in step with their control models: captions, looks, places,
// pages and the grid's cells.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabWidget>

#include "gui/main_window.h"
#include "gui/widgets.h"

namespace lot5::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Background `bg` for every state; text colour for the enabled states only, so disabled
// text greys out as usual.
void Paint(QWidget* w, const QColor& bg, const QColor& fg, bool fill) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, bg);
  pal.setColor(QPalette::Base, bg);
  pal.setColor(QPalette::Button, bg);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, fg);
    pal.setColor(group, QPalette::Text, fg);
    pal.setColor(group, QPalette::ButtonText, fg);
  }
  // Unchanged looks are not set again: a grid or value field re-renders on every change.
  if (pal != w->palette()) w->setPalette(pal);
  w->setAutoFillBackground(fill);
}

}  // namespace

void MainWindow::RenderForm() {
  const TControl& f = form_.Form1;
  setWindowTitle(Q(f.Caption()));
  setFont(ToQFont(f.Font()));
  Paint(this, ToQColor(f.Color()), ToQColor(f.Font().Color), true);
  // The system places the window at first; later positions come from the model.
  if (built_ && (f.Left() != shownLeft_ || f.Top() != shownTop_)) move(f.Left(), f.Top());
  shownLeft_ = f.Left();
  shownTop_ = f.Top();
}

void MainWindow::RenderPages(TPageControl& pc) {
  auto* tabs = qobject_cast<QTabWidget*>(WidgetFor(pc));
  if (!tabs) return;
  renderingPages_ = true;
  const auto& pages = pc.Children();
  for (int i = 0; i < static_cast<int>(pages.size()) && i < tabs->count(); ++i) {
    const QString caption = Q(pages[i]->Caption());
    tabs->setTabText(i, caption);
    tabs->widget(i)->setAccessibleName(caption);
    tabs->setTabEnabled(i, pages[i]->Enabled());
  }
  // Disabling the shown tab makes Qt pick another one; the model's page stays shown.
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    if (pages[i] == pc.ActivePage() && tabs->currentIndex() != i) tabs->setCurrentIndex(i);
  }
  renderingPages_ = false;
}

void MainWindow::RenderGrid(TStringGrid& g) {
  auto* t = qobject_cast<GridWidget*>(WidgetFor(g));
  if (!t) return;
  const int cols = g.ColCount();
  const int bodyRows = std::max(0, g.RowCount() - 1);  // row 0 is the fixed heading row
  if (t->columnCount() != cols || t->rowCount() != bodyRows) {
    t->setColumnCount(cols);
    t->setRowCount(bodyRows);
    gridCells_.assign(static_cast<size_t>(cols) * g.RowCount(), std::string());
    for (int c = 0; c < cols; ++c) t->setHorizontalHeaderItem(c, new QTableWidgetItem());
    for (int r = 0; r < bodyRows; ++r) {
      for (int c = 0; c < cols; ++c) t->setItem(r, c, new QTableWidgetItem());
    }
    gridRow_ = -1;
  }
  // Extra width goes to the columns in proportion to their designed widths.
  const auto& widths = g.ColWidths();
  int designed = 0;
  for (int c = 0; c < cols && c < static_cast<int>(widths.size()); ++c) designed += widths[c];
  const int extra = Extra().width();
  int given = 0;
  for (int c = 0; c < cols && c < static_cast<int>(widths.size()); ++c) {
    const bool last = c + 1 == std::min(cols, static_cast<int>(widths.size()));
    const int share = designed <= 0 ? 0 : last ? extra - given : extra * widths[c] / designed;
    given += share;
    const int width = widths[c] + share;
    if (t->columnWidth(c) != width) t->setColumnWidth(c, width);
  }
  t->verticalHeader()->setDefaultSectionSize(g.DefaultRowHeight());
  t->horizontalHeader()->setFixedHeight(g.DefaultRowHeight());
  for (int r = 0; r < g.RowCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      std::string& shown = gridCells_[static_cast<size_t>(r) * cols + c];
      const std::string& cell = g.Cell(c, r);
      if (shown == cell) continue;
      shown = cell;
      QTableWidgetItem* item = r == 0 ? t->horizontalHeaderItem(c) : t->item(r - 1, c);
      if (item) item->setText(Q(cell));
    }
  }
  // The scroll position is the model's TopRow alone; choosing a row does not move it.
  if (g.Row() != gridRow_) {
    gridRow_ = g.Row();
    t->SelectRowInPlace(gridRow_ - 1);
  }
  // The rows the model scrolls into view stay at the bottom of a taller grid, the rows before
  // them filling the room above.
  t->ShowTopRow(g.TopRow() - 1 - ExtraGridRows());
}

void MainWindow::Render(TControl& c) {
  QWidget* w = WidgetFor(c);
  if (!w) return;
  if (c.Kind() == TControlKind::TabSheet) {
    RenderPages(static_cast<TPageControl&>(*c.Parent()));
    return;
  }
  w->setGeometry(Place(c));
  w->setVisible(c.Visible());
  w->setEnabled(c.Enabled());
  if (const QFont font = ToQFont(c.Font()); font != w->font()) w->setFont(font);
  if (const QString hint = Q(c.Hint()); hint != w->toolTip()) w->setToolTip(hint);
  const QColor bg = ToQColor(c.Color());
  const QColor fg = ToQColor(c.Font().Color);
  const QString caption = Q(c.Caption());

  switch (c.Kind()) {
    case TControlKind::Label:
    case TControlKind::StaticText: {
      auto* l = static_cast<ClickableLabel*>(w);
      l->setText(caption);
      const bool isLabel = c.Kind() == TControlKind::Label;
      l->setAlignment(ToQAlignment(c.Alignment()) | (isLabel ? Qt::AlignTop : Qt::AlignVCenter));
      l->setFrameStyle(c.Sunken() ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
      l->setLineWidth(1);
      Paint(l, bg, fg, !c.Transparent());
      {
        // Text keeps its colour under a disabled parent (the locked page control shows its red
        // error texts), as the original toolkit draws it; only the text's own state greys it.
        QPalette pal = l->palette();
        pal.setColor(QPalette::Disabled, QPalette::WindowText,
                     c.Enabled()
                         ? fg
                         : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        if (pal != l->palette()) l->setPalette(pal);
      }
      if (const auto it = labelled_.find(&c); it != labelled_.end()) {
        it->second->setAccessibleName(caption.trimmed());
        if (auto* spin = qobject_cast<SpinEditWidget*>(it->second->parentWidget())) {
          spin->setAccessibleName(caption.trimmed());
        }
      }
      break;
    }
    case TControlKind::Panel: {
      auto* p = static_cast<PanelWidget*>(w);
      p->setFrameStyle(c.Sunken() ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
      p->SetCaption(caption);
      Paint(p, bg, fg, true);
      break;
    }
    case TControlKind::PageControl:
      RenderPages(static_cast<TPageControl&>(c));
      break;
    case TControlKind::BitBtn:
    case TControlKind::ShadowButton:
    case TControlKind::MediaButton: {
      auto* b = static_cast<QAbstractButton*>(w);
      if (c.Kind() != TControlKind::MediaButton) b->setText(caption);
      b->setAccessibleName(caption.isEmpty() ? Q(c.Hint()) : caption);
      if (c.Kind() == TControlKind::ShadowButton) {
        static_cast<ShadowButton*>(b)->SetFace(bg);
        Paint(b, bg, fg, false);
      }
      break;
    }
    case TControlKind::SpinEdit: {
      auto& m = static_cast<TSpinEdit&>(c);
      auto* s = static_cast<SpinEditWidget*>(w);
      QLineEdit* e = s->lineEdit();
      const QString text = Q(m.Text());
      if (e->text() != text) e->setText(text);
      e->setReadOnly(!m.EditorEnabled());
      e->setAlignment(ToQAlignment(c.Alignment()) | Qt::AlignVCenter);
      Paint(e, bg, fg, true);
      break;
    }
    case TControlKind::ComboBox: {
      auto& m = static_cast<TComboBox&>(c);
      auto* box = static_cast<QComboBox*>(w);
      QStringList items;
      for (const auto& i : m.Items()) items << Q(i);
      QStringList shown;
      for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
      const QSignalBlocker block(box);
      if (items != shown) {
        box->clear();
        box->addItems(items);
      }
      box->setPlaceholderText(Q(m.Text()));
      box->setCurrentIndex(m.ItemIndex());
      Paint(box, bg, fg, false);
      break;
    }
    case TControlKind::Edit: {
      auto& m = static_cast<TEdit&>(c);
      auto* e = static_cast<QLineEdit*>(w);
      const QString text = Q(m.Text());
      if (e->text() != text) e->setText(text);
      e->setAlignment(ToQAlignment(c.Alignment()) | Qt::AlignVCenter);
      Paint(e, bg, fg, true);
      break;
    }
    case TControlKind::Gauge: {
      auto& m = static_cast<TGauge&>(c);
      static_cast<GaugeWidget*>(w)->SetState(m.Position(), m.Vertical(), ToQColor(m.LowColor()),
                                             ToQColor(m.HighColor()));
      break;
    }
    case TControlKind::Led:
      static_cast<LedWidget*>(w)->SetActive(static_cast<TLed&>(c).Active());
      break;
    case TControlKind::StringGrid: {
      Paint(w, bg, fg, false);
      RenderGrid(static_cast<TStringGrid&>(c));
      break;
    }
    case TControlKind::ScaleTick:
      Paint(w, bg, bg, true);
      break;
    case TControlKind::Image:
    case TControlKind::TabSheet:
    case TControlKind::Form:
      break;
  }
}

}  // namespace lot5::gui
