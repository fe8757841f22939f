// Where an installed program keeps its files, and how the program tells that it is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/work_folders.h"
#include "support/fakes.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it) for the test's duration.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(InstalledFolders, LayoutOfTheInstallRulesDecidesEvenForAWritableFolder) {
  TempFolder root;
  fs::create_directories(root.Path() / "usr/bin");
  fs::create_directories(root.Path() / "usr/share/lot5");
  fs::create_directories(root.Path() / "opt/bin");           // no share/lot5 beside it
  fs::create_directories(root.Path() / "other/share/lot5");  // beside a folder not named bin
  fs::create_directories(root.Path() / "other/build");
  fs::create_directories(root.Path() / "portable/bin");  // an unpacked folder holding bin/
  fs::create_directories(root.Path() / "portable/share/doc");
  const struct {
    const char* Folder;
    bool Installed;
  } cases[] = {{"usr/bin", true},
               {"usr/bin/", true},
               {"opt/bin", false},
               {"other/build", false},
               {"portable/bin", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(RunsInstalled(root.Path() / c.Folder), c.Installed) << c.Folder;
  }
}

TEST(InstalledFolders, AFolderTheUserCannotWriteCountsAsInstalled) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write every folder";
  TempFolder root;
  fs::create_directories(root.Path() / "tool");
  fs::permissions(root.Path() / "tool", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(RunsInstalled(root.Path() / "tool"));
}

TEST(InstalledFolders, SettingsInTheConfigurationFolderDocumentsInTheDesktopsFolder) {
  TempFolder home;
  fs::create_directories(home.Path() / "Документы");
  const std::string h = home.Path().string();
  ScopedEnv homeEnv("HOME", h);
  const struct {
    std::optional<std::string> XdgConfigHome;
    std::string Documents, Settings, Tables;
  } cases[] = {
      {std::nullopt, h + "/Документы", h + "/.config/lot5/", h + "/Документы/ЛОТ-5/"},
      {"/srv/cfg", h + "/Документы/", "/srv/cfg/lot5/", h + "/Документы/ЛОТ-5/"},
      // A relative XDG_CONFIG_HOME is not to be used.
      {"cfg", h + "/Документы", h + "/.config/lot5/", h + "/Документы/ЛОТ-5/"},
      // No documents folder reported, or one that does not exist: the home folder.
      {std::nullopt, "", h + "/.config/lot5/", h + "/ЛОТ-5/"},
      {std::nullopt, h + "/Documents", h + "/.config/lot5/", h + "/ЛОТ-5/"},
  };
  for (const auto& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.XdgConfigHome);
    const TUserFolders f = InstalledFolders(c.Documents);
    EXPECT_EQ(f.Settings, c.Settings) << c.Documents;
    EXPECT_EQ(f.Documents, c.Tables) << c.Documents;
  }
}

TEST(InstalledFolders, FilesGoToTheUsersFoldersAndNothingBesideTheProgram) {
  TempFolder root;
  const fs::path program = root.Path() / "usr/bin", config = root.Path() / "cfg/lot5",
                 docs = root.Path() / "docs/ЛОТ-5";
  fs::create_directories(program);
  fs::create_directories(config);
  // Port 2 and sensor 7 (Windows-1251 section and key names, as iconv gives them).
  WriteFileBytes(config / "Установки.ini",
                 "[\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE8 COM \xEF\xEE\xF0\xF2\xE0]\r\n"
                 "\xB9 COM \xEF\xEE\xF0\xF2\xE0 =2\r\n");
  Harness h(program);
  h.PortList.List = std::vector<PortEntry>{{"COM2", "/dev/ttyUSB0"}};
  h.SetUserFolders({config.string() + "/", docs.string() + "/"});
  TForm1& f = h.Start();
  EXPECT_EQ(h.Port.OpenedCom, 2);
  for (const char* folder : {"ТАБЛИЦЫ", "ПРОТОКОЛ", "КАЛИБРОВКА"}) {
    EXPECT_TRUE(fs::is_directory(docs / folder)) << folder;
  }
  EXPECT_TRUE(fs::is_empty(program));
  EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());

  // The settings are saved where they were read.
  f.SettingsTab.RxSpinEdit1.TypeText("3");
  h.PortList.List = std::vector<PortEntry>{{"COM3", "/dev/ttyUSB0"}};
  f.SettingsTab.VrMediaButton1.Click();
  EXPECT_NE(ReadFileBytes(config / "Установки.ini").find("=3\r\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(program));

  // The table file dialog opens among the documents.
  f.TankTab.BitBtn6.Click();
  EXPECT_EQ(h.Dialogs.FileDialogFolders, std::vector<std::string>{(docs / "ТАБЛИЦЫ/").string()});
}

TEST(InstalledFolders, AFolderThatCannotBeMadeIsNamedInABoxAndNothingGoesElsewhere) {
  TempFolder root;
  const fs::path program = root.Path() / "usr/bin";
  fs::create_directories(program);
  // A regular file where the folders should be: not even root can make them.
  WriteFileBytes(root.Path() / "blocked", "not a folder");
  const std::string config = (root.Path() / "blocked/lot5/").string(),
                    docs = (root.Path() / "blocked/ЛОТ-5/").string();
  Harness h(program);
  h.SetUserFolders({config, docs});
  h.Start();
  EXPECT_EQ(h.Dialogs.MessageBoxes, (std::vector<std::string>{
                                        "Не удается создать папку " + config,
                                        "Не удается создать папку " + docs + "ПРОТОКОЛ/",
                                        "Не удается создать папку " + docs + "ТАБЛИЦЫ/",
                                        "Не удается создать папку " + docs + "КАЛИБРОВКА/",
                                        "Файл Установки.INI не удается открыть",
                                    }));
  EXPECT_TRUE(fs::is_empty(program));
  EXPECT_EQ(h.Port.Sent.size(), 1u);  // the program goes on to the sensor
}

}  // namespace
}  // namespace lot5::test
