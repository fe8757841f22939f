// The program itself run from a folder whose name is not UTF-8; the simulator finding the
// port folder of a program by the program's rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/event_wait.h"
#include "live_program.h"
#include "support/fakes.h"

extern char** environ;

namespace lot5::e2e {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, FolderNamedInWindows1251BytesHoldsTheProgramsFiles) {
  test::TempFolder root;
  // "Программа" in Windows-1251, as a folder copied from a Windows archive is named.
  const fs::path folder = root.Path() / "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";
  fs::create_directory(folder);
  const fs::path program = folder / "lot5";
  fs::copy_file(LOT5_PROGRAM_PATH, program);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);

  const std::vector<fs::path> made = {folder / fs::path("Установки.ini"),
                                      folder / fs::path("ТАБЛИЦЫ"), folder / fs::path("ПРОТОКОЛ"),
                                      folder / fs::path("КАЛИБРОВКА")};
  const bool allMade = gui::WaitFor(
      [&] {
        for (const auto& p : made) {
          if (!fs::exists(p)) return false;
        }
        return true;
      },
      20000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(allMade);
  for (const auto& p : made) EXPECT_TRUE(fs::exists(p)) << p;
}

// lot5-sim --program-folder links the port where that program looks for it: per user for a
// program installed there, beside it otherwise; --config-folder names that folder itself.
TEST(ProgramFolder, SimulatorLinksThePortWhereTheProgramLooksForIt) {
  test::TempFolder root;
  const fs::path installed = root.Path() / "usr/bin", build = root.Path() / "build",
                 config = root.Path() / "cfg", own = root.Path() / "own";
  // The log goes into the port folder, so each exists beforehand.
  for (const fs::path& f :
       {installed, root.Path() / "usr/share/lot5", build, config / "lot5", own}) {
    fs::create_directories(f);
  }
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const struct {
    std::vector<std::string> Args;
    fs::path PortFolder;
  } cases[] = {{{"--program-folder", installed.string()}, config / "lot5"},
               {{"--program-folder", build.string()}, build},
               {{"--config-folder", own.string()}, own}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[1]);
    SimProcess sim(c.PortFolder, c.Args, "COM1", false);
    EXPECT_TRUE(sim.WaitForPort(5000)) << sim.Output();
  }
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_FALSE(fs::exists(installed / "ports"));
}

}  // namespace
}  // namespace lot5::e2e
