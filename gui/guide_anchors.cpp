/*
 * Derives link names from heading text and merges them into the headings' character formats, where
 * a text view looks for anchors.
 */
#include "gui/guide_anchors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace lot5::gui {

QString HeadingAnchor(const QString& heading) {
  QString anchor;
  for (const QChar c : heading.trimmed().toLower()) {
    if (c.isLetterOrNumber() || c == '-' || c == '_') {
      anchor += c;
    } else if (c == ' ') {
      // Each space gives its own dash: "A & B" becomes "a--b".
      anchor += '-';
    }
  }
  return anchor;
}

void AnchorHeadings(QTextDocument& document) {
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() == 0 || b.text().isEmpty()) continue;
    // Only the heading's first fragment is checked for an existing name.
    if (b.begin() != b.end() && !b.begin().fragment().charFormat().anchorNames().isEmpty()) {
      continue;
    }
    QTextCursor cursor(b);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat named;
    named.setAnchor(true);
    named.setAnchorNames({HeadingAnchor(b.text())});
    // Merging adds the anchor and keeps the heading's size and weight.
    cursor.mergeCharFormat(named);
  }
}

}  // namespace lot5::gui
