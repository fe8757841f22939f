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

// Where a save dialog meant for the work folder `folder` (with its final '/') opens: the folder
// itself while it is one, else the nearest folder above it that exists (a file may stand in its
// place, or it was removed), so the dialog never falls back to the current folder unseen.
struct TSaveFolder {
  std::string Folder;
  bool Moved = false;  // not the work folder: the fitter must be told
};
TSaveFolder SaveDialogFolder(const std::string& folder);
// What the fitter is told when the save dialog cannot open in the work folder.
std::string MsgWorkFolderUnavailable(const std::string& folder, const std::string& opened);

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
