// "Справка → О программе": the program's details in a box of their own. A line too wide for the
// box is broken after a '/' of its path, so folder names are read (and copied) whole; Qt never
// wraps the text itself (a message box breaks a long path anywhere, inside names).
#pragma once

#include <QDialog>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

class QLabel;

namespace lot5::gui {

// The widest line of the box, in pixels.
inline constexpr int kAboutLineWidth = 560;

// `line` ("  caption: /folder/folder/") as lines no wider than `width`, broken only after a
// '/': the path goes below its caption, indented, and goes on from a folder's end. A folder
// name wider than `width` keeps its line whole.
QStringList WrapAtFolders(const QString& line, const QFontMetrics& metrics, int width);

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent);
  void SetText(const QString& text);
  QString Text() const;
  QLabel* Label() const { return label_; }

 private:
  QLabel* label_;
};

}  // namespace lot5::gui
