#include "platform/file_associations.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/shell_open.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(FileAssociations, ExecArgumentQuoting) {
  struct Case {
    const char* name;
    std::string argument;
    std::string quoted;  // as it stands in the file
  };
  const Case cases[] = {
      {"plain path is still quoted", "/opt/qz/QZCAD8", R"("/opt/qz/QZCAD8")"},
      {"blanks need nothing more", "/opt/my apps/QZCAD8", R"("/opt/my apps/QZCAD8")"},
      {"double quote", R"(/opt/say "hi"/q)", R"("/opt/say \\"hi\\"/q")"},
      {"dollar", "/opt/$HOME/q", R"("/opt/\\$HOME/q")"},
      {"backtick", "/opt/`id`/q", R"("/opt/\\`id\\`/q")"},
      {"percent is doubled, not a field code", "/opt/100%f/q", R"("/opt/100%%f/q")"},
      {"backslash takes four", R"(/opt/a\b/q)", R"("/opt/a\\\\b/q")"},
      {"utf-8 name", "/opt/\xE5\x9B\xB3\xE9\x9D\xA2/q", "\"/opt/\xE5\x9B\xB3\xE9\x9D\xA2/q\""},
      {"line break cannot stand in an Exec line", "/opt/a\nb", ""},
      {"tab neither", "/opt/a\tb", ""},
      {"invalid utf-8", "/opt/\xFF/q", ""},
      {"truncated utf-8", "/opt/\xE5\x9B", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted) << c.name;
}

TEST(FileAssociations, DesktopEntryAndMimePackageTexts) {
  const FileAssociation ra8 = DrawingFileAssociation();
  EXPECT_EQ(ra8.extension, ".ra8");
  EXPECT_EQ(ra8.class_name, "QZCAD8");
  EXPECT_EQ(ra8.description, Jp("ＱＺＣＡＤ Ver8図面"));
  EXPECT_EQ(DesktopEntryText(ra8, "/home/u/QZ CAD/QZCAD8"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=ＱＺＣＡＤ Ver8図面\n"
            "Exec=\"/home/u/QZ CAD/QZCAD8\" %f\n"
            "MimeType=application/x-qzcad8;\n"
            "NoDisplay=true\n"
            "Terminal=false\n");
  EXPECT_EQ(DesktopEntryText(ra8, "/bad\npath"), "");

  const FileAssociation dxf = DxfFileAssociation();
  EXPECT_EQ(dxf.class_name, "QZCAD8DXF");
  EXPECT_EQ(MimePackageText(dxf),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"image/vnd.dxf\">\n"
            "    <comment>DXFファイル</comment>\n"
            "    <glob pattern=\"*.dxf\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
}

class RegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<qz::testing::ScratchFolder>("fa");
    root_ = scratch_->path().string();
    targets_.data_home = root_ + "/data";
    targets_.config_home = root_ + "/config";
    targets_.run_update_tools = false;
  }
  void TearDown() override { scratch_.reset(); }

  std::string root_;
  std::unique_ptr<qz::testing::ScratchFolder> scratch_;
  AssociationTargets targets_;
  const std::string exe_ = "/opt/QZ CAD/QZCAD8";
};

TEST_F(RegisterTest, WritesEntryPackageAndDefaultKeepingOtherLines) {
  std::filesystem::create_directories(targets_.config_home);
  std::ofstream(targets_.config_home + "/mimeapps.list") << "[Added Associations]\n"
                                                            "text/plain=gedit.desktop;\n"
                                                            "\n"
                                                            "[Default Applications]\n"
                                                            "image/vnd.dxf=librecad.desktop;\n"
                                                            "text/plain=gedit.desktop;\n";
  const AssociationResult dxf = RegisterFileAssociation(DxfFileAssociation(), exe_, targets_);
  ASSERT_TRUE(dxf.ok) << dxf.error;
  const AssociationResult ra8 = RegisterFileAssociation(DrawingFileAssociation(), exe_, targets_);
  ASSERT_TRUE(ra8.ok) << ra8.error;

  EXPECT_EQ(ReadFile(targets_.config_home + "/mimeapps.list"),
            "[Added Associations]\n"
            "text/plain=gedit.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "image/vnd.dxf=QZCAD8DXF.desktop;\n"
            "text/plain=gedit.desktop;\n"
            "application/x-qzcad8=QZCAD8.desktop;\n");
  const std::string entry = targets_.data_home + "/applications/QZCAD8.desktop";
  EXPECT_EQ(ReadFile(entry), DesktopEntryText(DrawingFileAssociation(), exe_));
  EXPECT_EQ(ReadFile(targets_.data_home + "/mime/packages/QZCAD8DXF.xml"), MimePackageText(DxfFileAssociation()));
  EXPECT_EQ(ra8.written.size(), 3u);
  // Atomic replacement leaves no temporary files behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(targets_.data_home + "/applications"),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(RegisterTest, RegisteringTwiceGivesTheSameFiles) {
  ASSERT_TRUE(RegisterFileAssociation(DrawingFileAssociation(), exe_, targets_).ok);
  const std::string list = ReadFile(targets_.config_home + "/mimeapps.list");
  EXPECT_EQ(list, "[Default Applications]\napplication/x-qzcad8=QZCAD8.desktop;\n");
  ASSERT_TRUE(RegisterFileAssociation(DrawingFileAssociation(), exe_, targets_).ok);
  EXPECT_EQ(ReadFile(targets_.config_home + "/mimeapps.list"), list);
}

TEST_F(RegisterTest, BadInputWritesNothing) {
  FileAssociation escaping = DrawingFileAssociation();
  escaping.class_name = "../../evil";
  FileAssociation no_dot = DrawingFileAssociation();
  no_dot.extension = "ra8";
  FileAssociation bad_mime = DrawingFileAssociation();
  bad_mime.mime_type = "qzcad8";
  struct Case {
    const char* name;
    FileAssociation assoc;
    std::string exe;
  };
  const Case cases[] = {
      {"relative program path", DrawingFileAssociation(), "QZCAD8"},
      {"program path with a line break", DrawingFileAssociation(), "/opt/x\n/QZCAD8"},
      {"class name leaving the folder", escaping, exe_},
      {"extension without dot", no_dot, exe_},
      {"MIME type without slash", bad_mime, exe_},
  };
  for (const Case& c : cases) {
    const AssociationResult r = RegisterFileAssociation(c.assoc, c.exe, targets_);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
    EXPECT_TRUE(r.written.empty()) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(root_ + "/data"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/evil.desktop"));
}

TEST_F(RegisterTest, LinkedMimeappsListIsUpdatedThroughTheLink) {
  // Dotfile managers keep mimeapps.list as a link into their repository.
  std::filesystem::create_directories(targets_.config_home);
  const std::string real = root_ + "/dotfiles-mimeapps.list";
  std::ofstream(real) << "[Default Applications]\n";
  std::filesystem::create_symlink(real, targets_.config_home + "/mimeapps.list");
  ASSERT_TRUE(RegisterFileAssociation(DrawingFileAssociation(), exe_, targets_).ok);
  EXPECT_TRUE(std::filesystem::is_symlink(targets_.config_home + "/mimeapps.list"));
  EXPECT_EQ(ReadFile(real), "[Default Applications]\napplication/x-qzcad8=QZCAD8.desktop;\n");
}

TEST_F(RegisterTest, MimeDatabaseLearnsTheExtension) {
  if (FindProgram("update-mime-database").empty()) GTEST_SKIP() << "update-mime-database is not installed";
  targets_.run_update_tools = true;
  // The tool warns when the folder is outside the search path; keep it quiet.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", targets_.data_home.c_str(), 1);
  const AssociationResult r = RegisterFileAssociation(DrawingFileAssociation(), exe_, targets_);
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(ReadFile(targets_.data_home + "/mime/globs2").find("application/x-qzcad8:*.ra8"), std::string::npos);
}

}  // namespace
}  // namespace platform
