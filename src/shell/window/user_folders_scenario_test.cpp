// Where the program keeps the user's files, as a user meets it: the program
// installed read-only (bin/ beside share/qzcad8/), started with an empty
// home through the folders the program itself finds from the XDG
// variables; a setting changed in the settings dialog, a drawing saved in
// the folder the save dialog offers, the program closed and started again.
// The settings, the note and the drawings land in the XDG folders, the
// shipped symbols, frames, scripts and posts are the user's own copies,
// and nothing under the program folder changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/window/program_state.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "platform/user_folders.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using platform::Jp;

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry under a folder with its size and time: what "unchanged" means.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::error_code ec;
    const auto size = e.is_regular_file() ? e.file_size(ec) : 0;
    const auto time = fs::last_write_time(e.path(), ec).time_since_epoch().count();
    out[fs::relative(e.path(), root).string()] = std::to_string(size) + "@" + std::to_string(time);
  }
  return out;
}

class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built(QZ_PROGRAM_DIR);
    ASSERT_TRUE(fs::exists(built / "Lang" / "Japanese.txt")) << "the program folder is built (target program_folder)";
    // An installed program: bin/ with the executable, its data in share/qzcad8.
    fs::create_directories(root_ / "usr" / "bin");
    shipped_ = root_ / "usr" / "share" / "qzcad8";
    fs::create_directories(shipped_);
    for (const char* folder : {"Lang", "Fonts", "Post", "MAC", "Script", "Icons", "SYMBOL", "TITLE"}) {
      std::error_code ec;
      if (fs::exists(built / folder)) fs::copy(built / folder, shipped_ / folder, fs::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << folder << ": " << ec.message();
    }
    // Read only, as /usr is for a user (the super-user writes anyway: the
    // snapshot below is the check that holds for everyone).
    for (const auto& e : fs::recursive_directory_iterator(root_ / "usr"))
      fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    before_ = Snapshot(root_ / "usr");
    // An empty home: the XDG folders do not exist yet.
    home_ = root_ / "home";
    fs::create_directories(home_);
    SetEnv("HOME", home_.string());
    SetEnv("XDG_CONFIG_HOME", (home_ / ".config").string());
    SetEnv("XDG_DATA_HOME", (home_ / ".local" / "share").string());
    docs_ = home_ / "QZCAD8";
    config_ = home_ / ".config" / "QZCAD8";
    data_ = home_ / ".local" / "share" / "QZCAD8";
  }
  void TearDown() override {
    program_.reset();
    MainSeams() = MainFormSeams{};
    qz::ResetProgramState();
    for (const auto& e : fs::recursive_directory_iterator(root_ / "usr"))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    for (const auto& [name, value] : saved_env_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  void SetEnv(const std::string& name, const std::string& value) {
    if (!saved_env_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

  // The program as the entry point starts it: the folders found from the
  // executable's folder and the environment.
  void Start() {
    qz::ResetProgramState();
    platform::Application::Reset();
    folders_ = platform::LocateProgramFolders((root_ / "usr" / "bin").string() + "/");
    program_ = StartProgramWindow(folders_, {});
    program_->Main().ShowForm();
  }
  void Stop() {
    program_.reset();
    MainSeams() = MainFormSeams{};
  }
  TMainForm& form() { return program_->Main(); }
  platform::TestResponder& responder() { return platform::HeadlessResponder(); }
  void Choose(const char* name) {
    auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), name));
    ASSERT_NE(item, nullptr) << name;
    item->Click();
    platform::Application::ProcessMessages();
  }

  qz::testing::ScratchFolder root_{"userfolders"};
  fs::path shipped_, home_, docs_, config_, data_;
  std::map<std::string, std::string> before_;
  std::map<std::string, std::optional<std::string>> saved_env_;
  platform::ProgramFolders folders_;
  std::unique_ptr<ProgramWindow> program_;
};

TEST_F(UserFolders, FirstStartSettingsAndADrawingLandInTheXdgFolders) {
  Start();
  EXPECT_EQ(folders_.program, shipped_.string() + "/");
  // First start: the user's folders made, the shipped defaults copied.
  EXPECT_TRUE(fs::is_directory(docs_ / "DRAW" / "BACKUP"));
  EXPECT_EQ(FileText(docs_ / "SYMBOL" / "S.QS7"), FileText(shipped_ / "SYMBOL" / "S.QS7"));
  EXPECT_EQ(FileText(docs_ / "Post" / "ISO-3AXIS.MP8"), FileText(shipped_ / "Post" / "ISO-3AXIS.MP8"));
  EXPECT_TRUE(fs::exists(docs_ / "Script" / fs::path(std::string("長穴.pas"))));
  EXPECT_TRUE(fs::is_directory(config_));
  // The settings point there, and the lists the window shows come from there.
  EXPECT_EQ(ConfigDlg->Ro7Folder, docs_.string() + "/DRAW");
  EXPECT_EQ(ConfigDlg->NcFolder, docs_.string() + "/NC");
  ASSERT_FALSE(ConfigDlg->ScriptList.empty());
  EXPECT_EQ(ConfigDlg->ScriptList[0], docs_.string() + "/" + Jp("Script\\長穴.pas"));
  ASSERT_NE(form().WakuNameCombo, nullptr);
  EXPECT_GT(form().WakuNameCombo->Items().Count(), 0) << "the title frames are found in the user's copy";
  EXPECT_NE(form().QuickSymbolButtons[0], nullptr) << "the first quick symbol is found in the user's copy";

  // A setting changed in the settings dialog (Tools > 環境設定, OK).
  responder().QueueModal([](platform::Form& f) {
    auto& d = static_cast<ConfigDlgWindow&>(f);
    d.Find<platform::Edit>("GridEdit")->SetText("25");
    d.OkButton->Click();
    return platform::mrNone;
  });
  Choose("EnvItem");
  EXPECT_EQ(form().IniPath, (config_ / "QZCAD8.ini").string());
  EXPECT_EQ(platform::TIniFile((config_ / "QZCAD8.ini").string()).ReadString("CONFIG", "Grid", ""), "25");

  // A new drawing saved under a new name in the folder the dialog opens in.
  Choose("AcFileNewItem");
  responder().QueueDialogCancel();
  Choose("AcFileSaveAsItem");
  ASSERT_FALSE(responder().file_dialogs.empty());
  const std::string offered = responder().file_dialogs.back().initial_dir;
  EXPECT_EQ(platform::ResolvePath(offered), (docs_ / "DRAW").string());
  responder().QueueDialogText(offered + "\\plate.ra8");
  Choose("AcFileSaveAsItem");
  EXPECT_EQ(FileText(docs_ / "DRAW" / "plate.ra8").substr(0, 9), "QZDRAW V8");

  // Closed: the window's settings, the recent file and the note go to the
  // XDG folders too.
  Stop();
  const std::string ini = FileText(config_ / "QZCAD8.ini");
  EXPECT_NE(ini.find("plate.ra8"), std::string::npos) << "the recent files are in the XDG settings";
  EXPECT_TRUE(fs::exists(data_ / "Fusen.txt"));
  // Nothing under the program folder changed, and nothing was written
  // beside the home and the program.
  EXPECT_EQ(Snapshot(root_ / "usr"), before_);
  std::set<std::string> top;
  for (const auto& e : fs::directory_iterator(root_.path())) top.insert(e.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"home", "usr"}));

  // Started again: the setting and the recent file are read back.
  Start();
  EXPECT_EQ(ConfigDlg->GridPitch, 25.0);
  ASSERT_GT(form().MRUFiles.Count(), 0);
  EXPECT_EQ(platform::ResolvePath(form().MRUFiles.Items()[0]), (docs_ / "DRAW" / "plate.ra8").string());
}

// Settings written by the program before (the program folder's DRAW beside
// the executable) or by a Windows install name the user's folders now.
TEST_F(UserFolders, StoredProgramFolderPathsResolveToTheUsersFolder) {
  fs::create_directories(config_);
  {
    platform::TIniFile ini((config_ / "QZCAD8.ini").string());
    ini.WriteString("FOLDER", "Ro7Folder", "C:\\Program Files\\QZCAD8\\DRAW");
    ini.WriteString("FOLDER", "SymbolFolder", shipped_.string() + "/SYMBOL");
    ini.WriteString("FOLDER", "TitleFolder", "/elsewhere/frames");
    ini.WriteString("FOLDER", "ShellHomeFolder", "C:\\");
    ini.WriteString("CAM", "NcFolder", "D:\\NC");
    ini.WriteInteger("SCRIPT", "ScriptCount", 1);
    ini.WriteString("SCRIPT", "Script0", shipped_.string() + "/Script/" + Jp("扇形.pas"));
  }
  Start();
  EXPECT_EQ(ConfigDlg->Ro7Folder, docs_.string() + "/DRAW");
  EXPECT_EQ(ConfigDlg->SymbolFolder, docs_.string() + "/SYMBOL");
  EXPECT_EQ(ConfigDlg->TitleFolder, "/elsewhere/frames") << "a folder of the user's own choice stays";
  EXPECT_EQ(ConfigDlg->NcFolder, docs_.string() + "/NC");
  EXPECT_EQ(ConfigDlg->ShellHomeFolder, home_.string() + "/") << "a drive's root is the home here";
  ASSERT_EQ(ConfigDlg->ScriptList.size(), 1u);
  EXPECT_EQ(ConfigDlg->ScriptList[0], docs_.string() + "/Script/" + Jp("扇形.pas"));
  EXPECT_TRUE(fs::exists(docs_ / "Script" / fs::path(std::string("扇形.pas"))));
  Stop();
  EXPECT_EQ(Snapshot(root_ / "usr"), before_);
}

}  // namespace
}  // namespace qz
