// Fuzz target: arbitrary bytes as a tank table file, loaded into the started program as
// "Продолжить тарировку" loads it (the table, the header edits and the grid). Besides crashes
// and memory errors it stops on a table of more rows than it holds, and on a failed load that
// changed the table. One started program takes every input: a load changes only the tank
// tab's controls and the table, which are put back after it (and the file's unread-tail flag,
// which the next load sets before anything reads it).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_program.h"

using namespace lot5;
using lot5::fuzz::Fail;
using lot5::test::Harness;

namespace {

void Load(Harness& h, const uint8_t* data, size_t size) {
  TForm1& f = h.Form();
  const std::string path = f.App.Folders.TablesFolder + "T_1.tar";
  lot5::fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  const int32_t before = f.TankTable.Table.PointCount;
  const TTankLoad result = f.TankFile.LoadTankFileIntoGrid(path);
  const int32_t rows = f.TankTable.Table.PointCount;
  if (rows < 0 || rows > kMaxTankPoints) Fail("a table of " + std::to_string(rows) + " rows");
  if (result != TTankLoad::Loaded && rows != before) Fail("a failed load changed the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The started program's table is empty.
  static lot5::fuzz::FuzzProgram program(lot5::fuzz::FuzzProgram::Stage::Started, Load,
                                         [](Harness& h) { h.Form().TankTable.Table = {}; });
  program.Run(data, size);
  return 0;
}
