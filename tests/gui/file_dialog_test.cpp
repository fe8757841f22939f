// The real file dialog opened by "Продолжить тарировку" in the window: it names the program's
// table files as such (in its filter and its type column) and a folder "Папка"; a table chosen
// in the archive is then shown to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "gui/qt_platform.h"
#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

namespace fs = std::filesystem;

// What the open dialog showed before the test chose its file.
struct Shown {
  QStringList Filters;
  std::map<QString, QString> Types;  // file name -> type column
};

class FileDialogWindow : public WindowFixture {
 protected:
  FileDialogWindow() {
    form.FormCreate();
    form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
    real.SetWindow(&window);
    dialogs.ChooseFileBy = [this](const std::string& filter, const std::string& start) {
      return real.ChooseFile(filter, start);
    };
  }

  // Waits for the next file dialog, reads what it shows of `names` in its folder, then types
  // `choice` and accepts.
  void AnswerNextDialog(const QStringList& names, const QString& choice) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [this, poll, names, choice] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d) {
        if (++tries > 1000) poll->deleteLater();  // never came: the results show it
        return;
      }
      auto* model = d->findChild<QFileSystemModel*>();
      if (!model) return;
      // The model is filled from a thread of its own: wait for the names to come.
      std::map<QString, QString> types;
      for (const QString& name : names) {
        const QModelIndex i = model->index(d->directory().absoluteFilePath(name));
        if (!i.isValid() || model->type(i).isEmpty()) return;
        types[name] = model->data(i.siblingAtColumn(2)).toString();
      }
      poll->deleteLater();
      shown = Shown{d->nameFilters(), types};
      if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(choice);
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    poll->start(10);
  }

  fs::path Tables() const { return h.ProgramFolder() / "ТАБЛИЦЫ"; }

  QtDialogs real;
  int tries = 0;
  std::optional<Shown> shown;
};

TEST_F(FileDialogWindow, TheOpenDialogNamesTablesAndFoldersAndTheArchiveIsOnlyShown) {
  Show();
  fs::create_directories(Tables() / "АРХИВ");
  const std::string archived = "T_А123ВС_2013-03-01_10-00-00.tar";
  const std::string archivedBytes = test::Cp1251Text(
      " 8 ООО Нива\r\n 0\r\n 6 А123ВС\r\n 0\r\n 0\r\n 10\r\n00000 0010 14000\r\n"
      "00010 0500 09000\r\n");
  test::WriteFileBytes(Tables() / "АРХИВ" / archived, archivedBytes);
  test::WriteFileBytes(Tables() / "T_А123ВС.tar", test::Cp1251Text(" 0\r\n 0\r\n 6 А123ВС\r\n"
                                                                     " 0\r\n 0\r\n 10\r\n"));
  const std::string current = test::ReadFileBytes(Tables() / "T_А123ВС.tar");

  AnswerNextDialog({"АРХИВ", "T_А123ВС.tar"}, QString::fromStdString("АРХИВ/" + archived));
  QTest::mouseClick(Widget("BitBtn6"), Qt::LeftButton);  // "Продолжить тарировку"

  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Filters, QStringList{"Таблицы тарировки (*.tar)"});
  EXPECT_EQ(shown->Types["АРХИВ"], QString("Папка"));
  EXPECT_EQ(shown->Types["T_А123ВС.tar"], QString("Таблица тарировки"));

  // Shown, nothing asked, nothing written, no calibration.
  EXPECT_TRUE(dialogs.Questions.empty());
  EXPECT_EQ(Widget<QLabel>("StaticText2")->text(),
            QString::fromStdString("Таблица из архива, только просмотр: " + archived));
  EXPECT_EQ(form.TankTable.Table.PointCount, 2);
  EXPECT_EQ(form.TankTable.Table.LevelCode[1], 500);
  EXPECT_EQ(form.TankTab.BitBtn9.Caption(), "Начать тарировку");
  EXPECT_EQ(test::ReadFileBytes(Tables() / "T_А123ВС.tar"), current);
  EXPECT_EQ(test::ReadFileBytes(Tables() / "АРХИВ" / archived), archivedBytes);
}

}  // namespace
}  // namespace lot5::gui
