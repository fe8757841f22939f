/*
 * Starts the simulator as a child process and builds the program's form and window inside the test
 * process, then drives that window with synthetic clicks and keys. Commands reach the simulator
 * through a pipe on its standard input, and its output goes to sim.log, which tests read back. The
 * two sides meet at a symbolic link in the ports folder, so a test waits for that link before
 * starting the program. Input helpers silently do nothing when a control is not found, so a wrong
 * name shows up only in a later check.
 */
#include "live_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

extern char** environ;

namespace lot5::e2e {

namespace fs = std::filesystem;

SimProcess::SimProcess(const fs::path& programFolder, const std::vector<std::string>& args,
                       const std::string& portName, bool passLink)
    : link_(programFolder / "ports" / portName), log_(programFolder / "sim.log") {
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The dup2 copies lose the close-on-exec flag, while the original descriptors keep it. The child
  // thus never inherits the pipe's write end, and closing stdin_ here gives it end of file.
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  posix_spawn_file_actions_adddup2(&fa, out, 2);
  std::vector<std::string> all = {LOT5_SIM_PATH};
  if (passLink) all.insert(all.end(), {"--link", link_.string()});
  // The tests count exact frequencies: a calm tank unless they ask for motion.
  all.push_back("--still");
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of all, so all must not change between here and the
  // spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // posix_spawn returns an error number and does not set errno; -1 keeps the other methods from
  // signalling or waiting for a process that never started.
  if (posix_spawn(&pid_, LOT5_SIM_PATH, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out);
  stdin_ = in[1];
}

SimProcess::~SimProcess() {
  if (stdin_ >= 0) ::close(stdin_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool SimProcess::WaitForPort(int ms) const {
  return WaitFor(
      [this] {
        std::error_code ec;
        // symlink_status looks at the link itself and exists follows it, so a dangling link does
        // not count as ready. The error_code overloads keep a missing path from throwing during
        // the polling.
        return fs::is_symlink(fs::symlink_status(link_, ec)) && fs::exists(link_, ec);
      },
      ms);
}

void SimProcess::Command(const std::string& line) {
  const std::string l = line + "\n";
  [[maybe_unused]] ssize_t n = ::write(stdin_, l.data(), l.size());
}

void SimProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Makes a second Kill, and the destructor, skip the process already reaped here.
  pid_ = -1;
}

bool SimProcess::Running() {
  return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

// Rereads the whole log on each call, so text found in it may come from an earlier step of the
// test.
std::string SimProcess::Output() const {
  std::ifstream in(log_);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

LiveProgram::LiveProgram(const fs::path& folder)
    : Ports(folder),
      Port(Ports),
      Platform{Clock, Port, Dialogs, Ports, Process, (folder / "lot5").string()},
      Form(Platform),
      Window(Form) {
  // The handlers call into Form, so they are set only once all members are built.
  Clock.SetHandler([this](TimerId id) { Form.OnTimer(id); });
  Port.SetDataHandler(
      [this](const uint8_t* data, size_t count) { Form.ApdComPort1TriggerAvail(data, count); });
  Port.SetFailureHandler([this](const std::string& reason) { Form.PortFailure(reason); });
}

LiveProgram::~LiveProgram() {
  // Members are destroyed in reverse order, Form before Port; closing here happens while the Form
  // that the port's handlers use still exists.
  Port.Close();
}

void LiveProgram::Start() {
  Form.FormCreate();
  Window.show();
}

std::string LiveProgram::Shown(const std::string& control) const {
  QWidget* w = Window.WidgetFor(control);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  return "<no text widget for " + control + ">";
}

void LiveProgram::NextItem(const std::string& control) {
  QWidget* w = Window.WidgetFor(control);
  if (!w) return;
  w->setFocus();
  QTest::keyClick(w, Qt::Key_Down);
}

void LiveProgram::ChoosePage(const std::string& tabSheet) {
  QWidget* page = Window.WidgetFor(tabSheet);
  auto* tabs = Window.findChild<QTabWidget*>();
  if (!page || !tabs) return;
  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(page)).center());
}

void LiveProgram::TypeInto(const std::string& control, const std::string& text) {
  QWidget* w = Window.InputWidgetFor(control);
  if (!w) return;
  w->setFocus();
  for (const QChar c : QString::fromStdString(text)) {
    // The character travels as the event's text, so letters without a key code, such as Cyrillic,
    // can be typed too.
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void LiveProgram::Focus(const std::string& control) {
  if (QWidget* w = Window.InputWidgetFor(control)) w->setFocus();
}

std::string LiveProgram::GridCell(const std::string& grid, int row, int col) const {
  auto* t = qobject_cast<QTableWidget*>(Window.WidgetFor(grid));
  // Rows count from 1 here and from 0 in the table: row 1 reads item row 0. The column is passed
  // unchanged.
  QTableWidgetItem* item = t ? t->item(row - 1, col) : nullptr;
  return item ? item->text().toStdString() : "<no cell>";
}

void LiveProgram::ClickGridRow(const std::string& grid, int row) {
  auto* t = qobject_cast<QTableWidget*>(Window.WidgetFor(grid));
  QTableWidgetItem* item = t ? t->item(row - 1, 0) : nullptr;
  if (!item) return;
  // Scrolling comes first because visualItemRect gives viewport coordinates, and a row out of view
  // would put the click outside the visible area.
  t->scrollToItem(item);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
}

void LiveProgram::ClickWidget(const std::string& control) {
  QWidget* w = Window.WidgetFor(control);
  if (w) QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace lot5::e2e
