#include "platform/safe_save.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/string_list.h"
#include "platform/text_editor.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "qzsafeXXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(dir_)) ::chmod(e.path().c_str(), 0755);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool NoTemporaries() const {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(".qz-save-", 0) == 0) return false;
    return true;
  }
  fs::path dir_;
};

// Every writer of whole files in the platform layer, each writing some
// kilobytes so that a small file-size budget stops it halfway.
struct Writer {
  const char* name;
  std::function<bool(const std::string& path)> save;
};

const Writer kWriters[] = {
    {"SaveFileBytes", [](const std::string& p) { return SaveFileBytes(p, std::string(20000, 'n')); }},
    {"Bitmap::SaveToFile",
     [](const std::string& p) {
       Bitmap b(100, 100);
       return b.SaveToFile(p);
     }},
    {"Bitmap::SaveJpegToFile",
     [](const std::string& p) {
       Bitmap b(300, 300);
       for (int y = 0; y < 300; ++y)
         for (int x = 0; x < 300; ++x) b.SetPixel(x, y, static_cast<TColor>((x * 7919 + y * 104729) & 0xFFFFFF));
       return b.SaveJpegToFile(p, 95);
     }},
    {"TextEditor::SaveToFile",
     [](const std::string& p) {
       TextEditor editor(nullptr);
       for (int i = 0; i < 2000; ++i) editor.AddLine("line " + std::to_string(i));
       return editor.SaveToFile(p);
     }},
    {"StringList::SaveToFile",
     [](const std::string& p) {
       StringList list;
       list.SetText(std::string(20000, 's'));
       return list.SaveToFile(p);
     }},
};

TEST_F(SafeSaveTest, AReadOnlyFileIsLeftAloneByEveryWriter) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path p = dir_ / "locked.dat";
    ::chmod(p.c_str(), 0644);
    std::ofstream(p) << "old";
    ::chmod(p.c_str(), 0444);
    EXPECT_EQ(CheckNativeSaveTarget(p.string()), SaveProblem::kReadOnly);
    EXPECT_FALSE(w.save(p.string()));
    EXPECT_EQ(Read(p), "old");
    EXPECT_TRUE(NoTemporaries());
  }
}

TEST_F(SafeSaveTest, EveryWriterWritesThroughALinkAndKeepsIt) {
  fs::create_directory(dir_ / "real");
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    std::ofstream(dir_ / "real" / "file.dat") << "old";
    fs::remove(dir_ / "link.dat");
    fs::create_symlink("real/file.dat", dir_ / "link.dat");
    ASSERT_TRUE(w.save((dir_ / "link.dat").string()));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.dat"));
    EXPECT_NE(Read(dir_ / "real" / "file.dat"), "old");
    EXPECT_GT(fs::file_size(dir_ / "real" / "file.dat"), 100u);
  }
  // A link to a file not there yet makes that file.
  fs::remove(dir_ / "real" / "file.dat");
  ASSERT_TRUE(SaveFileBytes((dir_ / "link.dat").string(), "new"));
  EXPECT_EQ(Read(dir_ / "real" / "file.dat"), "new");
}

// A full file system: the process may write only 1 KiB per file.
TEST_F(SafeSaveTest, AWriteCutShortLeavesTheOldFileWholeForEveryWriter) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path p = dir_ / "full.dat";
    std::ofstream(p) << "the old contents";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit budget{1024, 1024};
      ::setrlimit(RLIMIT_FSIZE, &budget);
      ::_exit(w.save(p.string()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer says it failed";
    EXPECT_EQ(Read(p), "the old contents");
    EXPECT_TRUE(NoTemporaries());
  }
}

TEST_F(SafeSaveTest, NamesThatCannotBeSavedAreRefusedBeforeAnythingIsWritten) {
  fs::create_directory(dir_ / "folder");
  const std::string base = dir_.string() + "/";
  const struct {
    const char* name;
    std::string path;
    SaveProblem problem;
  } cases[] = {
      {"plain name", base + "ok.ra8", SaveProblem::kNone},
      {"double-byte name", base + "\x90\x7d\x96\xca.ra8", SaveProblem::kNone},  // 図面
      {"empty", "", SaveProblem::kBadName},
      {"NUL inside", base + std::string("a\0b.ra8", 7), SaveProblem::kBadName},
      {"lead byte without its second byte", base + "\x81.ra8", SaveProblem::kBadName},
      {"lead byte at the end", base + "name\x81", SaveProblem::kBadName},
      {"ends with a slash", base + "folder/", SaveProblem::kBadName},
      {"ends with a backslash", base + "folder\\", SaveProblem::kBadName},
      {"missing folder", base + "none/x.ra8", SaveProblem::kNoFolder},
      {"a folder", base + "folder", SaveProblem::kNotAFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckSaveTarget(c.path), c.problem);
    AtomicFileWriter writer;
    EXPECT_EQ(writer.Open(c.path), c.problem == SaveProblem::kNone);
    EXPECT_EQ(writer.problem(), c.problem) << "the writer tells why it refused";
    writer.Abort();
    EXPECT_EQ(SaveFileBytes(c.path, "x"), c.problem == SaveProblem::kNone);
  }
  // Only the two sound names made files (and nothing became of "a").
  EXPECT_TRUE(fs::exists(dir_ / "ok.ra8"));
  EXPECT_FALSE(fs::exists(dir_ / "a"));
  EXPECT_FALSE(fs::exists(dir_ / "none"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(NoTemporaries());
}

// A save checks its target once (before the window asks whether to replace
// it) and the writer takes that answer: the file written is the one the
// check found and the user agreed to, even when the link that led there
// points elsewhere by the time of the write.
TEST_F(SafeSaveTest, TheWriterWritesTheTargetItsOneCheckFound) {
  fs::create_directory(dir_ / "a");
  fs::create_directory(dir_ / "b");
  fs::create_symlink("a/drawing.ra8", dir_ / "link.ra8");
  const SaveTarget target = CheckedSaveTarget((dir_ / "link.ra8").string());
  ASSERT_EQ(target.problem, SaveProblem::kNone);
  EXPECT_EQ(target.file, (dir_ / "a" / "drawing.ra8").string());
  fs::remove(dir_ / "link.ra8");
  fs::create_symlink("b/drawing.ra8", dir_ / "link.ra8");
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(target));
  ASSERT_TRUE(writer.Write("checked") && writer.Commit());
  EXPECT_EQ(Read(dir_ / "a" / "drawing.ra8"), "checked");
  EXPECT_FALSE(fs::exists(dir_ / "b" / "drawing.ra8"));
  // A refused target is not tried again: its answer stands.
  SaveTarget refused = target;
  refused.problem = SaveProblem::kReadOnly;
  EXPECT_FALSE(writer.Open(refused));
  EXPECT_EQ(writer.problem(), SaveProblem::kReadOnly);
  EXPECT_TRUE(NoTemporaries());
}

// The one check also tells whether a file is there that the save replaces
// (the replace question asks by it): a link counts by the file it names.
TEST_F(SafeSaveTest, TheCheckTellsWhetherASaveReplacesAFile) {
  std::ofstream(dir_ / "there.ra8") << "old";
  fs::create_symlink("there.ra8", dir_ / "link.ra8");
  fs::create_symlink("gone.ra8", dir_ / "dangling.ra8");
  fs::create_directory(dir_ / "folder.ra8");
  struct Case {
    const char* name;
    SaveProblem problem;
    bool replaces;
  } const cases[] = {
      {"new.ra8", SaveProblem::kNone, false},
      {"there.ra8", SaveProblem::kNone, true},
      {"link.ra8", SaveProblem::kNone, true},
      {"dangling.ra8", SaveProblem::kNone, false},
      {"folder.ra8", SaveProblem::kNotAFile, false},
  };
  for (const Case& c : cases) {
    const SaveTarget target = CheckedSaveTarget((dir_ / c.name).string());
    EXPECT_EQ(target.problem, c.problem) << c.name;
    EXPECT_EQ(target.replaces, c.replaces) << c.name;
  }
}

}  // namespace
}  // namespace platform
