// Links within the guide: Qt's Markdown reader gives headings no anchors, so the contents'
// links ("#1-подключение-адаптера") would lead nowhere in the guide window. Each heading gets
// the anchor the guide's links use, made as the web's Markdown renderers make it.
#pragma once

#include <QString>

class QTextDocument;

namespace lot5::gui {

// The heading's text in lower case, spaces made '-', every character but letters, digits,
// '-' and '_' dropped: "7. График, CSV, PDF и печать" gives "7-график-csv-pdf-и-печать".
QString HeadingAnchor(const QString& heading);

// Names every heading of the document by its anchor (once; a heading named already keeps it).
void AnchorHeadings(QTextDocument& document);

}  // namespace lot5::gui
