// File/Open, File/Add, File/Save and File/Save As driven through the main
// window's actions over damaged files and hostile save targets. On every
// failure: at most one message, the open drawing and its undo history as
// they were, the file on disk as it was, caption and recent files untouched.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "files/native_records.h"
#include "platform/actions.h"
#include "platform/binary_stream.h"
#include "platform/menus.h"
#include "platform/text_cp932.h"
#include "shell/window/built_main_window_fixture.h"
#include "shell/window/command_actions.h"
#include "shell/files/file_commands.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One element record of a version-8 file.
std::string Record(std::int16_t kind, std::initializer_list<double> body, const std::string& s1 = "") {
  platform::BinaryWriter w;
  ElementHeader h;
  h.Kind = kind;
  h.Width = 1;
  h.Length[0] = static_cast<std::int16_t>(s1.size());
  h.Write(w);
  if (!s1.empty()) w.WriteCString(s1);
  for (double d : body) w.WriteDouble(d);
  return w.data();
}

class FileSafetyTest : public testing_support::BuiltMainWindowTest {
 protected:
  void SetUp() override {
    BuiltMainWindowTest::SetUp();
    Seams().WriteDrawing = [](TMDIChild& window, const std::string& path, bool backup, std::string* failure) {
      return WriteDrawingV8(window, path, backup, failure) == 1;
    };
    // The drawing the user is working on: saved once, then changed with one
    // undoable step, so it is modified and has an undo history.
    TMDIChild& doc = OpenWindow(Path("work.ra8"));
    for (int i = 0; i < 3; ++i) doc.AddLine(1, 0, 1, 0, i, 10, i, 0);
    ASSERT_EQ(WriteDrawingV8(doc, Path("work.ra8")), 1);
    work_bytes_ = ReadBytes(Path("work.ra8"));
    const std::int32_t added = doc.AddLine(1, 0, 1, 0, 5, 10, 5, 0);
    doc.PushUndo(1, added);
    doc.EndUndoStep();
    doc.Modified = 1;
    work_ = &doc;
    form().MRUFiles.AddFile(Path("earlier.ra8"));
    fs::create_directory(dir_ / "sub");
    responder().shown.clear();
  }

  struct State {
    int windows = 0;
    TMDIChild* active = nullptr;
    std::string caption;
    int elements = 0, live = 0, pages = 0, undo = 0, modified = 0;
    std::vector<std::string> recent;
    std::string work_on_disk;
    bool operator==(const State&) const = default;
    // Printed by gtest when a comparison fails: the fields, not the bytes.
    friend void PrintTo(const State& s, std::ostream* os) {
      *os << "{windows " << s.windows << ", caption " << s.caption << ", elements " << s.elements
          << ", live " << s.live << ", pages " << s.pages << ", undo " << s.undo << ", modified "
          << s.modified << ", recent " << s.recent.size() << ", file on disk " << s.work_on_disk.size()
          << " bytes}";
    }
  };

  State Capture() {
    platform::Application::ProcessMessages();  // a closed window goes now
    State s;
    s.windows = form().MDIChildCount();
    s.active = ActiveDrawingWindow();
    s.caption = work_->Caption;
    s.elements = work_->ElementCount;
    for (int i = 0; i < work_->ElementCount; ++i)
      s.live += work_->IsDeleted(i) ? 0 : 1;
    s.pages = work_->PageCount();
    s.undo = work_->UndoCount;
    s.modified = work_->Modified;
    s.recent = form().MRUFiles.Items();
    s.work_on_disk = ReadBytes(Path("work.ra8"));
    return s;
  }

  void Run(const char* action) {
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent(action));
    ASSERT_NE(a, nullptr) << action;
    a->Update();
    ASSERT_TRUE(a->Enabled()) << action;
    a->Execute();
  }

  // A version-8 file of one page with `elements` after the page section.
  std::string V8File(const std::string& elements) {
    TMDIChild empty;
    const std::string path = Path("empty-sample.ra8");
    EXPECT_EQ(WriteDrawingV8(empty, path), 1);
    const std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes + elements;
  }
  // A sound file written by the program, of the given version.
  std::string Sample(int (*write)(TMDIChild&, std::string_view), const char* ext) {
    TMDIChild doc;
    for (int i = 0; i < 5; ++i) doc.AddLine(2, 0, 1, 0, i, 20, i, 0);
    doc.AddText(3, 1, 1, 0, 2.5, "abc", "", 0, 0);
    const std::string path = Path(std::string("sample") + ext);
    EXPECT_EQ(write(doc, path), 1);
    const std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
  }
  static int V8(TMDIChild& d, std::string_view p) { return WriteDrawingV8(d, p); }
  static int V7(TMDIChild& d, std::string_view p) { return WriteDrawingV7(d, p); }
  static int V4(TMDIChild& d, std::string_view p) { return WriteDrawingV4(d, p); }

  std::vector<std::string> StrayTemporaries() {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.path().filename().string().rfind(".qz-save-", 0) == 0) found.push_back(e.path().string());
    return found;
  }

  TMDIChild* work_ = nullptr;
  std::string work_bytes_;
};

struct ReadCase {
  const char* name;
  std::string file;   // name in the scratch folder
  std::string bytes;  // its contents; empty with `missing`
  bool reads;         // a drawing comes of it (perhaps with a message)
  bool missing = false;
  int merges = -1;    // File/Add takes it (-1: as `reads` for a version-8 name)
};

TEST_F(FileSafetyTest, OpenAndAddOfHostileFilesChangeNothingOnFailure) {
  const std::string v8 = Sample(&V8, ".ra8");
  const std::string v7 = Sample(&V7, ".RO7");
  const std::string v4 = Sample(&V4, ".DO4");
  std::string inverted = v8;
  for (std::size_t i = 10; i < inverted.size(); ++i) inverted[i] = static_cast<char>(~inverted[i]);
  std::string unknown;
  for (int i = 0; i < 2000; ++i) unknown += Record(static_cast<std::int16_t>(8 + (i % 2) * 256), {}, "x");
  platform::BinaryWriter hugeCurve;
  {
    ElementHeader h;
    h.Kind = EK_CURVE;
    h.Write(hugeCurve);
    hugeCurve.WriteI32(0), hugeCurve.WriteI32(0x7FFFFFFF), hugeCurve.WriteI32(0);
    for (int i = 0; i < 10; ++i) hugeCurve.WriteDouble(1.0);
  }
  platform::BinaryWriter hugeHatch;
  {
    ElementHeader h;
    h.Kind = EK_HATCH;
    h.Write(hugeHatch);
    hugeHatch.WriteI32(0), hugeHatch.WriteI32(0x40000000);
    for (int i = 0; i < 8; ++i) hugeHatch.WriteDouble(2.0);
  }
  platform::BinaryWriter hugeString;
  {
    ElementHeader h;
    h.Kind = EK_TEXT;
    h.Length[0] = 32767;
    h.Write(hugeString);
    hugeString.WriteBytes(std::string(100, 'a'));
  }
  const double nan = std::nan("");

  const ReadCase cases[] = {
      {"sound version 8", "ok.ra8", v8, true},
      {"cut inside the header", "cut1.ra8", v8.substr(0, 600), false},
      {"cut inside the page record", "cut2.ra8", v8.substr(0, 10 + 1248 + 24 + 100), false},
      {"cut inside the last element", "cut3.ra8", v8.substr(0, v8.size() - 5), false},
      {"every byte after the magic inverted", "inv.ra8", inverted, false},
      {"the magic inverted", "invmagic.ra8", std::string(v8).replace(0, 3, "\xAE\xA5\xBB"), false},
      {"2,000 records of unknown kinds", "unknown.ra8", V8File(Record(EK_LINE, {0, 0, 1, 1}) + unknown), true},
      {"a curve of 2^31-1 points", "hugecurve.ra8", V8File(hugeCurve.data()), false},
      {"a hatching of 2^30 segments", "hugehatch.ra8", V8File(hugeHatch.data()), false},
      {"a string longer than the file", "hugestring.ra8", V8File(hugeString.data()), false},
      {"a line whose ends are not numbers", "nan.ra8",
       V8File(Record(EK_LINE, {0, 0, 1, 1}) + Record(EK_LINE, {nan, 0, 1, nan})), true},
      {"version 7 cut short", "cut.RO7", v7.substr(0, v7.size() - 7), false},
      {"version 4 cut short", "cut.DO4", v4.substr(0, v4.size() - 3), false},
      // The add reads every file as version 8, whatever its name.
      {"version 4 with a version-8 magic", "magic.DO4", v8, false, false, 1},
      {"version 4 under ten bytes", "short.DO4", "QZDRAW", false},
      {"version 4 no longer there", "gone.DO4", "", false, true},
      {"version 8 no longer there", "gone.ra8", "", false, true},
  };
  for (const ReadCase& c : cases) {
    const std::string path = Path(c.file);
    if (!c.missing) WriteBytes(path, c.bytes);
    for (const char* command : {"open", "add", "recent"}) {
      SCOPED_TRACE(std::string(c.name) + " / " + command);
      // A file that is gone can only be picked from the recent files.
      if (c.missing != (std::string(command) == "recent")) continue;
      DrawingWindowOf(*work_)->Activate();
      platform::Application::ProcessMessages();
      const State before = Capture();
      responder().shown.clear();
      if (std::string(command) == "recent") {
        form().MRUFiles.AddFile(path);
        RefreshRecentFilesMenu(form());
        auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("MRUFileItem1"));
        ASSERT_NE(item, nullptr);
        const State listed = Capture();
        item->Click();
        const State after = Capture();
        EXPECT_EQ(after, listed);
        ASSERT_EQ(responder().shown.size(), 1u);
        EXPECT_EQ(responder().shown[0].text, platform::Jp("ファイルが開けませんでした！"));
        continue;
      }
      const bool add = std::string(command) == "add";
      // The merge reads version 8 only: another version is refused by its magic.
      const bool reads = !add ? c.reads : c.merges >= 0 ? c.merges == 1 : c.reads && c.file.ends_with(".ra8");
      responder().QueueDialogText(path);
      Run(add ? "AcFileAdd" : "AcFileOpen");
      const State after = Capture();
      EXPECT_LE(responder().shown.size(), 1u);
      EXPECT_TRUE((fs::exists(path) ? ReadBytes(path) : std::string()) == c.bytes) << "the file as it was";
      if (!reads) {
        EXPECT_EQ(responder().shown.size(), 1u);
        EXPECT_EQ(after, before);
        continue;
      }
      EXPECT_EQ(after.work_on_disk, before.work_on_disk);
      if (add) {
        EXPECT_EQ(after.pages, before.pages + 1);
        EXPECT_EQ(after.undo, 0);
        EXPECT_EQ(after.recent, before.recent);
        continue;
      }
      EXPECT_EQ(after.windows, before.windows + 1);
      ASSERT_NE(after.active, work_);
      EXPECT_EQ(after.active->Caption, path);
      EXPECT_EQ(after.recent.front(), path);
      // The work drawing is untouched by another window's open.
      State work_after = after, work_before = before;
      work_after.windows = work_before.windows = 0;
      work_after.active = work_before.active = nullptr;
      work_after.recent = work_before.recent = {};
      EXPECT_EQ(work_after, work_before);
      after.active->Modified = 0;
      form().ActiveMDIChild()->Close();
    }
  }
}

TEST_F(FileSafetyTest, UnknownKindsAreToldOnceAndNotSavedBack) {
  std::string unknown;
  for (int i = 0; i < 2000; ++i) unknown += Record(static_cast<std::int16_t>(300 + i), {}, "");
  const std::string path = Path("unknown.ra8");
  WriteBytes(path, V8File(Record(EK_POINT, {1, 2}) + unknown + Record(EK_POINT, {3, 4})));
  responder().QueueDialogText(path);
  Run("AcFileOpen");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "RA8 Read Erroe... Count : 2000 Lines : 2");
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, work_);
  EXPECT_EQ(doc->ElementCount, 2);

  // Saved and opened again: no message, the same two points.
  doc->Modified = 1;
  Run("AcFileSave");
  doc->Modified = 0;
  form().ActiveMDIChild()->Close();
  platform::Application::ProcessMessages();
  responder().shown.clear();
  responder().QueueDialogText(path);
  Run("AcFileOpen");
  EXPECT_TRUE(responder().shown.empty());
  ASSERT_NE(ActiveDrawingWindow(), work_);
  EXPECT_EQ(ActiveDrawingWindow()->ElementCount, 2);
}

// A version-4 file reads while four bytes remain: the zeros after its last
// record are no record, and a record of a kind the format does not
// have is counted and told, with every element read before it kept.
TEST_F(FileSafetyTest, Version4ReadsPastPaddingAndUnknownKinds) {
  const std::string v4 = Sample(&V4, ".DO4");
  const std::string unknownWithBody = std::string("\x63\0\0\0", 4) + std::string(10, '\0');
  const struct {
    const char* name;
    std::string bytes;
    const char* told;  // the one message, or none
  } cases[] = {
      {"one byte after the last record", v4 + std::string(1, '\0'), nullptr},
      {"three bytes after the last record", v4 + std::string(3, '\0'), nullptr},
      // Page record, five lines, the text: the unknown record is the eighth.
      {"a record of an unknown kind with a body", v4 + unknownWithBody, "DO4 Read Erroe... Count : 1 Lines : 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("tail.DO4");
    WriteBytes(path, c.bytes);
    responder().shown.clear();
    responder().QueueDialogText(path);
    Run("AcFileOpen");
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, work_);
    EXPECT_EQ(doc->Caption, Path("tail.RA8"));
    int lines = 0, texts = 0;
    for (int i = 0; i < doc->ElementCount; ++i) {
      lines += doc->Elements[static_cast<std::size_t>(i)].Kind == EK_LINE;
      texts += doc->Elements[static_cast<std::size_t>(i)].Kind == EK_TEXT;
    }
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(texts, 1);
    if (c.told) {
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_EQ(responder().shown[0].text, c.told);
    } else {
      EXPECT_TRUE(responder().shown.empty());
    }
    doc->Modified = 0;
    form().ActiveMDIChild()->Close();
    platform::Application::ProcessMessages();
  }
}

struct WriteCase {
  const char* name;
  std::function<std::string(const fs::path&)> target;  // prepares the target, gives its name
  bool saves;
};

TEST_F(FileSafetyTest, SaveAndSaveAsRefuseHostileTargetsAndKeepEverything) {
  const WriteCase cases[] = {
      {"a new file", [](const fs::path& d) { return (d / "new.ra8").string(); }, true},
      {"a read-only file",
       [](const fs::path& d) {
         WriteBytes((d / "ro.ra8").string(), "old");
         ::chmod((d / "ro.ra8").string().c_str(), 0444);
         return (d / "ro.ra8").string();
       },
       false},
      {"a link to a read-only file",
       [](const fs::path& d) {
         WriteBytes((d / "ro2.ra8").string(), "old");
         ::chmod((d / "ro2.ra8").string().c_str(), 0444);
         fs::remove(d / "ro2link.ra8");
         fs::create_symlink((d / "ro2.ra8").string(), (d / "ro2link.ra8").string());
         return (d / "ro2link.ra8").string();
       },
       false},
      {"a folder that is not there", [](const fs::path& d) { return (d / "none/x.ra8").string(); }, false},
      {"a NUL inside the name", [](const fs::path& d) { return (d / "a").string() + std::string(1, '\0') + "b.ra8"; },
       false},
      {"bytes that are not CP932", [](const fs::path& d) { return (d / "\x81\x20x.ra8").string(); }, false},
      {"a folder's name",
       [](const fs::path& d) {
         fs::create_directory(d / "sub.ra8");
         return (d / "sub.ra8").string();
       },
       false},
      {"a name ending in a separator", [](const fs::path& d) { return (d / "sub").string() + "/"; }, false},
  };
  for (const WriteCase& c : cases) {
    for (const char* command : {"AcFileSave", "AcFileSaveAs"}) {
      SCOPED_TRACE(std::string(c.name) + " / " + command);
      const std::string target = c.target(dir_);
      const bool existed = fs::exists(fs::symlink_status(target));
      const std::string old = existed && fs::is_regular_file(target) ? ReadBytes(target) : std::string();
      const std::vector<std::string> listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
      }();
      DrawingWindowOf(*work_)->Activate();
      const bool saveAs = std::string(command) == "AcFileSaveAs";
      const std::string caption = saveAs ? Path("work.ra8") : target;
      DrawingWindowOf(*work_)->SetPath(caption);
      work_->Modified = 1;
      const State before = Capture();
      responder().shown.clear();
      // Save As asks before replacing a file it may write; a target it
      // cannot write is refused before the question.
      const std::size_t questions = saveAs && c.saves && existed && fs::is_regular_file(target) ? 1 : 0;
      if (saveAs) responder().QueueDialogText(target);
      if (questions) responder().QueueAnswer(platform::IDYES);
      Run(command);
      const State after = Capture();
      EXPECT_LE(responder().shown.size(), questions + 1);
      EXPECT_TRUE(responder().answers.empty());
      EXPECT_TRUE(StrayTemporaries().empty());
      if (!c.saves) {
        EXPECT_EQ(responder().shown.size(), 1u);
        EXPECT_EQ(after, before);
        EXPECT_TRUE((existed && fs::is_regular_file(target) ? ReadBytes(target) : std::string()) == old)
            << "the file as it was";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, listing) << "no file comes of a refused save";
      } else {
        EXPECT_EQ(responder().shown.size(), questions);
        EXPECT_EQ(after.caption, target);
        EXPECT_EQ(after.modified, 0);
        EXPECT_EQ(after.recent.front(), target);
        EXPECT_EQ(after.undo, before.undo);
        fs::remove(target);
      }
    }
  }
  // Back to a name the fixture can clean up.
  ::chmod(Path("ro.ra8").c_str(), 0644);
  ::chmod(Path("ro2.ra8").c_str(), 0644);
}

TEST_F(FileSafetyTest, SavingThroughALinkWritesTheLinkedFileAndKeepsTheLink) {
  for (const char* command : {"AcFileSave", "AcFileSaveAs"}) {
    SCOPED_TRACE(command);
    fs::remove(Path("real.ra8"));
    fs::remove(Path("sub/link.ra8"));
    WriteBytes(Path("real.ra8"), "old");
    fs::create_symlink("../real.ra8", Path("sub/link.ra8"));
    const std::string link = Path("sub/link.ra8");
    DrawingWindowOf(*work_)->Activate();
    if (std::string(command) == "AcFileSaveAs") {
      responder().QueueDialogText(link);
      responder().QueueAnswer(platform::IDYES);
    } else {
      DrawingWindowOf(*work_)->SetPath(link);
    }
    work_->Modified = 1;
    Run(command);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../real.ra8");
    TMDIChild check;
    ASSERT_EQ(ReadDrawingV8(check, Path("real.ra8")), 1);
    EXPECT_EQ(check.ElementCount, 4);
    EXPECT_EQ(work_->Caption, link);
    EXPECT_EQ(work_->Modified, 0);
    EXPECT_EQ(form().MRUFiles.Items().front(), link);
    EXPECT_TRUE(StrayTemporaries().empty());
  }
}

TEST_F(FileSafetyTest, AReadOnlyTargetIsRefusedByItsModeBitsEvenForTheSuperUser) {
  // As the owner who may write anything, the bits still decide.
  const std::string path = Path("locked.ra8");
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0444);
  DrawingWindowOf(*work_)->SetPath(path);
  work_->Modified = 1;
  Run("AcFileSave");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("locked.ra8"), std::string::npos);
  EXPECT_EQ(ReadBytes(path), "old");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  ::chmod(path.c_str(), 0644);
}

TEST_F(FileSafetyTest, ClosingWithYesOntoAReadOnlyFileKeepsTheWindowAndTheFile) {
  const std::string path = Path("kept.ra8");
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0444);
  DrawingWindowOf(*work_)->SetPath(path);
  work_->Modified = 1;
  responder().QueueAnswer(platform::IDYES);
  Run("AcFileClose");
  platform::Application::ProcessMessages();
  ASSERT_EQ(responder().shown.size(), 2u);  // the question, then why it cannot be saved
  EXPECT_NE(responder().shown[1].text.find("kept.ra8"), std::string::npos);
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_EQ(ActiveDrawingWindow(), work_);
  EXPECT_EQ(work_->Modified, 1);
  EXPECT_EQ(ReadBytes(path), "old");
  ::chmod(path.c_str(), 0644);
}

// The file system is full: the process may write only `budget` bytes per
// file (RLIMIT_FSIZE, with SIGXFSZ ignored so that write fails with EFBIG).
// The save runs in a child; it reports through its exit status.
TEST_F(FileSafetyTest, AFullFileSystemLeavesTheOldFileAndTheDrawingAsTheyWere) {
  for (int i = 0; i < 400; ++i) work_->AddLine(1, 0, 1, i, 0, i, 30, 0);
  for (const char* command : {"AcFileSave", "AcFileSaveAs"}) {
    SCOPED_TRACE(command);
    const bool saveAs = std::string(command) == "AcFileSaveAs";
    const std::string target = saveAs ? Path("other.ra8") : Path("work.ra8");
    WriteBytes(Path("other.ra8"), "old other");
    const std::string old = ReadBytes(target);
    DrawingWindowOf(*work_)->SetPath(Path("work.ra8"));
    work_->Modified = 1;
    const State before = Capture();
    responder().shown.clear();
    if (saveAs) {
      responder().QueueDialogText(target);
      responder().QueueAnswer(platform::IDYES);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit budget{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &budget);
      // While the error is shown, the temporary file is already gone: the
      // program may be ended with the box up.
      bool strayWhileShown = false;
      responder().on_message_box = [&](const platform::MessageBoxRequest& box) {
        strayWhileShown = strayWhileShown || !StrayTemporaries().empty();
        return platform::DefaultAnswer(box.flags);
      };
      Run(command);
      const State after = Capture();
      int faults = 0;
      if (responder().shown.size() != (saveAs ? 2u : 1u)) faults |= 1;
      if (!(after == before)) faults |= 2;
      // The message names the file and why: over the size the file may have.
      const std::string told = responder().shown.empty() ? std::string() : responder().shown.back().text;
      if (told.find(target) == std::string::npos ||
          told.find(platform::Jp("ファイルの大きさが上限を超えました。")) == std::string::npos)
        faults |= 4;
      if (strayWhileShown) faults |= 8;
      ::_exit(faults);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int faults = WEXITSTATUS(status);
    EXPECT_EQ(faults & 1, 0) << "one message for the failed save";
    EXPECT_EQ(faults & 2, 0) << "drawing, caption, undo and recent files as they were";
    EXPECT_EQ(faults & 4, 0) << "the message names the file and the reason";
    EXPECT_EQ(faults & 8, 0) << "no temporary file beside the drawing while the message is up";
    EXPECT_TRUE(ReadBytes(target) == old) << "the old file as it was";
    EXPECT_TRUE(StrayTemporaries().empty());
  }
}

TEST_F(FileSafetyTest, AFailedBackupOnAFullDiskIsSaidOnceWithoutABoxAndTheWorkGoesOn) {
  for (int i = 0; i < 400; ++i) work_->AddLine(1, 0, 1, i, 0, i, 30, 0);
  config_->AutoSaveThreshold = 3;
  form().MessageTable.push_back({0x4F090, "backup failed"});
  const State before = Capture();
  responder().shown.clear();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit: the room comes back for the last backup.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit budget{4096, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &budget);
    // Four steps of the running command: the fourth writes the backup.
    for (int i = 0; i < 4; ++i) CommandStep(*work_, 0);
    int faults = 0;
    if (!responder().shown.empty()) faults |= 1;
    platform::StatusPanels& panels = form().Controls->StatusBar->Panels();
    const std::string note = "backup failed " + std::string(platform::Jp("ファイルの大きさが上限を超えました。"));
    if (panels.Count() < 13 || panels[12]->Text() != note) faults |= 2;
    if (!(Capture() == before)) faults |= 4;
    // The prompts that follow do not hide it; the next backup that
    // succeeds takes it away.
    for (int i = 0; i < 4; ++i) CommandStep(*work_, 0);
    if (panels.Count() < 13 || panels[12]->Text() != note) faults |= 8;
    ::setrlimit(RLIMIT_FSIZE, &old);
    for (int i = 0; i < 4; ++i) CommandStep(*work_, 0);
    if (panels.Count() < 13 || !panels[12]->Text().empty()) faults |= 16;
    ::_exit(faults);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int faults = WEXITSTATUS(status);
  EXPECT_EQ(faults & 1, 0) << "no message box for a failed backup";
  EXPECT_EQ(faults & 2, 0) << "the status bar says the backup failed, and why";
  EXPECT_EQ(faults & 8, 0) << "the note stays while the work goes on";
  EXPECT_EQ(faults & 16, 0) << "a backup that succeeds takes the note away";
  EXPECT_EQ(faults & 4, 0) << "drawing, caption, undo and recent files as they were";
  EXPECT_TRUE(StrayTemporaries().empty());
}

}  // namespace
}  // namespace qz
