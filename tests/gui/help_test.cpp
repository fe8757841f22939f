// Help where it is needed: "О программе" names the folder of the port links and breaks long
// paths between folders; the guide's contents lead to their sections.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/about_box.h"
#include "gui/guide_anchors.h"
#include "gui/main_window.h"
#include "gui/window_menu.h"
#include "support/fakes.h"

namespace lot5::gui {
namespace {

namespace fs = std::filesystem;

// A program deep in folders with long names, spaces in them too.
class AboutDeepFolder : public ::testing::Test {
 protected:
  AboutDeepFolder() { form.FormCreate(); }
  WindowMenu& Menus() { return *window.Menus(); }

  test::TempFolder temp;
  const fs::path programFolder = [this] {
    const fs::path p = temp.Path() / "Сервисные программы для датчиков уровня топлива" /
                       "ЛОТ-5 версия для ноутбука монтажника" / "рабочая копия";
    fs::create_directories(p);
    return p;
  }();
  test::Harness h{programFolder};
  TForm1& form = h.Build();
  MainWindow window{form};
};

TEST_F(AboutDeepFolder, NamesThePortLinkFolderAndBreaksPathsOnlyAfterAFolder) {
  Menus().AboutAction()->trigger();
  AboutBox* about = Menus().About();
  ASSERT_NE(about, nullptr);
  QLabel* label = about->Label();
  // Qt breaks nothing itself; every line fits the box.
  EXPECT_FALSE(label->wordWrap());
  const QFontMetrics metrics(label->font());
  const QStringList lines = about->Text().split('\n');
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), kAboutLineWidth) << line.toStdString();
  }
  // Each path is whole once the lines that go on from a caption or a folder (four spaces in,
  // the captions two) are joined again: no name was cut.
  const std::string root = programFolder.string() + "/";
  QString joined = about->Text() + "\n";
  joined.replace(QRegularExpression("([/:])\n {4}(?! )"), "\\1\x01");
  joined.replace(":\x01", ": ").replace("/\x01", "/");
  const std::pair<const char*, std::string> paths[] = {
      {"программы", root},
      {"Установки.ini", root + "Установки.ini"},
      {"таблицы тарировки", root + "ТАБЛИЦЫ/"},
      {"записи калибровки", root + "КАЛИБРОВКА/"},
      {"протоколы", root + "ПРОТОКОЛ/"},
      {"ссылки COMn на порты (ports/)", root + "ports/"},
  };
  for (const auto& [caption, path] : paths) {
    EXPECT_TRUE(joined.contains(QString("  %1: %2\n").arg(caption, QString::fromStdString(path))))
        << caption << "\n" << joined.toStdString();
  }
  // The long ones did need breaking.
  EXPECT_GT(lines.size(), joined.count('\n'));
  about->close();
}

// The rule itself: lines no wider than asked, broken after a '/', the path below its caption.
TEST(WrapAtFolders, BreaksAfterAFolderAndKeepsNamesWhole) {
  const QFontMetrics metrics(QApplication::font());
  const QString path = "/home/монтажник/Документы/ЛОТ-5/ТАБЛИЦЫ/АРХИВ/";
  const int width = metrics.horizontalAdvance("    /home/монтажник/Документы/");
  struct Case {
    QString line;
    QStringList wrapped;
  };
  const Case cases[] = {
      {"  таблицы: /a/b/", {"  таблицы: /a/b/"}},
      {"  таблицы: " + path,
       {"  таблицы:", "    /home/монтажник/Документы/", "    ЛОТ-5/ТАБЛИЦЫ/АРХИВ/"}},
      // A name wider than the line keeps its line whole.
      {"  x: /очень-длинное-имя-одной-папки-которое-не-помещается/",
       {"  x:", "    /очень-длинное-имя-одной-папки-которое-не-помещается/"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapAtFolders(c.line, metrics, width), c.wrapped) << c.line.toStdString();
  }
}

// The anchors the web's Markdown renderers give headings, which the guide's links use.
TEST(HeadingAnchor, IsTheHeadingAsTheWebNamesIt) {
  const std::pair<const char*, const char*> rows[] = {
      {"1. Подключение адаптера", "1-подключение-адаптера"},
      {"7. График, CSV, PDF и печать", "7-график-csv-pdf-и-печать"},
      {"Sensor's number_2 (ok)", "sensors-number_2-ok"},
      {"a - b", "a---b"},
  };
  for (const auto& [heading, anchor] : rows) EXPECT_EQ(HeadingAnchor(heading), QString(anchor));
}

// Справка → Руководство: a click on an entry of the contents shows its section.
TEST_F(AboutDeepFolder, TheGuidesContentsLeadToTheirSections) {
  Menus().GuideAction()->trigger();
  QTextBrowser* guide = Menus().Guide();
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(guide));
  // The contents' links, in order, with the text they show.
  struct Link {
    QString text, href;
    int at;
  };
  std::vector<Link> links;
  for (QTextBlock b = guide->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().anchorHref().startsWith('#')) {
        links.push_back({f.text(), f.charFormat().anchorHref(), f.position() + f.length() / 2});
      }
    }
  }
  ASSERT_EQ(links.size(), 11u);
  for (const Link& link : links) {
    guide->verticalScrollBar()->setValue(0);
    QTextCursor at(guide->document());
    at.setPosition(link.at);
    QTest::mouseClick(guide->viewport(), Qt::LeftButton, {}, guide->cursorRect(at).center());
    // The section's heading ("N. text") is in view, at the top unless the guide ends first.
    QTextBlock heading;
    for (QTextBlock b = guide->document()->begin(); b.isValid(); b = b.next()) {
      if (b.blockFormat().headingLevel() == 2 && b.text().endsWith(". " + link.text)) heading = b;
    }
    ASSERT_TRUE(heading.isValid()) << link.text.toStdString();
    const int top = guide->cursorRect(QTextCursor(heading)).top();
    const QScrollBar* bar = guide->verticalScrollBar();
    if (bar->value() < bar->maximum()) {
      EXPECT_LE(std::abs(top), 8) << link.text.toStdString();
    }
    EXPECT_GE(top, -8) << link.text.toStdString();
    EXPECT_LT(top, guide->viewport()->height()) << link.text.toStdString();
    EXPECT_GT(bar->value(), 0) << link.text.toStdString();
  }
  guide->close();
}

}  // namespace
}  // namespace lot5::gui
