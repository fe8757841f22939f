/*
 * Exercises replacing, appending to and reading whole files on a real file system, checking both
 * the returned result and what is left in the folder. Conditions that would spoil the test process
 * itself, such as dropped user rights, a file size limit or a kill, are set up in a child process.
 * The child works on the same folder and hands its result back as an exit code or as bytes in a
 * pipe. The last two tests kill such a child at random moments and compare the file with the
 * number of writes it had reported.
 */
#include "text/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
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
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
    Path = mkdtemp(name.data());
  }
  ~TempFolder() {
    // Some tests take away the folder's write permission, without which an ordinary user could not
    // delete its entries.
    fs::permissions(Path, fs::perms::owner_all);
    fs::remove_all(Path);
  }
  // Directory order is unspecified, so callers compare only lists of at most one name, or the
  // count.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path)) names.push_back(e.path().filename());
    return names;
  }
};

// Child process bodies: exit 0 when the write reports failure, 1 when it reports success.
[[noreturn]] void WriteAsNobody(const fs::path& target, const std::string& bytes) {
  // The group goes first, since after setuid the process no longer has the right to change it.
  // Exit code 2 keeps a failed setup apart from both results of the write. An ordinary user is
  // already bound by file modes and skips the change.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
  _exit(WriteFileReplacing(target, bytes) ? 1 : 0);
}

// A file size limit makes write() fail part way, as a full disk does.
[[noreturn]] void WriteWithSizeLimit(const fs::path& target, const std::string& bytes,
                                     rlim_t limitBytes) {
  // By default SIGXFSZ ends the process; once it is ignored, the write past the limit returns an
  // error instead.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{limitBytes, limitBytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
  _exit(WriteFileReplacing(target, bytes) ? 1 : 0);
}

TEST(WriteFileReplacing, ReplacesContentAndLeavesNoTemporary) {
  TempFolder folder;
  const fs::path target = folder.Path / "Установки.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "a much longer first content\r\n"));
  // The explicit length 5 keeps the zero byte, where a plain literal would end after "x". Being
  // shorter than the first content, it would also show any old bytes left behind.
  ASSERT_TRUE(WriteFileReplacing(target, std::string("x\0y\r\n", 5)));
  EXPECT_EQ(ReadWholeFile(target), std::string("x\0y\r\n", 5));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"Установки.ini"});
}

TEST(WriteFileReplacing, ReadOnlyFolderWithoutTheFileFailsAndMakesNothing) {
  TempFolder folder;
  // Others need read and search rights too: mkdtemp makes the folder for its owner only, and the
  // child may run as a different user.
  fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // In a child, so that a superuser can drop the right to ignore the folder's mode.
  EXPECT_EXIT(WriteAsNobody(folder.Path / "s.ini", "new"), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(folder.Names().empty());
}

TEST(WriteFileReplacing, FullDiskFailsRemovesTemporaryAndKeepsTarget) {
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "old"));
  // Of the 4096 bytes only 1000 fit under the limit, so the failure comes after part of the data
  // is written.
  EXPECT_EXIT(WriteWithSizeLimit(target, std::string(4096, 'n'), 1000), testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.ini"});
}

TEST(ReadWholeFile, MissingFileAndFolderGiveNothing) {
  TempFolder folder;
  EXPECT_EQ(ReadWholeFile(folder.Path / "absent"), std::nullopt);
  // A folder gives nullopt, not an empty string, so callers can tell it from an empty file.
  EXPECT_EQ(ReadWholeFile(folder.Path), std::nullopt);
}

[[noreturn]] void AppendWithSizeLimit(const fs::path& target, const std::string& bytes,
                                      rlim_t limitBytes) {
  // Same setup and exit codes as in WriteWithSizeLimit.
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
  // The 900 old bytes leave room for 100 of the 400 new ones. Those 100 reach the file before the
  // error and must be cut off again.
  EXPECT_EXIT(AppendWithSizeLimit(target, std::string(400, 'n'), 1000), testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(ReadWholeFile(target), old);
}

TEST(AppendToFile, MissingFolderFails) {
  TempFolder folder;
  // A missing file is created, but a missing parent folder is not.
  EXPECT_FALSE(AppendToFile(folder.Path / "absent" / "T_.tar", "x\r\n"));
}

TEST(ReadWholeFile, OnlyRegularFilesUpToTheLimit) {
  TempFolder folder;
  const fs::path fifo = folder.Path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(fifo), std::nullopt);  // returns at once, no writer needed

  const fs::path zero = folder.Path / "zero";
  fs::create_symlink("/dev/zero", zero);
  // /dev/zero never ends, so reading until end of file would not return; the link must be judged
  // by what it points to.
  EXPECT_EQ(ReadWholeFile(zero, 64 * 1024), std::nullopt);

  const fs::path file = folder.Path / "file";
  ASSERT_TRUE(WriteFileReplacing(file, std::string(100, 'a')));
  // The limit is inclusive: 100 bytes pass a limit of 100. With 99 the result is nothing at all,
  // not the first 99 bytes.
  EXPECT_EQ(ReadWholeFile(file, 100), std::string(100, 'a'));
  EXPECT_EQ(ReadWholeFile(file, 99), std::nullopt);

  const fs::path link = folder.Path / "link";
  fs::create_symlink("file", link);
  EXPECT_EQ(ReadWholeFile(link), std::string(100, 'a'));
}

constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

TEST(WriteFileReplacing, ReadOnlyFileIsRefusedWhoeverRunsTheProgram) {
  // The mode alone decides: this holds for root as well, who could write the file anyway.
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "old"));
  fs::permissions(target, kReadOnly);
  EXPECT_FALSE(WriteFileReplacing(target, "new"));
  EXPECT_FALSE(AppendToFile(target, "new"));
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(fs::status(target).permissions(), kReadOnly);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.ini"});
}

TEST(WriteFileReplacing, FileKeepsItsPermissions) {
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "old"));
  // Replacing through a new file would give it a fresh mode, so the old mode has to be carried
  // over.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFileReplacing(target, "new"));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteFileReplacing, LinkIsKeptAndItsTargetReplacedInItsOwnFolder) {
  TempFolder folder;
  fs::create_directories(folder.Path / "program");
  fs::create_directories(folder.Path / "elsewhere" / "deep");
  const fs::path real = folder.Path / "elsewhere" / "deep" / "real.ini";
  ASSERT_TRUE(WriteFileReplacing(real, "old"));
  // A chain of two relative links: program/s.ini -> ../elsewhere/hop -> deep/real.ini.
  fs::create_symlink("deep/real.ini", folder.Path / "elsewhere" / "hop");
  const fs::path link = folder.Path / "program" / "s.ini";
  fs::create_symlink("../elsewhere/hop", link);

  ASSERT_TRUE(WriteFileReplacing(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../elsewhere/hop");
  EXPECT_EQ(ReadWholeFile(real), "new");
  // The link is the folder's sole entry, so no temporary stayed beside it; the next check shows
  // the same for the real file's folder.
  EXPECT_EQ(fs::directory_iterator(folder.Path / "program")->path().filename(), "s.ini");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path / "elsewhere" / "deep"),
                          fs::directory_iterator()),
            1);

  // A link to a file not yet there makes the file at the link's end.
  const fs::path dangling = folder.Path / "program" / "t.tar";
  fs::create_symlink("../elsewhere/t.tar", dangling);
  ASSERT_TRUE(WriteFileReplacing(dangling, "made"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadWholeFile(folder.Path / "elsewhere" / "t.tar"), "made");

  const fs::path loop = folder.Path / "program" / "loop";
  // A link to itself has no end, so following it must give up with a failure.
  fs::create_symlink("loop", loop);
  EXPECT_FALSE(WriteFileReplacing(loop, "x"));
}

TEST(WriteFileReplacing, NoRegularFileIsReplaced) {
  TempFolder folder;
  const fs::path fifo = folder.Path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(WriteFileReplacing(fifo, "x"));
  EXPECT_FALSE(AppendToFile(fifo, "x"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  const fs::path device = folder.Path / "null";
  // Renaming a new file over the link's end would, for root, turn the system's null device into an
  // ordinary file.
  fs::create_symlink("/dev/null", device);
  EXPECT_FALSE(WriteFileReplacing(device, "x"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  fs::create_directory(folder.Path / "dir");
  EXPECT_FALSE(WriteFileReplacing(folder.Path / "dir", "x"));
  // The three are the fifo, the link and the directory; a leftover temporary would be a fourth.
  EXPECT_EQ(folder.Names().size(), 3u);
}

TEST(WriteFileReplacing, WriteProtectedFolderRewritesAWritableFileInPlace) {
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  ASSERT_TRUE(WriteFileReplacing(target, "a longer old content"));
  // All rights but execution leave read and write for everybody, so the child may write the file
  // even when root owns it.
  fs::permissions(target, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                             fs::perms::others_exec));
  fs::permissions(folder.Path, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Here exit code 1 is wanted: the write reports success. The folder admits no new entry, so a
  // temporary and a rename cannot be the way.
  EXPECT_EXIT(WriteAsNobody(target, "new"), testing::ExitedWithCode(1), "");
  // The 3 new bytes replace 20 old ones, so this also shows that the old tail was cut off.
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.ini"});
}

// A child that writes over and over until killed and tells the parent, one byte per write,
// each time a write has returned success.
struct KilledWriter {
  // Stays -1 when the pipe or the fork fails. Tests must check it before KillAndCount, because
  // kill with -1 signals every process the user may signal.
  pid_t Pid = -1;
  int Done = -1;  // read end: one byte per reported success
};

template <typename Body>
KilledWriter StartWriter(Body body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  // The child never returns from this block: it loops until killed, or leaves through _exit, which
  // skips the exit handlers and stream flushing inherited from the test program.
  if (pid == 0) {
    close(fds[0]);
    for (int i = 0;; ++i) {
      if (!body(i)) _exit(3);
      const char one = 1;
      // The byte follows the finished write, so a kill between the two leaves one success
      // unreported. The count can be one too low, never too high.
      if (write(fds[1], &one, 1) != 1) _exit(4);
    }
  }
  // While the parent held this end open, the read loop in KillAndCount would never see the end of
  // the pipe.
  close(fds[1]);
  return {pid, fds[0]};
}

// Kills the writer, then counts the successes it reported.
int KillAndCount(const KilledWriter& w) {
  kill(w.Pid, SIGKILL);
  int status = 0;
  // Once the child is reaped nothing more can arrive, and the bytes it sent still wait in the
  // pipe.
  waitpid(w.Pid, &status, 0);
  int count = 0;
  char buffer[256];
  for (ssize_t n; (n = read(w.Done, buffer, sizeof buffer)) > 0;) count += static_cast<int>(n);
  close(w.Done);
  // Exit code 3 or 4 from StartWriter lands here: a write or a report failed before the kill.
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  return count;
}

// Random points: a delay up to about the time of a few writes, spread over the run.
class RandomKiller {
 public:
  explicit RandomKiller(unsigned seed) : rng_(seed) {}
  // Microseconds, up to 3 ms; a delay near 0 can kill the child before its first write.
  void Wait() { usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng_)); }
  bool TimeLeft(int round) const {
    // Ends after 400 rounds or 3 seconds, whichever comes first, counted from the construction of
    // the object.
    return round < 400 && std::chrono::steady_clock::now() - start_ < std::chrono::seconds(3);
  }

 private:
  std::mt19937 rng_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST(KilledAtAnyMoment, ReplacedFileIsAlwaysTheOldOrTheNewContent) {
  TempFolder folder;
  const fs::path target = folder.Path / "s.ini";
  // Contents of different lengths, so that a cut or a mix shows.
  const auto content = [](int i) {
    // Even i gives 702 bytes and odd i 3002, line end included, and the letter changes with each
    // i. Thus content(0) is 700 times 'a' and content(1) 3000 times 'b'.
    return std::string(i % 2 ? 3000 : 700, static_cast<char>('a' + i % 26)) + "\r\n";
  };
  RandomKiller killer(20240611);
  int rounds = 0;
  for (; killer.TimeLeft(rounds); ++rounds) {
    // Starting from content(0) makes the count an index: the child's write i stores content(i +
    // 1), so after n writes the file holds content(n).
    ASSERT_TRUE(WriteFileReplacing(target, content(0)));
    const KilledWriter w =
        StartWriter([&](int i) { return WriteFileReplacing(target, content(i + 1)); });
    ASSERT_GT(w.Pid, 0);
    killer.Wait();
    const int done = KillAndCount(w);
    // Write k (1-based) reported success; write k + 1 may have been renamed unreported.
    const auto now = ReadWholeFile(target);
    ASSERT_TRUE(now == content(done) || now == content(done + 1))
        << "round " << rounds << ", " << done << " writes reported, file of "
        << (now ? now->size() : 0) << " bytes";
  }
  // Guards against a pass that rests on too few kills.
  EXPECT_GT(rounds, 20);
  // Killed saves leave their temporaries; the start-up clean-up is what removes them.
  RemoveStaleTemporaries(folder.Path);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.ini"});
}

TEST(KilledAtAnyMoment, AppendedFileKeepsItsRowsWithAtMostTheNewRowTorn) {
  TempFolder folder;
  const fs::path target = folder.Path / "T_.tar";
  const std::string header = " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n  5\r\n";
  const auto row = [](int i) {
    char line[64];
    // The numbers depend on i, so a lost, repeated or swapped row shows. Row 2 is "00010 1002
    // 29998".
    std::snprintf(line, sizeof line, "%05d %04d %05d\r\n", i * 5, 1000 + i, 30000 - i);
    return std::string(line);
  };
  RandomKiller killer(19);
  int rounds = 0;
  for (; killer.TimeLeft(rounds); ++rounds) {
    ASSERT_TRUE(WriteFileReplacing(target, header));
    const KilledWriter w = StartWriter([&](int i) { return AppendToFile(target, row(i)); });
    ASSERT_GT(w.Pid, 0);
    killer.Wait();
    const int done = KillAndCount(w);
    std::string expected = header;
    for (int i = 0; i < done; ++i) expected += row(i);
    const auto now = ReadWholeFile(target);
    ASSERT_TRUE(now.has_value());
    // Every reported row is there in order; after them at most part of the next one.
    ASSERT_EQ(now->substr(0, expected.size()), expected) << "round " << rounds;
    // The check above must come first: it proves the file is at least this long, and substr throws
    // when the start lies past the end.
    const std::string rest = now->substr(expected.size());
    // The rest may be empty, part of the next row or that whole row. After 2 reported rows, "00010
    // 10" passes as the start of row 2; anything longer than one row fails, since substr stops at
    // the row's end.
    ASSERT_EQ(row(done).substr(0, rest.size()), rest) << "round " << rounds;
  }
  EXPECT_GT(rounds, 20);
}

}  // namespace
}  // namespace lot5
