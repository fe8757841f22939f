#include "text/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lot5 {
namespace {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end.
struct TempFolder {
  fs::path Path;
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "lot5_write_XXXXXX").string();
    Path = mkdtemp(name.data());
  }
  ~TempFolder() {
    fs::permissions(Path, fs::perms::owner_all);
    fs::remove_all(Path);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path)) names.push_back(e.path().filename());
    return names;
  }
};

// Child process bodies: exit 0 when the write reports failure, 1 when it reports success.
[[noreturn]] void WriteAsNobody(const fs::path& target, const std::string& bytes) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
  _exit(WriteFileReplacing(target, bytes) ? 1 : 0);
}

// A file size limit makes write() fail part way, as a full disk does.
[[noreturn]] void WriteWithSizeLimit(const fs::path& target, const std::string& bytes,
                                     rlim_t limitBytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{limitBytes, limitBytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
  _exit(WriteFileReplacing(target, bytes) ? 1 : 0);
}

TEST(WriteFileReplacing, ReplacesContentAndLeavesNoTemporary) {
  TempFolder folder;
  const fs::path target = folder.Path / "Установки.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "a much longer first content\r\n"));
  ASSERT_TRUE(WriteFileReplacing(target, std::string("x\0y\r\n", 5)));
  EXPECT_EQ(ReadWholeFile(target), std::string("x\0y\r\n", 5));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"Установки.ini"});
}

TEST(WriteFileReplacing, ReadOnlyFolderFailsAndKeepsTarget) {
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "old"));
  fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // In a child, so that a superuser can drop the right to ignore the folder's mode.
  EXPECT_EXIT(WriteAsNobody(target, "new"), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.ini"});
}

TEST(WriteFileReplacing, FullDiskFailsRemovesTemporaryAndKeepsTarget) {
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "old"));
  EXPECT_EXIT(WriteWithSizeLimit(target, std::string(4096, 'n'), 1000), testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.ini"});
}

TEST(ReadWholeFile, MissingFileAndFolderGiveNothing) {
  TempFolder folder;
  EXPECT_EQ(ReadWholeFile(folder.Path / "absent"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(folder.Path), std::nullopt);
}

[[noreturn]] void AppendWithSizeLimit(const fs::path& target, const std::string& bytes,
                                      rlim_t limitBytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{limitBytes, limitBytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
  _exit(AppendToFile(target, bytes) ? 1 : 0);
}

TEST(AppendToFile, CreatesAMissingFileThenAddsAtTheEnd) {
  TempFolder folder;
  const fs::path target = folder.Path / "T_.tar";
  ASSERT_TRUE(AppendToFile(target, " 0\r\n"));
  ASSERT_TRUE(AppendToFile(target, "00010 1024 30000\r\n"));
  EXPECT_EQ(ReadWholeFile(target), " 0\r\n00010 1024 30000\r\n");
}

TEST(AppendToFile, FullDiskFailsAndCutsTheTornRowOff) {
  TempFolder folder;
  const fs::path target = folder.Path / "T_.tar";
  const std::string old(900, 'o');
  ASSERT_TRUE(AppendToFile(target, old));
  EXPECT_EXIT(AppendWithSizeLimit(target, std::string(400, 'n'), 1000), testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(ReadWholeFile(target), old);
}

TEST(AppendToFile, MissingFolderFails) {
  TempFolder folder;
  EXPECT_FALSE(AppendToFile(folder.Path / "absent" / "T_.tar", "x\r\n"));
}

TEST(ReadWholeFile, OnlyRegularFilesUpToTheLimit) {
  TempFolder folder;
  const fs::path fifo = folder.Path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(fifo), std::nullopt);  // returns at once, no writer needed

  const fs::path zero = folder.Path / "zero";
  fs::create_symlink("/dev/zero", zero);
  EXPECT_EQ(ReadWholeFile(zero, 64 * 1024), std::nullopt);

  const fs::path file = folder.Path / "file";
  ASSERT_TRUE(WriteFileReplacing(file, std::string(100, 'a')));
  EXPECT_EQ(ReadWholeFile(file, 100), std::string(100, 'a'));
  EXPECT_EQ(ReadWholeFile(file, 99), std::nullopt);

  const fs::path link = folder.Path / "link";
  fs::create_symlink("file", link);
  EXPECT_EQ(ReadWholeFile(link), std::string(100, 'a'));
}

}  // namespace
}  // namespace lot5
