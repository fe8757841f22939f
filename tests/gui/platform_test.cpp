// The Qt adapters of the platform interfaces: timers, and the serial port on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "support/fakes.h"

namespace lot5::gui {
namespace {

namespace fs = std::filesystem;

TEST(QtClock, TimersArePeriodicUntilStopped) {
  QtClock clock;
  int fired = 0;
  clock.SetHandler([&fired](TimerId id) {
    if (id == TimerId::ResponseTimeout) ++fired;
  });
  clock.StartTimer(TimerId::ResponseTimeout, 20);
  EXPECT_TRUE(clock.IsTimerRunning(TimerId::ResponseTimeout));
  EXPECT_EQ(clock.TimerInterval(TimerId::ResponseTimeout), 20);
  EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired >= 3; }, 5000));
  clock.StopTimer(TimerId::ResponseTimeout);
  EXPECT_FALSE(clock.IsTimerRunning(TimerId::ResponseTimeout));
}

TEST(QtClock, SleepBlocksAndRunsNothing) {
  QtClock clock;
  int fired = 0;
  clock.SetHandler([&fired](TimerId) { ++fired; });
  clock.StartTimer(TimerId::Scheduler, 5);
  QElapsedTimer elapsed;
  elapsed.start();
  clock.Sleep(60);
  EXPECT_GE(elapsed.elapsed(), 60);
  EXPECT_EQ(fired, 0);
  // The timer that fell due runs once the event loop gets control again.
  EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired > 0; }, 5000));
  clock.StopTimer(TimerId::Scheduler);
}

TEST(QtDialogs, FileFiltersBecomeQtFilters) {
  const std::pair<const char*, const char*> rows[] = {
      // The program's own files are named as the window names them, whatever the filter says.
      {"таблицы тарировки (*.tar)|*.tar", "Таблицы тарировки (*.tar)"},
      {"таблицы калибровки (*.klb)|*.klb", "Записи калибровки (*.klb)"},
      {"все|*.*|таблицы|*.tar", "все (*.*);;Таблицы тарировки (*.tar)"},
      {"Таблицы CSV (*.csv)|*.csv", "Таблицы CSV (*.csv)"},
      {"Журналы обмена (*.txt)|*.txt", "Журналы обмена (*.txt)"},
      {"описание|*.csv;*.txt", "описание (*.csv *.txt)"},
  };
  for (const auto& [filter, qt] : rows) EXPECT_EQ(ToQtFilter(filter), QString(qt)) << filter;
}

// Types `name` into the next file dialog that opens and accepts it; `shown` gets the folder the
// dialog showed. A name the dialog does not take (it complains in a box) cancels the dialog.
void AnswerNextFileDialog(const QString& name, QString& shown) {
  struct State {
    int tries = 0;
    bool answered = false;
    QPointer<QFileDialog> dialog;
  };
  // Owned by the application, so a poll still pending when the test ends goes with it.
  auto* poll = new QTimer(qApp);
  auto s = std::make_shared<State>();
  QObject::connect(poll, &QTimer::timeout, [poll, s, name, &shown] {
    QWidget* modal = QApplication::activeModalWidget();
    if (s->answered) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) return box->reject();
      if (s->dialog && modal == s->dialog) s->dialog->reject();
      poll->deleteLater();
      return;
    }
    auto* d = qobject_cast<QFileDialog*>(modal);
    if (!d) {
      if (++s->tries > 500) poll->deleteLater();  // the dialog never came: the result shows it
      return;
    }
    s->answered = true;
    s->dialog = d;
    shown = d->directory().absolutePath();
    if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  poll->start(10);
}

// A program folder copied from a Windows disk, its name in Windows-1251 bytes ("Прог"): the
// open and save dialogs show its work folder, the file chosen there opens, the one saved there
// lands in it, and nothing of the dialogs' own is left once they are gone.
TEST(QtDialogs, WorkFolderNamedInWindows1251BytesCanBeBrowsed) {
  test::TempFolder temp;
  const fs::path tables = temp.Path() / "\xCF\xF0\xEE\xE3" / "ТАБЛИЦЫ";
  fs::create_directories(tables);
  test::WriteFileBytes(tables / "T_1.tar", "table bytes");
  const std::string folder = tables.string() + "/";
  std::optional<std::string> opened, saved;
  QString openShown, saveShown;
  {
    QtDialogs dialogs;
    AnswerNextFileDialog("T_1.tar", openShown);
    opened = dialogs.ChooseFile("таблицы тарировки (*.tar)|*.tar", folder);
    AnswerNextFileDialog("fleet", saveShown);
    saved = dialogs.ChooseSaveFile("таблица CSV (*.csv)|*.csv", folder, "T_1.csv");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(test::ReadFileBytes(*opened), "table bytes");
    ASSERT_TRUE(saved.has_value());
    test::WriteFileBytes(*saved, "csv bytes");
    EXPECT_EQ(test::ReadFileBytes(tables / "fleet.csv"), "csv bytes");
    EXPECT_TRUE(openShown.endsWith("/ТАБЛИЦЫ")) << openShown.toStdString();
    EXPECT_EQ(saveShown, openShown);
  }
  // The links are gone, what they led to stays.
  EXPECT_FALSE(fs::exists(fs::path(*opened).parent_path()));
  EXPECT_EQ(test::ReadFileBytes(tables / "T_1.tar"), "table bytes");
  EXPECT_EQ(test::ReadFileBytes(tables / "fleet.csv"), "csv bytes");
}

// A program killed while a dialog's links existed leaves their folder; the next start removes
// it, never what the links lead to, nor the folder of a program still running.
TEST(QtDialogs, LinkFoldersOfProgramsNoLongerRunningAreRemoved) {
  test::TempFolder temp, work;
  test::WriteFileBytes(work.Path() / "T_1.tar", "table bytes");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const fs::path stale = temp.Path() / ("lot5-dialogs-" + std::to_string(gone) + "-Ab12Cd");
  const fs::path running = temp.Path() / ("lot5-dialogs-" + std::to_string(::getppid()) + "-x");
  const fs::path unlike = temp.Path() / ("lot5-dialogs-" + std::to_string(gone));
  const fs::path other = temp.Path() / "other-folder";
  for (const fs::path& p : {stale, running, unlike, other}) {
    fs::create_directory(p);
    fs::create_symlink(work.Path(), p / "work");
  }
  RemoveStaleDialogFolders(temp.Path());
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& p : {running, unlike, other}) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(test::ReadFileBytes(work.Path() / "T_1.tar"), "table bytes");
}

// A pseudo-terminal whose slave end is reachable as ports/COM5 of a program folder.
class PtyPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    int slave = -1;
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    ::close(slave);  // the port under test opens its own
    fs::create_directory(program_.Path() / "ports");
    fs::create_symlink(name, program_.Path() / "ports" / "COM5");
    port_.SetDataHandler(
        [this](const uint8_t* d, size_t n) { received_.insert(received_.end(), d, d + n); });
    port_.SetFailureHandler([this](const std::string& r) { failures_.push_back(r); });
  }
  void TearDown() override {
    port_.Close();
    if (master_ >= 0) ::close(master_);
  }

  // Bytes that reach the sensor's side, waiting at most `ms` for `count` of them.
  std::vector<uint8_t> ReadMaster(size_t count, int ms) {
    std::vector<uint8_t> out;
    QElapsedTimer t;
    t.start();
    while (out.size() < count && t.elapsed() < ms) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[64];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  test::TempFolder program_, devices_;
  SystemPortList ports_{program_.Path(), devices_.Path()};
  QtSerialPort port_{ports_};
  int master_ = -1;
  std::vector<uint8_t> received_;
  std::vector<std::string> failures_;
};

TEST_F(PtyPortTest, OpensWithTheLineSettingsAndCarriesBytesBothWays) {
  const auto error = port_.Open(5, SerialLineSettings{});
  ASSERT_FALSE(error.has_value()) << *error;
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(port_.Port().baudRate(), 19200);
  EXPECT_EQ(port_.Port().dataBits(), QSerialPort::Data8);
  EXPECT_EQ(port_.Port().parity(), QSerialPort::NoParity);
  EXPECT_EQ(port_.Port().stopBits(), QSerialPort::OneStop);
  EXPECT_EQ(port_.Port().flowControl(), QSerialPort::NoFlowControl);
  EXPECT_EQ(port_.Port().readBufferSize(), 4096);

  const std::vector<uint8_t> answer = {0x3E, 0x01, 0x05, 0x00, 0x7F};
  ASSERT_EQ(::write(master_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  EXPECT_TRUE(QTest::qWaitFor([this] { return received_.size() >= 5; }, 5000));
  EXPECT_EQ(received_, answer);

  const std::vector<uint8_t> request = {0x31, 0x01, 0x05, 0xAA};
  port_.Write(request);
  EXPECT_EQ(ReadMaster(request.size(), 5000), request);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(PtyPortTest, MoreThanTheReceiveBufferArrivesWhole) {
  ASSERT_FALSE(port_.Open(5, SerialLineSettings{}).has_value());
  // Twice the buffer in one go: the rest waits with the driver and is read after.
  std::vector<uint8_t> burst(8192);
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>(i * 7 + i / 256);
  ASSERT_EQ(::write(master_, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  EXPECT_TRUE(QTest::qWaitFor([this, &burst] { return received_.size() >= burst.size(); }, 5000));
  EXPECT_EQ(received_, burst);
}

TEST_F(PtyPortTest, DeviceGoneClosesThePortAndReportsIt) {
  ASSERT_FALSE(port_.Open(5, SerialLineSettings{}).has_value());
  ::close(master_);
  master_ = -1;
  EXPECT_TRUE(QTest::qWaitFor([this] { return !failures_.empty(); }, 5000));
  EXPECT_FALSE(port_.IsOpen());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("COM5"), std::string::npos) << failures_[0];
}

TEST_F(PtyPortTest, PortMissingFromTheListIsNotOpened) {
  const auto error = port_.Open(9, SerialLineSettings{});
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("COM9"), std::string::npos) << *error;
  EXPECT_FALSE(port_.IsOpen());
}

}  // namespace
}  // namespace lot5::gui
