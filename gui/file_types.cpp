/*
 * Russian captions for file kinds, looked up by filter pattern, by file suffix or by Qt's own type
 * word. One table serves both the filter text and the type column, so a kind added to it reaches
 * both. The translator answers a single context; for any other it returns a null string, on which
 * Qt asks its next translator.
 */
#include "gui/file_types.h"

#include <QFileInfo>
#include <cstring>
#include <utility>

namespace lot5::gui {

namespace {

struct Kind {
  const char* Suffix;
  const char* Filter;  // the files of the kind, for a filter
  const char* One;     // one file of the kind, for the type column
};

constexpr Kind kProgramFiles[] = {
    {"tar", "Таблицы тарировки", "Таблица тарировки"},
    {"klb", "Записи калибровки", "Запись калибровки"},
};

// The match is exact: "*.tar" finds its kind, while "*.TAR" or "*.tar *.klb" gives null and the
// filter keeps its own text.
const Kind* KindOfPatterns(const QString& patterns) {
  for (const Kind& k : kProgramFiles) {
    if (patterns == QString("*.") + k.Suffix) return &k;
  }
  return nullptr;
}

}  // namespace

QString ShownFilterText(const QString& text, const QString& patterns) {
  const Kind* k = KindOfPatterns(patterns);
  return k ? QString::fromUtf8(k->Filter) + " (" + patterns + ")" : text;
}

QString ProgramFileTypes::type(const QFileInfo& info) const {
  // A folder called "x.tar" fails this test and keeps Qt's folder name.
  if (info.isFile()) {
    const QString suffix = info.suffix().toLower();
    for (const Kind& k : kProgramFiles) {
      if (suffix == k.Suffix) return QString::fromUtf8(k.One);
    }
  }
  return QFileIconProvider::type(info);
}

QString FileIconProviderTexts::translate(const char* context, const char* sourceText,
                                         const char* disambiguation, int n) const {
  if (!context || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
  // The catalogue is asked under the "QFileDialog" context; the list below serves words it leaves
  // empty.
  if (catalogue_) {
    const QString t = catalogue_->translate("QFileDialog", sourceText, disambiguation, n);
    if (!t.isEmpty()) return t;
  }
  static constexpr std::pair<const char*, const char*> kOwn[] = {
      {"Folder", "Папка"},     {"File Folder", "Папка"}, {"Drive", "Диск"},
      {"File", "Файл"},        {"Shortcut", "Ярлык"},    {"Alias", "Псевдоним"},
      {"Unknown", "Неизвестный"},
  };
  for (const auto& [source, russian] : kOwn) {
    if (sourceText && std::strcmp(sourceText, source) == 0) return QString::fromUtf8(russian);
  }
  return {};
}

}  // namespace lot5::gui
