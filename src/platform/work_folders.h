// The folders the program keeps its files in, decided at start-up.
#pragma once

#include <string>

namespace lot5 {

struct TWorkFolders {
  // Each with a final '/'.
  std::string ProgramFolder, TablesFolder, ProtocolFolder, CalibrationFolder;
  std::string SettingsPath;
};

}  // namespace lot5
