// How the file dialogs name the program's files: the filters' wording, the type column of the
// Qt file dialog, and Qt's Russian names of folders and drives there.
#pragma once

#include <QFileIconProvider>
#include <QString>
#include <QTranslator>

namespace lot5::gui {

// The filter text the dialog shows for the patterns: the program's own files by their name in
// the window ("Таблицы тарировки" for "*.tar", "Записи калибровки" for "*.klb"), any other
// filter as its text.
QString ShownFilterText(const QString& text, const QString& patterns);

// The type column of the Qt file dialog: a table or a calibration record is named as the
// program's file, not by whatever else its extension stands for (a ".tar" is no tar archive).
class ProgramFileTypes : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;
};

// Qt 6 asks for the names of folders, drives and files under the context
// "QAbstractFileIconProvider", while its Russian catalogue still holds them under the file
// dialog's context: the file dialog said "Folder". This answers that context from `catalogue`
// (Qt's Russian catalogue) and from its own names where the catalogue has none.
class FileIconProviderTexts : public QTranslator {
 public:
  FileIconProviderTexts(const QTranslator* catalogue, QObject* parent)
      : QTranslator(parent), catalogue_(catalogue) {}
  QString translate(const char* context, const char* sourceText,
                    const char* disambiguation = nullptr, int n = -1) const override;
  bool isEmpty() const override { return false; }

 private:
  const QTranslator* catalogue_;
};

}  // namespace lot5::gui
