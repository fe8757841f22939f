/*
 * Shows a text in a fixed-size dialog with an OK button, breaking over-wide lines itself. SetText
 * splits the text at its newlines, measures each line with the label's font in WrapAtFolders,
 * which takes its break points from Folders, and joins the results into the label. Text()
 * therefore returns the wrapped text, with the added breaks and indents, and not the string that
 * was passed in.
 */
#include "gui/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lot5::gui {

namespace {

// The pieces of a path that a line may end after: each up to and including its '/' (the
// root's '/' goes with the first name).
QStringList Folders(const QString& path) {
  QStringList pieces;
  int from = 0;
  // Starting after a leading '/' keeps the root from becoming a piece of its own: "/home/user/x"
  // gives "/home/", "user/" and "x".
  for (int i = path.startsWith('/') ? 1 : 0; i < path.size(); ++i) {
    if (path[i] == '/') {
      pieces << path.mid(from, i + 1 - from);
      from = i + 1;
    }
  }
  // The tail has no closing '/'. A path that ends in '/' leaves from equal to the size, so no
  // empty piece is added.
  if (from < path.size()) pieces << path.mid(from);
  return pieces;
}

}  // namespace

QStringList WrapAtFolders(const QString& line, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(line) <= width) return {line};
  const int colon = line.indexOf(": ");
  // Searching from the ": " keeps a '/' inside the caption from being taken for the start of the
  // path. A line without any '/' is returned whole, whatever its width.
  const int pathAt = line.indexOf('/', colon < 0 ? 0 : colon);
  if (pathAt < 0) return {line};
  int lead = 0;
  while (lead < line.size() && line[lead] == ' ') ++lead;
  const QString indent(lead + 2, ' ');
  QStringList lines;
  // The caption keeps its line; the path goes below it, a step further in.
  if (colon >= 0) lines << line.left(colon + 1);
  QString current = colon >= 0 ? indent : line.left(pathAt);
  for (const QString& piece : Folders(line.mid(pathAt))) {
    // A line that holds nothing but the indent is not closed, so a first piece wider than the
    // limit goes onto it instead of leaving a blank line above.
    if (!current.trimmed().isEmpty() && metrics.horizontalAdvance(current + piece) > width) {
      lines << current;
      current = indent;
    }
    current += piece;
  }
  lines << current;
  return lines;
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), label_(new QLabel(this)) {
  setObjectName("About");
  setWindowTitle("О программе");
  setAccessibleName("О программе");
  label_->setObjectName("AboutText");
  // Plain text keeps characters such as '<' in a path from being read as markup.
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(false);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
    ok->setAccessibleName(ok->text());
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(buttons);
  // The layout holds the dialog at its size hint, so it follows the label after each SetText and
  // cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::SetText(const QString& text) {
  const QFontMetrics metrics(label_->font());
  QStringList lines;
  for (const QString& line : text.split('\n')) lines << WrapAtFolders(line, metrics, kAboutLineWidth);
  label_->setText(lines.join('\n'));
  label_->setAccessibleName(windowTitle());
  label_->setAccessibleDescription(lines.join('\n'));
}

QString AboutBox::Text() const {
  return label_->text();
}

}  // namespace lot5::gui
