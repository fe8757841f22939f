// The folders the program keeps its files in, decided at start-up.
#pragma once

#include <filesystem>
#include <string>

namespace lot5 {

struct TWorkFolders {
  // Each with a final '/'.
  std::string ProgramFolder, TablesFolder, ProtocolFolder, CalibrationFolder;
  std::string SettingsPath;
};

// Where an installed program keeps its files, each with a final '/'. A build or the portable
// archive has none: its files stay beside the program file, as the Windows tool keeps them.
struct TUserFolders {
  std::string Settings;   // Установки.ini and ports/
  std::string Documents;  // ТАБЛИЦЫ/, КАЛИБРОВКА/, ПРОТОКОЛ/
};

// The name of the program's folders under <prefix>/share and the configuration folder.
inline constexpr const char* kAppFolderName = "lot5";
// The name of its folder among the user's documents.
inline constexpr const char* kDocumentsFolderName = "ЛОТ-5";

// True when the program in this folder is installed: the folder is <prefix>/bin with the
// <prefix>/share/lot5/ of the install rules beside it, or else the folder is not writable by
// this user. The layout decides first: for root every folder is writable.
bool RunsInstalled(const std::filesystem::path& programFolder);

// $XDG_CONFIG_HOME/lot5/ when that is an absolute path, else <home>/.config/lot5/.
std::string UserSettingsFolder();

// The folders of an installed program; `documents` is the documents folder the desktop
// reports, the home folder when it reports none or one that does not exist.
TUserFolders InstalledFolders(const std::string& documents);

}  // namespace lot5
