// Files read whole or told, through File > Open (and the convert menu's
// reads): a whole file with what writers leave after its end opens without
// a word, a complete program is never called cut, and a file that lost
// bytes is told, by its name, in the window's language.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appstate/editor_seam.h"
#include "appstate/language_table.h"
#include "document/mdi_child.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v8.h"
#include "platform/actions.h"
#include "platform/tool_bar.h"
#include "shell/files/print_commands.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/incoming_files.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ClickItem;
using testing_support::FileOpen;

const std::string kData = QZ_SHARED_TESTDATA;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WholeOrToldTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // File > Open of `path`: the element count of the window it opened, or
  // -1 when none opened. What was said is in responder().shown.
  int Open(const std::string& path) {
    responder().shown.clear();
    const int windows = form().MDIChildCount();
    FileOpen(form(), path);
    return form().MDIChildCount() > windows ? ActiveDrawingWindow()->ElementCount : -1;
  }

  bool Remembered(const std::string& path) {
    const std::vector<std::string> recent = form().MRUFiles.Items();
    return std::find(recent.begin(), recent.end(), path) != recent.end();
  }

  std::string Said() const {
    std::string all;
    for (const auto& m : platform::HeadlessResponder().shown) all += m.text + "|";
    return all;
  }

  void CloseAllDrawings() {
    while (form().MDIChildCount() > 0) {
      ActiveDrawingWindow()->Modified = 0;
      form().ActiveMDIChild()->Close();
      platform::Application::ProcessMessages();
    }
  }

  std::string Text(int id, const char* utf8) { return GetLangText(&form(), id, platform::Jp(utf8)); }
};

// ---- version-4 drawings: what a writer leaves after the last record

TEST_F(WholeOrToldTest, AVersion4DrawingWithBytesAfterItsLastRecordOpensWhole) {
  const std::string source = kData + "/dwg-dxf/2000/entities-2d.dxf";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  // A real drawing (the corpus DXF) written in the older layout.
  ASSERT_GT(Open(source), 0) << Said();
  ASSERT_EQ(WriteDrawingV4(*ActiveDrawingWindow(), Path("made.DO4")), 1);
  const std::string v4 = FileBytes(Path("made.DO4"));
  CloseAllDrawings();
  const int full = Open(Write("whole.DO4", v4));
  ASSERT_GT(full, 10);
  ASSERT_TRUE(responder().shown.empty()) << Said();
  CloseAllDrawings();

  const struct {
    const char* name;
    std::string tail;
  } cases[] = {
      {"an end-of-file mark", "\x1A"},
      {"two blanks", "  "},
      {"a line end", "\r\n"},
      {"three other bytes", "\x1A\r\n"},
      {"four zero bytes", std::string(4, '\0')},
      {"nineteen zero bytes", std::string(19, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("padded.DO4", v4 + c.tail);
    EXPECT_EQ(Open(path), full);
    EXPECT_TRUE(responder().shown.empty()) << Said();
    EXPECT_TRUE(Remembered(path));
    CloseAllDrawings();
  }
  // A cut inside the last record is still a cut.
  const std::string cut = Write("cut.DO4", v4.substr(0, v4.size() - 5));
  EXPECT_EQ(Open(cut), -1);
  EXPECT_NE(Said().find(Text(0x4F000, "ファイルが壊れているため読み込めませんでした。")), std::string::npos) << Said();
  EXPECT_FALSE(Remembered(cut));
}

// ---- NC programs: whole unless the last line is broken

// Every program of the corpus is whole: none ends with the file cut, none
// is damaged, whatever it ends with (M02, M30, a closing "%", nothing).
TEST_F(WholeOrToldTest, NoProgramOfTheCorpusIsCalledCutOrDamaged) {
  const fs::path folder = fs::path(kData) / "nc";
  if (!fs::exists(folder)) GTEST_SKIP() << folder << " is not there";
  const std::string cut = platform::Jp("途中で終わって");
  const std::string damaged = platform::Jp("壊れて");
  int programs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().string());
    ++programs;
    const std::string path = Write("program" + std::to_string(programs) + ".nc", FileBytes(entry.path().string()));
    const int got = Open(path);
    EXPECT_EQ(Said().find(cut), std::string::npos) << platform::Cp932ToUtf8(Said());
    EXPECT_EQ(Said().find(damaged), std::string::npos) << platform::Cp932ToUtf8(Said());
    if (got > 0) {
      EXPECT_TRUE(Remembered(path));
    }
    CloseAllDrawings();
  }
  EXPECT_EQ(programs, 54);
}

// A real program cut inside its last line: told where the line shows it
// (inside a comment, right after a word's letter), and read to there; cut
// between two lines, read as a shorter program.
TEST_F(WholeOrToldTest, AProgramCutInsideACommentOrAfterAWordsLetterIsToldCut) {
  const std::string source = kData + "/nc/ugs/arc_rword_test.gcode";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  const std::string bytes = FileBytes(source);
  const int full = Open(Write("whole.nc", bytes));
  ASSERT_GT(full, 10);
  ASSERT_TRUE(responder().shown.empty()) << Said();
  CloseAllDrawings();
  // The middle of the program: a comment, and an X word of a move.
  const std::size_t middle = bytes.size() / 2;
  const std::size_t comment = bytes.find("\n(", middle);
  const std::size_t word = bytes.find(" X", middle);
  ASSERT_NE(comment, std::string::npos);
  ASSERT_NE(word, std::string::npos);
  const std::string endedEarly = Text(0x4F060, "ファイルが途中で終わっています。読み込めた所までを表示します。");
  // Cut at a line end: nothing shows it (a program needs no end mark), so
  // it reads as a shorter program without a word.
  const std::string atLineEnd = Write("lineend.nc", bytes.substr(0, bytes.find('\n', middle) + 1));
  const int shorter = Open(atLineEnd);
  EXPECT_GT(shorter, 0);
  EXPECT_LT(shorter, full);
  EXPECT_TRUE(responder().shown.empty()) << platform::Cp932ToUtf8(Said());
  EXPECT_TRUE(Remembered(atLineEnd));
  CloseAllDrawings();
  // Its leading comments and settings alone, up to the line before its
  // first move: a program that moves in no plane brings no figures.
  const std::size_t settings = bytes.find("M3 S15000\n");
  ASSERT_NE(settings, std::string::npos);
  const std::string preamble = Write("preamble.nc", bytes.substr(0, settings + 10));
  EXPECT_EQ(Open(preamble), -1);
  EXPECT_EQ(Said(), preamble + "\n" + Text(0x4F050, "図形がありません。") + "|") << platform::Cp932ToUtf8(Said());
  for (const std::size_t at : {comment + 3, word + 2}) {
    SCOPED_TRACE(bytes.substr(at - 10, 10));
    const std::string path = Write("cut.nc", bytes.substr(0, at));
    const int got = Open(path);
    EXPECT_GT(got, 0);
    EXPECT_LT(got, full);
    EXPECT_NE(Said().find(path + "\n" + endedEarly), std::string::npos) << platform::Cp932ToUtf8(Said());
    EXPECT_FALSE(Remembered(path));
    CloseAllDrawings();
  }
}

// A byte of a real program changed: the line that is no program text is
// told with the file's name and the line, and the rest is read.
TEST_F(WholeOrToldTest, AProgramLineThatIsNoProgramTextIsTold) {
  const std::string source = kData + "/nc/ugs/arc_rword_test.gcode";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  std::string bytes = FileBytes(source);
  const int full = Open(Write("whole.nc", bytes));
  CloseAllDrawings();
  // The G word of a move in the middle, garbled: "G1" becomes "G" and a
  // byte no program holds.
  const std::size_t g = bytes.find("\nG1 ", bytes.size() / 2);
  ASSERT_NE(g, std::string::npos);
  bytes[g + 2] = static_cast<char>(0xB1);
  const long line = static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(g) + 1, '\n')) + 1;
  const std::string path = Write("changed.nc", bytes);
  const int got = Open(path);
  EXPECT_GT(got, full / 2);
  const std::string told = Said();
  EXPECT_NE(told.find(path + "\n" + Text(0x4F0D0, "ファイルの一部が壊れています。壊れていない所を読み込みました。")),
            std::string::npos)
      << platform::Cp932ToUtf8(told);
  EXPECT_NE(told.find(platform::Jp("最初の読めない行：") + std::to_string(line)), std::string::npos)
      << platform::Cp932ToUtf8(told);
  EXPECT_FALSE(Remembered(path));
}

// ---- BMI data files

TEST_F(WholeOrToldTest, ABmiRecordThatKeepsAPropertyOfTheRecordBeforeIsReadWithoutAWord) {
  const std::string head = "BMI DOUBLE DATA FORMAT\nLINE\n LTYP 3\n STXY  1.0,2.0\n EDXY  10.0,2.0\n";
  const std::string tail = "CIRC\n RADS  5.0\n CTRP  0.0,0.0\nLINE\n STXY  1.0,1.0\n EDXY  2.0,5.0\n";
  // The second line gives only its end point: it starts where the first did.
  const std::string path = Write("kept.bmi", head + "LINE\n EDXY  10.0,20.0\n" + tail);
  responder().shown.clear();
  responder().QueueDialogText(path);
  ClickItem(form(), "BMIReadItem");
  platform::Application::ProcessMessages();
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  EXPECT_TRUE(responder().shown.empty()) << platform::Cp932ToUtf8(Said());
  const TMDIChild& doc = *ActiveDrawingWindow();
  int lines = 0;
  bool kept = false;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || e.Kind != EK_LINE) continue;
    ++lines;
    kept |= e.Line.X1 == 1.0 && e.Line.Y1 == 2.0 && e.Line.X2 == 10.0 && e.Line.Y2 == 20.0 && e.LineType == 1;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(kept) << "the second line keeps the start point and line type of the first";
  CloseAllDrawings();

  // The same record with its key a byte off (" EDXZ"): the end point is
  // lost to the change, and the file is said to be damaged there.
  const std::string changed = Write("changed.bmi", head + "LINE\n EDXZ  10.0,20.0\n" + tail);
  responder().shown.clear();
  responder().QueueDialogText(changed);
  ClickItem(form(), "BMIReadItem");
  platform::Application::ProcessMessages();
  EXPECT_NE(Said().find(Text(0x4F120, "壊れたレコード：") + "1" + platform::Jp("個")), std::string::npos)
      << platform::Cp932ToUtf8(Said());
}

// ---- SXF and DXF: a line the reader cannot read, a cut, told by name

// The 1-based number of the line that holds byte `at`.
long LineOf(const std::string& bytes, std::size_t at) {
  return static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n')) + 1;
}

TEST_F(WholeOrToldTest, AnSxfFeatureWhoseNameLostAByteIsToldWithItsLine) {
  const std::string source = kData + "/sxf/ezsxf/D0LS004Z.SFC";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  std::string bytes = FileBytes(source);
  const std::size_t name = bytes.find("= line_feature(", bytes.size() / 2);
  ASSERT_NE(name, std::string::npos);
  bytes[name + 2 + 4] = 'X';  // "line_feature" -> "lineXfeature"
  const std::string path = Write("changed.sfc", bytes);
  EXPECT_EQ(Open(path), -1);
  EXPECT_EQ(Said(), path + "\n" + Text(0x4F100, "ファイルが壊れているため読み込めませんでした。行 :") + " " +
                        std::to_string(LineOf(bytes, name)) + "|")
      << platform::Cp932ToUtf8(Said());
  EXPECT_FALSE(Remembered(path));
}

TEST_F(WholeOrToldTest, ACutSxfAndASyntaxErrorOfADxfAreToldInJapaneseWithTheNameAndTheLine) {
  const std::string sxf = kData + "/sxf/ezsxf/D0LS004Z.SFC";
  const std::string dxf = kData + "/dwg-dxf/2000/entities-2d.dxf";
  if (!fs::exists(sxf) || !fs::exists(dxf)) GTEST_SKIP() << "the corpus is not there";
  // The feature file cut inside a feature line in its middle.
  const std::string s = FileBytes(sxf);
  const std::size_t inside = s.find("= line_feature(", s.size() / 2) + 20;
  const std::string cut = Write("cut.sfc", s.substr(0, inside));
  EXPECT_EQ(Open(cut), -1);
  EXPECT_EQ(Said(), cut + "\n" + platform::Jp("ファイルが途中で終わっているため読み込めませんでした。行 :") + " " +
                        std::to_string(LineOf(s, inside)) + "|")
      << platform::Cp932ToUtf8(Said());
  // The DXF with a group code of its entities that is no number.
  std::string d = FileBytes(dxf);
  const std::size_t entities = d.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos);
  const std::size_t code = d.find("\n 10\r\n", entities) != std::string::npos ? d.find("\n 10\r\n", entities)
                                                                              : d.find("\n 10\n", entities);
  ASSERT_NE(code, std::string::npos);
  d[code + 2] = '!';
  const std::string changed = Write("changed.dxf", d);
  EXPECT_EQ(Open(changed), -1);
  EXPECT_EQ(Said(), changed + "\n" + Text(0x4F100, "ファイルが壊れているため読み込めませんでした。行 :") + " " +
                        std::to_string(LineOf(d, code + 1)) + "|")
      << platform::Cp932ToUtf8(Said());
}

// ---- DWG R2000: the object map's CRC

TEST_F(WholeOrToldTest, ADwg2000WithAChangedByteInItsObjectMapIsToldDamaged) {
  const std::string source = kData + "/dwg-dxf/sample_2000.dwg";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  std::string bytes = FileBytes(source);
  ASSERT_EQ(bytes.compare(0, 6, "AC1015"), 0);
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  // The section locator records (number, seeker, size) after the header;
  // record 2 is the object map.
  std::size_t map = 0, size = 0;
  for (std::uint32_t i = 0; i < le32(0x15); ++i) {
    const std::size_t r = 25 + i * 9;
    if (static_cast<unsigned char>(bytes[r]) == 2) map = le32(r + 1), size = le32(r + 5);
  }
  ASSERT_GT(size, 8u);
  const int full = Open(Write("whole.dwg", bytes));
  ASSERT_GT(full, 0);
  ASSERT_TRUE(responder().shown.empty()) << Said();
  CloseAllDrawings();
  // The first handle of its first section, changed: the objects still
  // read, under handles the drawing never gave them.
  bytes[map + 2] = static_cast<char>(bytes[map + 2] ^ 0x01);
  const std::string path = Write("changed.dwg", bytes);
  EXPECT_EQ(Open(path), -1);
  EXPECT_EQ(Said(), path + "\n" + Text(0x4F000, "ファイルが壊れているため読み込めませんでした。") + "|")
      << platform::Cp932ToUtf8(Said());
}

// ---- DXF and JWW files that lost their figures to a changed byte

TEST_F(WholeOrToldTest, ADxfOrJwwThatLostItsFiguresToAChangedByteIsToldDamaged) {
  const std::string dxf = kData + "/dwg-dxf/r12/Constraints.dxf";
  const std::string jww = kData + "/jww/ezjww/Test2.jww";
  if (!fs::exists(dxf) || !fs::exists(jww)) GTEST_SKIP() << "the corpus is not there";
  const std::string d = FileBytes(dxf);
  const std::size_t entities = d.find("ENTITIES");
  const std::size_t endsec = d.rfind("ENDSEC", entities);
  ASSERT_NE(entities, std::string::npos);
  ASSERT_NE(endsec, std::string::npos);
  std::string named = d, ended = d;
  named[entities + 6] = 'R';                    // "ENTITIRS": the section is passed over
  ended[endsec] = static_cast<char>(0xB2);      // the section before runs on over the entities
  std::string j = FileBytes(jww);
  ASSERT_GT(j.size(), 7065u);
  ASSERT_EQ(j[7065], '\0');
  std::string k = j;
  j[7065] = static_cast<char>(0xB5);            // an object tag: the reading falls out of step
  ASSERT_EQ(k[7915], '\0');
  k[7915] = static_cast<char>(0xFF);            // a name's length in the header: the stream is read
                                                // from a wrong place, with a count of 0
  const struct {
    const char* name;
    std::string bytes;
    const char* file;
  } cases[] = {{"a section's name", named, "named.dxf"},
               {"a section's end", ended, "ended.dxf"},
               {"an object's tag", j, "tag.jww"},
               {"a header name's length", k, "length.jww"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.file, c.bytes);
    EXPECT_EQ(Open(path), -1);
    EXPECT_EQ(Said(), path + "\n" + Text(0x4F000, "ファイルが壊れているため読み込めませんでした。") + "|")
        << platform::Cp932ToUtf8(Said());
    EXPECT_FALSE(Remembered(path));
  }
  // Every JWW drawing and part of the corpus is whole: none is told damaged.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(kData) / "jww")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".jww" && ext != ".jws" && ext != ".JWW" && ext != ".JWS")) continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    Open(Write("corpus" + std::to_string(files) + ext, FileBytes(entry.path().string())));
    EXPECT_EQ(Said().find(platform::Jp("壊れて")), std::string::npos) << platform::Cp932ToUtf8(Said());
    CloseAllDrawings();
  }
  EXPECT_GT(files, 10);
}

// ---- NC read of a file that is not there

TEST_F(WholeOrToldTest, NcReadOfALinkToNothingSaysTheFileIsMissing) {
  const std::string link = Path("gone.nc");
  fs::create_symlink(Path("nowhere.nc"), link);
  responder().shown.clear();
  responder().QueueDialogText(link);
  ClickItem(form(), "NcReadItem");
  platform::Application::ProcessMessages();
  EXPECT_EQ(form().MDIChildCount(), 0);
  EXPECT_EQ(Said(), link + "\n" + platform::Jp("ファイルが見つかりません。") + "|") << platform::Cp932ToUtf8(Said());
}

// ---- Saves: the question names the file on disk; reasons true and Japanese

TEST_F(WholeOrToldTest, SavingAnImportBesideADrawingOfItsNameInAnotherCaseNamesTheFileOnDisk) {
  const std::string source = kData + "/dwg-dxf/r14/Leader.dxf";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  const std::string own = Write("x.ra8", "old drawing");
  const std::string dxf = Write("x.dxf", FileBytes(source));
  ASSERT_GT(Open(dxf), 0);
  responder().shown.clear();
  // The save proposes the drawing's name, "x.RA8", and the user takes it.
  responder().QueueDialogText(Path("x.RA8"));
  responder().QueueAnswer(platform::IDNO);
  auto* save = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSave"));
  ASSERT_NE(save, nullptr);
  save->Execute();
  platform::Application::ProcessMessages();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text.rfind(own + "\n", 0), 0u) << platform::Cp932ToUtf8(Said());
  EXPECT_EQ(FileBytes(own), "old drawing");
}

TEST_F(WholeOrToldTest, SaveAsIntoAFolderNoOneMayWriteIsRefusedBeforeTheReplaceQuestion) {
  const std::string source = kData + "/dwg-dxf/r14/Leader.dxf";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  ASSERT_GT(Open(Write("leader.dxf", FileBytes(source))), 0);
  fs::create_directory(Path("locked"));
  const std::string there = Write("locked/there.ra8", "old drawing");
  ::chmod(Path("locked").c_str(), 0555);
  responder().shown.clear();
  responder().QueueDialogText(there);
  responder().QueueAnswer(platform::IDYES);
  auto* saveAs = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSaveAs"));
  ASSERT_NE(saveAs, nullptr);
  saveAs->Execute();
  platform::Application::ProcessMessages();
  ::chmod(Path("locked").c_str(), 0755);
  ASSERT_EQ(responder().shown.size(), 1u) << platform::Cp932ToUtf8(Said());
  EXPECT_EQ(responder().shown[0].text,
            std::string("there.ra8\n") + platform::Jp("書き込みのできないフォルダには保存できません。"));
  EXPECT_EQ(FileBytes(there), "old drawing");
}

// In a child process whose files may hold only 4 KiB (RLIMIT_FSIZE, with
// SIGXFSZ ignored so that a write fails with EFBIG), `run` saves; the exit
// status tells whether the one message shown named `path` and gave the
// reason in Japanese (and no English).
int ToldInChild(const std::function<void()>& run, const std::string& path, const std::string& reason) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit budget{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &budget);
    platform::HeadlessResponder().shown.clear();
    run();
    const auto& shown = platform::HeadlessResponder().shown;
    int faults = 0;
    if (shown.size() != 1) faults |= 1;
    const std::string told = shown.empty() ? std::string() : shown[0].text;
    if (told.find(path) == std::string::npos) faults |= 2;
    if (told.find(reason) == std::string::npos) faults |= 4;
    if (told.find("could not") != std::string::npos) faults |= 8;
    ::_exit(faults);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 255;
  return WEXITSTATUS(status);
}

TEST_F(WholeOrToldTest, APdfOrAnEditorSaveThatCannotBeWrittenSaysWhyInJapanese) {
  const std::string source = kData + "/dwg-dxf/2000/entities-2d.dxf";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not there";
  ASSERT_GT(Open(Write("entities.dxf", FileBytes(source))), 0);
  const std::string tooLarge = platform::Jp("ファイルの大きさが上限を超えました。");
  // PDF作成: the drawing's PDF is larger than the 4 KiB the child may write.
  PdfViewerOpener() = [](const std::string&) { return std::string(); };
  const std::string pdf = Path("drawing.PDF");
  const int pdfFaults = ToldInChild(
      [&] {
        platform::HeadlessResponder().QueueDialogText(pdf);
        ClickItem(form(), "PDFItem");
        platform::Application::ProcessMessages();
      },
      pdf, tooLarge);
  EXPECT_EQ(pdfFaults, 0) << "1: one message, 2: the file's name, 4: the reason, 8: English";
  // The NC editor's Save of a text of 8 KiB.
  std::vector<std::string> lines(800, "G01 X1.");
  const std::string nc = Path("program.nc");
  SetEditorText(lines, nc);
  const int editorFaults = ToldInChild(
      [&] {
        auto* save = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "EditFileSave"));
        if (!save) ::_exit(16);
        save->Click();
        platform::Application::ProcessMessages();
      },
      nc, tooLarge);
  EXPECT_EQ(editorFaults, 0) << "1: one message, 2: the file's name, 4: the reason, 8: English";
}

// A drawing on a disk mounted read-only (a tmpfs remounted read-only in a
// mount namespace of a child's own): Save says the disk is read-only, not
// that the file is.
TEST_F(WholeOrToldTest, SavingOnAReadOnlyDiskSaysTheDiskIsReadOnly) {
  fs::create_directory(Path("disk"));
  const std::string disk = Path("disk");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", disk.c_str(), "tmpfs", 0, nullptr) != 0)
      ::_exit(100);
    const std::string path = disk + "/drawing.ra8";
    TMDIChild made;
    made.AddLine(1, 0, 1, 0, 0, 10, 0, 0);
    if (WriteDrawingV8(made, path) != 1) ::_exit(101);
    if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) ::_exit(100);
    FileOpen(form(), path);
    if (!ActiveDrawingWindow()) ::_exit(102);
    ActiveDrawingWindow()->AddLine(1, 0, 1, 0, 5, 10, 5, 0);
    ActiveDrawingWindow()->Modified = 1;
    platform::HeadlessResponder().shown.clear();
    auto* save = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSave"));
    save->Execute();
    platform::Application::ProcessMessages();
    const auto& shown = platform::HeadlessResponder().shown;
    int faults = 0;
    if (shown.size() != 1) faults |= 1;
    const std::string told = shown.empty() ? std::string() : shown[0].text;
    if (told.find(platform::Jp("読み取り専用のディスクです。")) == std::string::npos) faults |= 2;
    if (told.find(platform::Jp("読み取り専用のファイル")) != std::string::npos) faults |= 4;
    ::_exit(faults);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no mount namespace of our own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: one message, 2: the disk named, 4: the file named read-only, >100: set-up";
}

}  // namespace
}  // namespace qz
