// The protocol as PDF (read back with pdftotext) and on a printer, offscreen; pictures of the
// PDF for review.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "gui/export_dialog.h"
#include "gui/main_window.h"
#include "gui/qt_platform.h"
#include "gui/table_chart.h"
#include "gui/table_menu.h"
#include "support/fakes.h"
#include "table_tools_fixture.h"

namespace lot5::gui {
namespace {

// Output of a command-line tool; fails the test when it cannot run.
QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the PDF's pages (all, or page `page`), one entry per line with its runs of blanks
// made single spaces.
QStringList PdfLines(const QString& pdf, int page = 0) {
  QStringList args{"-layout", "-enc", "UTF-8"};
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << pdf << "-";
  QStringList lines;
  for (QString line : RunTool("pdftotext", args).split('\n')) {
    line = line.simplified();
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

int PdfPages(const QString& pdf) {
  const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(RunTool("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

TEST_F(TableToolsTest, ProtocolPdfHoldsTheProtocolAndEveryRowOverSeveralPages) {
  FillHeader();
  Fill(100);
  const QString pdf = QString::fromStdString((folder.Path() / "protocol.pdf").string());
  dialogs.SaveFiles.push_back(pdf.toStdString());
  Tools().PdfAction()->trigger();
  ASSERT_EQ(dialogs.SaveDialogs.size(), 1u);
  EXPECT_EQ(dialogs.SaveDialogs[0].FileName, "P_А123ВС.pdf");
  EXPECT_EQ(dialogs.SaveDialogs[0].Folder, (folder.Path() / "ПРОТОКОЛ/").string());
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(dialogs.MessageBoxes.empty());

  const QStringList lines = PdfLines(pdf);
  for (const char* line :
       {"ПРОТОКОЛ", "тарировки датчика уровня", "Дата 05.03.13г.", "Номер датчика (ID) 01 02 00345",
        "Номер пломбы 12345", "Предприятие ООО Ромашка", "Автомобиль КамАЗ 5320",
        "Гос. номер А123ВС", "Длина датчика уровня НЕ ВВЕДЕНА", "Дискретность тарировки 10 литров",
        "Данные тарировки:", "Тарировку выполнил Иванов", "При тарировке присутствовал Петров"}) {
    EXPECT_TRUE(lines.contains(line)) << line;
  }
  // Every row once, in order, as the text protocol prints its cells.
  int last = -1;
  for (int i = 0; i < 100; ++i) {
    const QString row = QString("%1 %2 %3 %4")
                            .arg(i + 1)
                            .arg(10 * i, 5, 10, QChar('0'))
                            .arg(100 + 40 * i, 4, 10, QChar('0'))
                            .arg(30000 - 200 * i, 5, 10, QChar('0'));
    EXPECT_EQ(lines.count(row), 1) << row.toStdString();
    const int at = lines.indexOf(row);
    EXPECT_GT(at, last) << row.toStdString();
    last = at;
  }
  // The table runs over several pages, each under the table's heading; the curves come before
  // it and the signatures close the document after its last rows.
  const int pages = PdfPages(pdf);
  EXPECT_GE(pages, 3);
  int pagesWithRows = 0;
  for (int page = 1; page <= pages; ++page) {
    const QStringList text = PdfLines(pdf, page);
    const bool hasRows = text.filter(QRegularExpression(R"(^\d+ \d{5} \d{4} \d{5}$)")).size() > 0;
    if (!hasRows) continue;
    ++pagesWithRows;
    EXPECT_TRUE(text.contains("№ Объем, л Число N Частота F")) << "page " << page;
  }
  EXPECT_GE(pagesWithRows, 3);
  const QStringList lastPage = PdfLines(pdf, pages);
  EXPECT_TRUE(lastPage.contains("При тарировке присутствовал Петров"));
  EXPECT_TRUE(lines.contains("Объем от кода уровня N"));
  EXPECT_TRUE(lines.contains("Объем от частоты F"));
  EXPECT_LT(lines.indexOf("Объем от частоты F"), lines.indexOf("1 00000 0100 30000"));
  EXPECT_TRUE(lastPage.contains("100 00990 4060 10200"));

  // The first page and the curve's page as pictures for review.
  ASSERT_TRUE(QDir().mkpath(kScreenshots));
  RunTool("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", pdf,
                       kScreenshots + "/protocol_page1"});
  RunTool("pdftoppm",
          {"-png", "-r", "70", "-f", QString::number(pages), "-l", QString::number(pages),
           "-singlefile", pdf, kScreenshots + "/protocol_last"});
  EXPECT_TRUE(QFile::exists(kScreenshots + "/protocol_page1.png"));
}

// Rows of the table's kind ("point volume code frequency") among the lines.
QStringList TableRows(const QStringList& lines) {
  return lines.filter(QRegularExpression(R"(^\d+ \d{5} \d{4} \d{5}$)"));
}

// The sheet that is signed holds the table's last rows, whatever length puts a page break near
// the table's end: the lengths that fill the table's first page, or its first two, and a few
// rows either side of them, where the signatures would otherwise stand alone.
TEST_F(TableToolsTest, ProtocolPdfSignaturesShareTheirPageWithTheLastRows) {
  FillHeader();
  const auto pdfOf = [&](int rows) {
    Fill(rows);
    const QString pdf =
        QString::fromStdString((folder.Path() / ("rows" + std::to_string(rows) + ".pdf")).string());
    dialogs.SaveFiles.push_back(pdf.toStdString());
    Tools().PdfAction()->trigger();
    return pdf;
  };
  // How many rows the first page of the table and a following page take.
  const QString longPdf = pdfOf(200);
  std::vector<int> perPage;
  for (int page = 1; page <= PdfPages(longPdf); ++page) {
    const int rows = static_cast<int>(TableRows(PdfLines(longPdf, page)).size());
    if (rows > 0) perPage.push_back(rows);
  }
  ASSERT_GE(perPage.size(), 3u);
  const int first = perPage[0], two = perPage[0] + perPage[1];
  std::vector<int> lengths = {1, 2, 3, 4};
  for (int end : {first, two}) {
    for (int n = end - 6; n <= end + 1; ++n) lengths.push_back(n);
  }
  for (int n : lengths) {
    const QString pdf = pdfOf(n);
    const QStringList last = PdfLines(pdf, PdfPages(pdf));
    const QStringList rows = TableRows(last);
    EXPECT_TRUE(last.contains("Тарировку выполнил Иванов")) << n;
    EXPECT_TRUE(last.contains("При тарировке присутствовал Петров")) << n;
    EXPECT_GE(rows.size(), std::min(n, 3)) << n;
    const QString lastRow = QString("%1 %2 %3 %4")
                                .arg(n)
                                .arg(10 * (n - 1), 5, 10, QChar('0'))
                                .arg(100 + 40 * (n - 1), 4, 10, QChar('0'))
                                .arg(30000 - 200 * (n - 1), 5, 10, QChar('0'));
    EXPECT_TRUE(rows.contains(lastRow)) << n;
    // Under the table's heading, and nothing after the signatures.
    EXPECT_TRUE(last.contains("№ Объем, л Число N Частота F")) << n;
    EXPECT_GT(last.indexOf("При тарировке присутствовал Петров"), last.indexOf(lastRow)) << n;
  }
}

// The edits take 30 characters; 30 of the widest letter still print whole, beside their labels
// and after the signature lines.
TEST_F(TableToolsTest, ProtocolPdfPrintsFullLengthFieldsWhole) {
  FillHeader();
  const std::string wide = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "Ш";
    return s;
  }();
  for (TEdit* e : {&form.TankTab.Edit7, &form.TankTab.Edit2, &form.TankTab.Edit1,
                   &form.TankTab.Edit3, &form.TankTab.Edit4, &form.TankTab.Edit5}) {
    e->SetText(wide);
  }
  Fill(3);
  const QString pdf = QString::fromStdString((folder.Path() / "wide.pdf").string());
  dialogs.SaveFiles.push_back(pdf.toStdString());
  Tools().PdfAction()->trigger();
  ASSERT_TRUE(QFile::exists(pdf));
  const QStringList lines = PdfLines(pdf);
  const QString w = QString::fromStdString(wide);
  for (const QString& line :
       {"Номер пломбы " + w, "Предприятие " + w, "Автомобиль " + w, "Гос. номер " + w,
        "Тарировку выполнил " + w, "При тарировке присутствовал " + w}) {
    EXPECT_TRUE(lines.contains(line)) << line.toStdString();
  }
}

TEST_F(TableToolsTest, PrintSendsTheSamePagesToThePrinterAndACancelPrintsNothing) {
  FillHeader();
  Fill(60);
  const QString out = QString::fromStdString((folder.Path() / "printed.pdf").string());
  int asked = 0;
  Tools().ChoosePrinter = [&](QPrinter&) {
    ++asked;
    return false;
  };
  Tools().PrintAction()->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFile::exists(out));

  Tools().ChoosePrinter = [&](QPrinter& printer) {
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    return true;
  };
  Tools().PrintAction()->trigger();
  ASSERT_TRUE(QFile::exists(out));
  const QStringList lines = PdfLines(out);
  EXPECT_TRUE(lines.contains("ПРОТОКОЛ"));
  EXPECT_TRUE(lines.contains("1 00000 0100 30000"));
  EXPECT_TRUE(lines.contains("60 00590 2460 18200"));
  EXPECT_TRUE(lines.contains("Тарировку выполнил Иванов"));
  // The printed sheet that is signed holds the table's last rows too.
  const QStringList lastPage = PdfLines(out, PdfPages(out));
  EXPECT_TRUE(lastPage.contains("60 00590 2460 18200"));
  EXPECT_TRUE(lastPage.contains("Тарировку выполнил Иванов"));
  EXPECT_TRUE(dialogs.MessageBoxes.empty());
}

// The real print dialog: the protocol is always printed whole, so no page range is offered that
// the printout would ignore.
TEST_F(TableToolsTest, PrintDialogOffersNoPageRange) {
  Fill(3);
  bool offered = true, seen = false;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!d) {
      if (++tries > 500) poll.stop();  // the dialog never came: the result shows it
      return;
    }
    poll.stop();
    seen = true;
    offered = d->testOption(QAbstractPrintDialog::PrintPageRange);
    QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
  });
  poll.start(10);
  Tools().PrintAction()->trigger();
  ASSERT_TRUE(seen);
  EXPECT_FALSE(offered);
}

}  // namespace
}  // namespace lot5::gui
