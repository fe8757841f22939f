// Fuzz target: arbitrary bytes as the settings file, read by the program's start-up (the INI
// reader alone has its own, faster target). Besides crashes and memory errors it stops on:
// - a start-up that rewrites the file it read;
// - a start-up that neither sends the first request nor reports the missing port, or whose
//   request does not carry the low byte of the sensor number the window shows.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/app.h"
#include "fuzz_program.h"
#include "link/frames.h"

using namespace lot5;
using lot5::fuzz::Fail;
using lot5::test::Harness;

namespace {

// What tells a file rewritten or replaced from one left alone, in one system call.
struct FileStamp {
  ino_t Inode = 0;
  off_t Size = -1;
  timespec Modified{};
  bool operator==(const FileStamp& o) const {
    return Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec &&
           Modified.tv_nsec == o.Modified.tv_nsec;
  }
};

FileStamp Stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_size, st.st_mtim};
}

// The number after the prefix of a caption such as " № ДУ по RS485 = 17".
bool NumberAfter(const std::string& caption, const std::string& prefix, long long& n) {
  if (caption.compare(0, prefix.size(), prefix) != 0) return false;
  try {
    size_t used = 0;
    n = std::stoll(caption.substr(prefix.size()), &used);
    return used == caption.size() - prefix.size();
  } catch (...) {
    return false;
  }
}

void Start(Harness& h, const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string path = h.SettingsFile().string();
  lot5::fuzz::WriteInputFile(path, bytes);
  const FileStamp written = Stamp(path);
  TForm1& f = h.Form();
  f.FormCreate();
  if (!(Stamp(path) == written)) Fail("start-up rewrote the settings file");

  // The port list of the harness holds COM1 alone.
  const bool portPresent = f.StatusLine.StaticText3.Caption() == " COM1";
  const auto& sent = h.Port.Sent;
  if (portPresent) {
    long long number = 0;
    if (!NumberAfter(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = ", number)) {
      Fail("the sensor number shows as \"" + f.StatusLine.StaticText16.Caption() + "\"");
    }
    if (sent.size() != 1 || sent[0].Bytes.size() != 4 || sent[0].Bytes[2] != 5 ||
        sent[0].Bytes[1] != static_cast<uint8_t>(number)) {
      Fail("start-up on a present port sent no read-parameters request to the number shown");
    }
  } else if (!sent.empty() || f.StatusLine.StaticText2.Caption() != kMsgPortMissing) {
    Fail("start-up on a missing port sent a request or did not say the port is missing");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lot5::fuzz::FuzzProgram program(lot5::fuzz::FuzzProgram::Stage::Built, Start);
  program.Run(data, size);
  return 0;
}
