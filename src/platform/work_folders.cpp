#include "platform/work_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace lot5 {

namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // Without HOME (a service, sudo -i quirks) the password database still knows it.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

TSaveFolder SaveDialogFolder(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::path(folder).lexically_normal();
  if (!p.has_filename()) p = p.parent_path();
  if (fs::is_directory(p, ec)) return {folder, false};
  while (p.has_relative_path()) {
    p = p.parent_path();
    if (fs::is_directory(p, ec)) return {WithSlash(p.string()), true};
  }
  return {WithSlash(p.string()), true};
}

std::string MsgWorkFolderUnavailable(const std::string& folder, const std::string& opened) {
  return "Папка " + folder + " недоступна (на ее месте файл или она удалена). Окно сохранения " +
         "открыто в папке " + opened;
}

bool RunsInstalled(const fs::path& programFolder) {
  std::error_code ec;
  fs::path folder = programFolder;
  if (!folder.has_filename()) folder = folder.parent_path();  // "…/bin/"
  if (folder.filename() == "bin" &&
      fs::is_directory(folder.parent_path() / "share" / kAppFolderName, ec)) {
    return true;
  }
  return ::access(folder.c_str(), W_OK) != 0;
}

std::string UserSettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative value is invalid by the base directory rules and is ignored.
  const std::string root = config && config[0] == '/' ? config : HomeFolder() + "/.config";
  return WithSlash(WithSlash(root) + kAppFolderName);
}

TUserFolders InstalledFolders(const std::string& documents) {
  std::error_code ec;
  const std::string base =
      !documents.empty() && fs::is_directory(fs::path(documents), ec) ? documents : HomeFolder();
  return {UserSettingsFolder(), WithSlash(WithSlash(base) + kDocumentsFolderName)};
}

}  // namespace lot5
