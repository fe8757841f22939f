// Fuzz target: arbitrary bytes read by the INI reader, in memory. Besides crashes and memory
// errors it stops on a file that reads differently once the reader has written it out again:
// the written form must read back as itself, and the program's keys must keep their values.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.h"
#include "fuzz_program.h"
#include "text/ini_file.h"

using namespace lot5;
using lot5::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TIniFile read = TIniFile::Parse(bytes);
  const std::string written = read.Serialize();
  const TIniFile reread = TIniFile::Parse(written);
  if (reread.Serialize() != written) Fail("the INI file written out reads back differently");
  const std::pair<const char*, const char*> keys[] = {
      {kSectionPort, kKeyPort}, {kSectionSensor, kKeySensor}, {kSectionSensor, kKeyAccessCode}};
  for (const auto& [section, key] : keys) {
    if (read.ReadString(section, key) != reread.ReadString(section, key) ||
        read.ReadInteger(section, key, -7) != reread.ReadInteger(section, key, -7)) {
      Fail(std::string("key \"") + key + "\" reads differently once written out");
    }
  }
  return 0;
}
