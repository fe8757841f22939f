// The program itself run from a folder whose name is not UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/event_wait.h"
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

}  // namespace
}  // namespace lot5::e2e
