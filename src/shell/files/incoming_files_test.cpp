// Drawings that come in from other formats, through the real main window:
// File > Open (and the convert menu's BMI read) of a file that has a
// drawing of the same name beside it, then File > Save and closing with
// Yes. The drawing beside it is replaced only when the user says so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <fstream>
#include <random>
#include <string>

#include "appstate/language_table.h"
#include "document/mdi_child.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "files/sample_drawing_test_util.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ClickItem;
using testing_support::FileOpen;

std::string IncomingFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Incoming {
  const char* name;
  std::string source;  // a corpus file, or empty for `text`
  std::string text;    // the file's contents when it is written here
  const char* file;    // its name in the scratch folder
  bool byMenu = false; // Convert > BMI read instead of File > Open
};

class IncomingFilesTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }

  // The user's own drawing: one line, saved long ago.
  std::string WriteOwnDrawing(const std::string& path) {
    TMDIChild own;
    own.AddLine(1, 0, 1, 0, 0, 0, 123, 45);
    EXPECT_EQ(WriteDrawingV8(own, path), 1);
    return IncomingFileBytes(path);
  }

  // Brings the case's file in; false (with the reason) when the corpus lacks it.
  bool BringIn(const Incoming& c, std::string& path) {
    path = Path(c.file);
    if (!c.source.empty()) {
      if (!fs::exists(c.source)) return false;
      fs::copy_file(c.source, path);
    } else {
      std::ofstream(path, std::ios::binary) << c.text;
    }
    const int before = form().MDIChildCount();
    if (c.byMenu) {
      responder().QueueDialogText(path);
      ClickItem(form(), "BMIReadItem");
      platform::Application::ProcessMessages();
    } else {
      FileOpen(form(), path);
    }
    EXPECT_EQ(form().MDIChildCount(), before + 1) << c.name << ": no window";
    return true;
  }

  void Run(const char* action) {
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent(action));
    ASSERT_NE(a, nullptr) << action;
    a->Update();
    ASSERT_TRUE(a->Enabled()) << action;
    a->Execute();
    platform::Application::ProcessMessages();
  }

  // The first `cut` bytes of a file as a file of their own, named by the cut.
  std::string WriteCut(const std::string& bytes, std::size_t cut, const char* ext) {
    const std::string path = Path("cut" + std::to_string(cut) + ext);
    std::ofstream(path, std::ios::binary) << bytes.substr(0, cut);
    return path;
  }
  // Every drawing window closed unsaved, before the next file.
  void CloseAllDrawings() {
    while (form().MDIChildCount() > 0) {
      ActiveDrawingWindow()->Modified = 0;
      form().ActiveMDIChild()->Close();
      platform::Application::ProcessMessages();
    }
  }

  int SaveDialogs() {
    int n = 0;
    for (const auto& d : responder().file_dialogs) n += d.kind == platform::FileDialogRequest::Save;
    return n;
  }
};

const std::string kData = QZ_SHARED_TESTDATA;

const Incoming kCases[] = {
    {"DXF", kData + "/dwg-dxf/r14/Leader.dxf", "", "drawing1.dxf"},
    {"DWG", kData + "/dwg-dxf/r14/Leader.dwg", "", "drawing2.dwg"},
    {"JWW", kData + "/jww/ezjww/Test2.jww", "", "test2.jww"},
    {"SXF", kData + "/sxf/ezsxf/D0LS004Z.SFC", "", "d0ls004z.sfc"},
    {"NC", kData + "/nc/ugs/square.nc", "", "square.nc"},
    {"BMI", "", "BMI DOUBLE DATA FORMAT\nLINE\n STXY  0.0,0.0\n EDXY  10.0,0.0\n", "part.bmi", true},
};

TEST_F(IncomingFilesTest, FirstSaveOfAnImportAsksBeforeReplacingTheDrawingBesideIt) {
  int ran = 0;
  for (const Incoming& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string own = Path(fs::path(c.file).stem().string() + ".ra8");
    const std::string ownBytes = WriteOwnDrawing(own);
    std::string path;
    if (!BringIn(c, path)) continue;
    ++ran;
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    // The window is named after the file, as the drawing it would be saved as.
    EXPECT_EQ(fs::path(doc->Caption).filename().string(), fs::path(c.file).stem().string() + ".RA8");
    ASSERT_TRUE(doc->Modified);
    const int elements = doc->ElementCount;

    // Save: the name is asked for; cancelled, nothing is written.
    int dialogs = SaveDialogs();
    responder().QueueDialogCancel();
    Run("AcFileSave");
    EXPECT_EQ(SaveDialogs(), dialogs + 1);
    EXPECT_EQ(IncomingFileBytes(own), ownBytes);
    EXPECT_TRUE(doc->Modified);

    // The proposed name kept: asked to replace; No keeps the user's drawing.
    responder().shown.clear();
    responder().QueueDialogText(doc->Caption);
    responder().QueueAnswer(platform::IDNO);
    Run("AcFileSave");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].flags & platform::MB_YESNO, platform::MB_YESNO);
    EXPECT_EQ(IncomingFileBytes(own), ownBytes);
    EXPECT_TRUE(doc->Modified);

    // Yes: the import replaces it, and is the window's drawing from now on.
    responder().QueueDialogText(doc->Caption);
    responder().QueueAnswer(platform::IDYES);
    Run("AcFileSave");
    EXPECT_NE(IncomingFileBytes(own), ownBytes);
    EXPECT_FALSE(doc->Modified);
    TMDIChild back;
    ASSERT_EQ(ReadDrawingV8(back, own), 1);
    EXPECT_EQ(back.ElementCount, elements);

    // The next save writes straight away, as for any saved drawing.
    dialogs = SaveDialogs();
    responder().shown.clear();
    doc->AddLine(1, 0, 1, 0, 0, 0, 1, 1);
    doc->Modified = 1;
    Run("AcFileSave");
    EXPECT_EQ(SaveDialogs(), dialogs);
    EXPECT_TRUE(responder().shown.empty());
    TMDIChild again;
    ASSERT_EQ(ReadDrawingV8(again, own), 1);
    EXPECT_EQ(again.ElementCount, elements + 1);
  }
  if (ran == 0) GTEST_SKIP() << "the corpus in " << kData << " is not there";
}

TEST_F(IncomingFilesTest, AnImportWithNoDrawingOfItsNameIsSavedWithoutAQuestion) {
  const Incoming c{"BMI", "", "BMI DOUBLE DATA FORMAT\nLINE\n STXY  0.0,0.0\n EDXY  10.0,0.0\n", "alone.bmi",
                   true};
  std::string path;
  ASSERT_TRUE(BringIn(c, path));
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  Run("AcFileSave");
  EXPECT_EQ(SaveDialogs(), 0);
  EXPECT_TRUE(responder().shown.empty());
  TMDIChild back;
  ASSERT_EQ(ReadDrawingV8(back, Path("alone.ra8")), 1);
  EXPECT_EQ(back.ElementCount, 1);
  EXPECT_FALSE(doc->Modified);
}

TEST_F(IncomingFilesTest, ClosingWithYesAsksForANameInsteadOfReplacing) {
  const std::string own = Path("part.ra8");
  const std::string ownBytes = WriteOwnDrawing(own);
  std::string path;
  ASSERT_TRUE(BringIn(kCases[5], path));
  ASSERT_EQ(form().MDIChildCount(), 1);

  // Yes to "save?", then the save dialog cancelled: the window stays.
  responder().QueueAnswer(platform::IDYES);
  responder().QueueDialogCancel();
  Run("AcFileClose");
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_EQ(IncomingFileBytes(own), ownBytes);

  // Yes, another name: written there, the window goes, the old drawing stays.
  responder().QueueAnswer(platform::IDYES);
  responder().QueueDialogText(Path("other.ra8"));
  Run("AcFileClose");
  EXPECT_EQ(form().MDIChildCount(), 0);
  EXPECT_EQ(IncomingFileBytes(own), ownBytes);
  TMDIChild back;
  ASSERT_EQ(ReadDrawingV8(back, Path("other.ra8")), 1);
  EXPECT_EQ(back.ElementCount, 1);
}

// ---- what is not a file a reader can use

TEST_F(IncomingFilesTest, PipesAndHugeFilesAreRefusedBeforeTheyAreRead) {
  // A pipe nobody writes to: opening it for reading would wait for ever.
  const std::string pipe = Path("pipe.dxf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A sparse file of 2 GB: no reader gets it.
  const std::string huge = Path("huge.nc");
  {
    std::ofstream(huge, std::ios::binary) << "G01 X1.\n";
  }
  fs::resize_file(huge, std::uintmax_t{2} << 30);

  struct Read {
    const char* item;
    std::string path;
    bool chooser;  // the load-method question comes first
    std::size_t messages = 1;
  } reads[] = {{"DXFReadExItem", pipe, true}, {"DWGReadItem", pipe, true},   {"DXFReadItem", pipe, true},
               {"JwwReadItem", pipe, true},   {"NcReadItem", pipe, false},   {"NcReadItem", huge, false},
               // BMI read passes over what is not a file, as over a file that is not there.
               {"BMIReadItem", pipe, false, 0}};
  for (const Read& r : reads) {
    SCOPED_TRACE(std::string(r.item) + " " + r.path);
    responder().shown.clear();
    responder().QueueDialogText(r.path);
    if (r.chooser) {
      platform::DialogAnswer chooser;
      chooser.result = LM_NEW_FILE;
      responder().QueueDialog(chooser);
    }
    ClickItem(form(), r.item);
    platform::Application::ProcessMessages();
    EXPECT_EQ(form().MDIChildCount(), 0);
    ASSERT_EQ(responder().shown.size(), r.messages);
    if (r.messages) {
      EXPECT_NE(responder().shown[0].text.find(r.path), std::string::npos);
    }
  }
  // File > Open of either: refused, nothing remembered. The pipe is said
  // to be no file (not a file that is missing), and so is a pipe named as
  // a drawing of our own.
  const std::string pipeDrawing = Path("pipe.ra8");
  ASSERT_EQ(::mkfifo(pipeDrawing.c_str(), 0600), 0);
  // A drawing of our own goes through the same door: 2 GB of it is refused
  // before a window opens, as a foreign file of that size is.
  const std::string hugeDrawing = Path("huge.ra8");
  {
    std::ofstream(hugeDrawing, std::ios::binary) << "x";
  }
  fs::resize_file(hugeDrawing, std::uintmax_t{2} << 30);
  for (const std::string& path : {pipe, huge, pipeDrawing, hugeDrawing}) {
    responder().shown.clear();
    FileOpen(form(), path);
    EXPECT_EQ(form().MDIChildCount(), 0);
    ASSERT_EQ(responder().shown.size(), 1u) << path;
    EXPECT_NE(responder().shown[0].text.find(path), std::string::npos);
    const bool isHuge = path == huge || path == hugeDrawing;
    EXPECT_NE(responder().shown[0].text.find(platform::Jp(isHuge ? "ファイルが大きすぎるため読み込めません。"
                                                                 : "ファイルではないため読み込めません。")),
              std::string::npos)
        << responder().shown[0].text;
  }
  EXPECT_TRUE(form().MRUFiles.Items().empty());
}

// ---- files cut short

struct Whole {
  const char* name;
  std::string source;  // a corpus file; empty: written by `write`
  const char* ext;
  int (*write)(TMDIChild&, std::string_view) = nullptr;
};

int V8(TMDIChild& d, std::string_view p) { return WriteDrawingV8(d, p); }
int V7(TMDIChild& d, std::string_view p) { return WriteDrawingV7(d, p); }
int V4(TMDIChild& d, std::string_view p) { return WriteDrawingV4(d, p); }

// Where a file is cut short: seventeen even steps through it (the first an
// empty file) and a few bytes before its end.
std::vector<std::size_t> CutPoints(std::size_t size) {
  std::vector<std::size_t> cuts;
  for (int k = 0; k <= 16; ++k) cuts.push_back(size * static_cast<std::size_t>(k) / 17);
  for (std::size_t back : {1, 2, 7, 40}) cuts.push_back(size - back);
  return cuts;
}

// Every cut of a file either opens the whole drawing without a word or says
// that the file is damaged, and then it is not among the recent files.
TEST_F(IncomingFilesTest, EveryCutOfAFileReadsItWholeOrSaysItIsDamaged) {
  const Whole files[] = {
      {"DXF", kData + "/dwg-dxf/r12/Constraints.dxf", ".dxf"},
      {"JWW", kData + "/jww/jww-diff/jww-1.jww", ".jww"},
      {"JWS", kData + "/jww/jw_cad-parts/文字部品/scale.jws", ".jws"},
      {"SXF", kData + "/sxf/ezsxf/D0LS004Z.SFC", ".sfc"},
      // NC programs need no end mark: their cuts are classified in
      // ThreeHundredCutsOfAFileReadItWholeOrSayItIsDamaged.
      {"DWG R10", kData + "/dwg-dxf/r10/entities.dwg", ".dwg"},
      {"DWG R12", kData + "/dwg-dxf/r11/entities-2d.dwg", ".dwg"},
      {"DWG R14", kData + "/dwg-dxf/r14/Leader.dwg", ".dwg"},
      {"DWG 2000", kData + "/dwg-dxf/2000/entities-2d.dwg", ".dwg"},
      {"DWG 2004", kData + "/dwg-dxf/2004/Line.dwg", ".dwg"},
      {"DWG 2007", kData + "/dwg-dxf/2007/Line.dwg", ".dwg"},
      {"DWG 2010", kData + "/dwg-dxf/2010/Line.dwg", ".dwg"},
      {"DWG 2013", kData + "/dwg-dxf/2013/Line.dwg", ".dwg"},
      {"DWF", kData + "/dwf/aspose-cad-java/for_layers_test.dwf", ".dwf"},
      {"RA8", "", ".ra8", &V8},
      {"RO7", "", ".RO7", &V7},
      {"DO4", "", ".DO4", &V4},
  };
  int ran = 0;
  for (const Whole& f : files) {
    SCOPED_TRACE(f.name);
    std::string bytes;
    // Where a version-4 record ends: that drawing with its first k
    // elements. The format has no end mark and takes up to three bytes
    // after its last record as no record, so a cut there and up to three
    // bytes further reads a whole drawing of fewer elements.
    std::vector<std::size_t> v4Ends;
    if (f.write) {
      auto made = [&](int elements) {
        TMDIChild doc;
        for (int i = 0; i < std::min(elements, 40); ++i) doc.AddLine(2, 0, 1, 0, i, 20, i, 0);
        if (elements > 40) doc.AddText(3, 1, 1, 0, 2.5, "abc", "", 0, 0);
        const std::string path = Path(std::string("made") + f.ext);
        EXPECT_EQ(f.write(doc, path), 1);
        const std::string b = IncomingFileBytes(path);
        fs::remove(path);
        return b;
      };
      bytes = made(41);
      if (f.write == &V4)
        for (int k = 0; k <= 41; ++k) v4Ends.push_back(made(k).size());
    } else {
      if (!fs::exists(f.source)) continue;
      bytes = IncomingFileBytes(f.source);
    }
    ++ran;
    // The whole file: opens without a word; its element count is the measure.
    const std::string whole = Path(std::string("whole") + f.ext);
    std::ofstream(whole, std::ios::binary) << bytes;
    // The note of kinds a reader leaves out (an SXF file's hatches) is no
    // word about damage.
    auto damageTold = [&] {
      auto& shown = responder().shown;
      const std::string note = GetLangText(&form(), 0xF11100, "");
      shown.erase(std::remove_if(shown.begin(), shown.end(),
                                 [&](const auto& m) { return m.text.find(note) != std::string::npos; }),
                  shown.end());
      return !shown.empty();
    };
    responder().shown.clear();
    FileOpen(form(), whole);
    ASSERT_FALSE(damageTold()) << responder().shown[0].text;
    ASSERT_NE(ActiveDrawingWindow(), nullptr);
    const int full = ActiveDrawingWindow()->ElementCount;
    ASSERT_GT(full, 0);

    for (std::size_t cut : CutPoints(bytes.size())) {
      SCOPED_TRACE(cut);
      const std::string path = WriteCut(bytes, cut, f.ext);
      responder().shown.clear();
      const int windows = form().MDIChildCount();
      FileOpen(form(), path);
      const bool opened = form().MDIChildCount() > windows;
      const int got = opened ? ActiveDrawingWindow()->ElementCount : 0;
      const std::vector<std::string> recent = form().MRUFiles.Items();
      const bool remembered =
          std::find_if(recent.begin(), recent.end(), [&](const std::string& r) {
            return fs::path(r).filename() == fs::path(path).filename();
          }) != recent.end();
      const bool untellable = std::any_of(v4Ends.begin(), v4Ends.end(),
                                          [&](std::size_t end) { return cut >= end && cut <= end + 3; });
      if (!damageTold() && untellable) {
        EXPECT_TRUE(opened) << "a version-4 drawing cut between records reads";
      } else if (!damageTold()) {
        EXPECT_TRUE(opened && got == full) << "opened silently with " << got << " of " << full;
        EXPECT_TRUE(remembered);
      } else {
        EXPECT_FALSE(remembered) << responder().shown[0].text;
      }
    }
    CloseAllDrawings();
  }
  if (ran == 0) GTEST_SKIP() << "the corpus in " << kData << " is not there";
}

// Three hundred cuts of one file each, through File > Open (BMI through the
// convert menu): every cut reads the whole drawing without a word or says
// that the file is damaged. An NC program tells only a last line left
// broken; JWW and the native drawing check their records as they go.
// Where the format has no mark of its end, a cut that falls exactly between
// two records reads as a whole file of fewer records (README, "What it does
// not do yet"): those cut points, and only those, may open silently shorter.
struct Dense {
  const char* name;
  std::string source;  // a corpus file; empty: `made` is the file
  const char* ext;
  bool byMenu = false;
  // The offsets where a record ends (and a cut cannot be told), for
  // formats without an end mark.
  std::vector<std::size_t> (*boundaries)(const std::string& bytes) = nullptr;
  const std::string* made = nullptr;
  int minTold = 250;  // of the 300 cuts, told at least
};

// Where an NC program may be cut without a reader knowing: a program needs
// no end mark, so every cut that leaves its last line looking whole (at a
// line end, after a digit, a point, a blank or a closed comment) is one.
// Only a last line left inside a comment or right after a word's letter
// (or its sign) shows the cut.
std::vector<std::size_t> NcUntellableCuts(const std::string& bytes) {
  std::vector<std::size_t> cuts;
  for (std::size_t k = 0; k <= bytes.size(); ++k) {
    const std::size_t start = k == 0 ? 0 : bytes.rfind('\n', k - 1) == std::string::npos ? 0 : bytes.rfind('\n', k - 1) + 1;
    const std::string line = bytes.substr(start, k - start);
    const bool inComment = line.rfind('(') != std::string::npos &&
                           (line.rfind(')') == std::string::npos || line.rfind(')') < line.rfind('('));
    const char last = line.empty() ? '\n' : line.back();
    const char before = line.size() < 2 ? ' ' : line[line.size() - 2];
    const bool bare = (last >= 'A' && last <= 'Z') || ((last == '-' || last == '.') && before >= 'A' && before <= 'Z');
    if (line.find('%') != std::string::npos || !(inComment || bare)) cuts.push_back(k);
  }
  return cuts;
}

// Where the records of a BMI file start: the lines that do not begin with
// a blank (a keyword record's properties and the cards that continue a
// record of cards do).
std::vector<std::size_t> BmiRecordStarts(const std::string& bytes) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\n' && bytes[i + 1] != ' ') starts.push_back(i + 1);
  starts.push_back(bytes.size());
  return starts;
}

// An 80-column card with its texts at 1-based columns.
std::string BmiCard(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string c(80, ' ');
  for (const auto& [col, text] : parts) c.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  return c + "\n";
}

TEST_F(IncomingFilesTest, ThreeHundredCutsOfAFileReadItWholeOrSayItIsDamaged) {
  // The native drawing: the sizes of the same drawing with its first k
  // elements are where its records end.
  auto nativeDrawing = [&](int elements, std::string& bytes) {
    TMDIChild doc;
    for (int i = 0; i < elements; ++i) {
      if (i % 7 == 6) doc.AddText(3, 1, i, 0, 2.5, "abc", "", 0, 0);
      else doc.AddLine(2, 0, 1, 0, i, 20, i, 0);
    }
    const std::string made = Path("made.ra8");
    EXPECT_EQ(WriteDrawingV8(doc, made), 1);
    bytes = IncomingFileBytes(made);
    fs::remove(made);
  };
  static std::vector<std::size_t> recordEnds;
  recordEnds.clear();
  std::string ra8;
  for (int k = 0; k <= 40; ++k) {
    nativeDrawing(k, ra8);
    recordEnds.push_back(ra8.size());
  }
  std::string bmi = "BMI DOUBLE DATA FORMAT\n";
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    bmi += "LINE\n LTYP  3\n STXY  " + n + ".0," + n + ".5\n EDXY  " + std::to_string(i + 20) + ".25,-" + n +
           ".0\n";
    if (i % 5 == 0)
      bmi += "CIRC\n IIPT  2\n RADS  5.0\n CTRP  " + n + ".0,2.0\n SANG  0.0\n EANG  90.0\n";
    if (i % 7 == 0)
      bmi += "DIMI\n ITYP  1\n TXTP  5.0,-5.0\n EXY1  " + n + ".0,0.0\n EXY2  " + std::to_string(i + 10) +
             ".0,0.0\n EAB1  0.0,-1.0\n TEXT 10\n";
  }
  bmi += "CIRC\n RADS  5.0\n CTRP  1.0,2.0\n";
  // The card dialect: single cards, and records of two, three and four cards.
  std::string cards;
  auto e12 = [](std::initializer_list<double> v) {
    std::string s;
    for (double d : v) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%12.5E", d);
      s += buf;
    }
    return s;
  };
  for (int i = 0; i < 5; ++i) {
    const double x = i * 10;
    cards += BmiCard({{1, "LINE"}, {8, "3"}, {17, e12({x, 0, x + 5, 5})}});
    cards += BmiCard({{1, "ELPS"}, {17, e12({20, 10, 30})}, {60, "0"}});
    cards += BmiCard({{5, e12({x, 0, x + 10, 0, x + 10, 0})}});
    cards += BmiCard({{1, "SPLN"}, {26, "  3"}});
    for (int k = 0; k < 3; ++k) cards += BmiCard({{5, e12({x + k, double(k * k)})}});
    cards += BmiCard({{1, "DIMI"}, {7, " 1"}, {17, " 0"}, {45, e12({x, 5, 0})}});
    cards += BmiCard({{5, e12({x, 0, x + 10, 0, 0, 1})}});
    cards += BmiCard({{5, "10.0"}});
    cards += BmiCard({{1, "SUPT"}, {17, "   0"}, {25, "     0"}, {31, e12({3.5, x, 8})}});
    cards += BmiCard({{5, "skipped"}});
    cards += BmiCard({{5, "ABC"}});
  }

  const Dense files[] = {
      {"NC without a frame", kData + "/nc/camotics/cds.gcode", ".nc", false, &NcUntellableCuts, nullptr, 20},
      {"JWW", kData + "/jww/jww-diff/jww-1.jww", ".jww"},
      {"RA8", "", ".ra8", false, [](const std::string&) { return recordEnds; }, &ra8},
      {"BMI", "", ".bmi", true, &BmiRecordStarts, &bmi},
      {"BMI cards", "", ".bmi", true, &BmiRecordStarts, &cards},
  };
  auto open = [&](const Dense& f, const std::string& path) {
    responder().shown.clear();
    const int windows = form().MDIChildCount();
    if (f.byMenu) {
      responder().QueueDialogText(path);
      ClickItem(form(), "BMIReadItem");
      platform::Application::ProcessMessages();
    } else {
      FileOpen(form(), path);
    }
    return form().MDIChildCount() > windows ? ActiveDrawingWindow()->ElementCount : -1;
  };
  int ran = 0;
  for (const Dense& f : files) {
    SCOPED_TRACE(f.name);
    std::string bytes;
    if (f.source.empty()) {
      bytes = *f.made;
    } else {
      if (!fs::exists(f.source)) continue;
      bytes = IncomingFileBytes(f.source);
    }
    ++ran;
    const std::string whole = Path(std::string("whole") + f.ext);
    std::ofstream(whole, std::ios::binary) << bytes;
    const int full = open(f, whole);
    ASSERT_TRUE(responder().shown.empty()) << responder().shown[0].text;
    ASSERT_GT(full, 0);
    const std::vector<std::size_t> ends = f.boundaries ? f.boundaries(bytes) : std::vector<std::size_t>{};
    int told = 0;
    for (int k = 0; k < 300; ++k) {
      const std::size_t cut = bytes.size() * static_cast<std::size_t>(k) / 300;
      SCOPED_TRACE(cut);
      const std::string path = WriteCut(bytes, cut, f.ext);
      const int got = open(f, path);
      if (!responder().shown.empty()) {
        ++told;
      } else if (got != full) {
        const bool boundary = cut == 0 || std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_TRUE(boundary) << "opened silently with " << got << " of " << full;
      }
      fs::remove(path);
      CloseAllDrawings();
    }
    EXPECT_GT(told, f.minTold);
    CloseAllDrawings();
  }
  if (ran == 0) GTEST_SKIP() << "the corpus in " << kData << " is not there";
}

// The convert menu's reads through the CAD library (DXF rescue read of text
// and binary DXF, DWF read of 3D packages): every cut either reads the whole
// drawing without a word or says that the file is damaged. These commands
// never touch the recent files. One 3D package's model comes in as no
// element at all: the whole file says that it brought nothing, and so must
// every cut of it.
struct ByMenu {
  const char* name;
  std::string source;
  const char* ext;   // the name the cut copies get: the readers go by it
  const char* item;  // the convert menu's command
  bool empty = false;  // the whole file brings no element
};

TEST_F(IncomingFilesTest, EveryCutThroughTheConvertMenuReadsItWholeOrSaysItIsDamaged) {
  const ByMenu files[] = {
      {"DXF text, rescue read", kData + "/dwg-dxf/2000/entities-2d.dxf", ".dxf", "DXFReadExItem"},
      {"DXF binary 2018, rescue read", kData + "/dwg-dxf/example_2018.dxfb", ".dxf", "DXFReadExItem"},
      {"DXF binary 2000, rescue read", kData + "/dwg-dxf/example_2000.dxfb", ".dxf", "DXFReadExItem"},
      {"DWF 3D", kData + "/dwf/dwf-toolkit-samples/3DPublishOut_v0620.dwf", ".dwf", "DWFReadItem", true},
      {"DWF 3D press", kData + "/dwf/dwf-toolkit-samples/Arbor_Press_3D_v0601.dwf", ".dwf", "DWFReadItem"},
  };
  // Convert > (command), a new drawing; the number of its elements, or -1
  // when no window opened.
  auto read = [&](const ByMenu& f, const std::string& path) {
    responder().QueueDialogText(path);
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;
    responder().QueueDialog(chooser);
    const int windows = form().MDIChildCount();
    ClickItem(form(), f.item);
    platform::Application::ProcessMessages();
    return form().MDIChildCount() > windows ? ActiveDrawingWindow()->ElementCount : -1;
  };
  int ran = 0;
  for (const ByMenu& f : files) {
    SCOPED_TRACE(f.name);
    if (!fs::exists(f.source)) continue;
    ++ran;
    const std::string bytes = IncomingFileBytes(f.source);
    const std::string whole = Path(std::string("whole") + f.ext);
    std::ofstream(whole, std::ios::binary) << bytes;
    // Besides the kinds the drawing did not receive (told after every read
    // that leaves some out), what is said of a file says it is damaged.
    const std::string leftOutLead = platform::Jp("次の図形は読み込んでいません（種類: 数）。");
    auto saidDamaged = [&] {
      for (const auto& m : responder().shown)
        if (m.text.find(leftOutLead) == std::string::npos) return true;
      return false;
    };
    responder().shown.clear();
    const int full = read(f, whole);
    if (f.empty) {
      ASSERT_EQ(responder().shown.size(), 1u);
      ASSERT_NE(responder().shown[0].text.find(platform::Jp("図形がありません。")), std::string::npos);
    } else {
      ASSERT_FALSE(saidDamaged()) << responder().shown[0].text;
      ASSERT_GT(full, 0);
    }

    for (std::size_t cut : CutPoints(bytes.size())) {
      SCOPED_TRACE(cut);
      const std::string path = WriteCut(bytes, cut, f.ext);
      responder().shown.clear();
      const int got = read(f, path);
      if (!saidDamaged()) {
        EXPECT_FALSE(f.empty) << "an empty drawing opened without a word";
        EXPECT_EQ(got, full) << "read silently in part";
      }
    }
    EXPECT_TRUE(form().MRUFiles.Items().empty());
    CloseAllDrawings();
  }
  if (ran == 0) GTEST_SKIP() << "the corpus in " << kData << " is not there";
}

// A damaged drawing of our own is told once for one File > Open: here
// records whose kind byte became one that is read but never drawn, on the
// current layer and on another page, so both passes of the first repaint
// meet them.
TEST_F(IncomingFilesTest, ADamagedDrawingIsToldOnceForOneOpen) {
  TMDIChild doc;
  FillSampleDrawing(doc);
  for (int page : {0, 1}) {
    doc.CurrentPage = page;
    for (int i = 0; i < 2; ++i) {
      const int k = doc.AddLine(2, 0, 1, 0, i, 20, i, 0);
      doc.Elements[static_cast<std::size_t>(k)].Kind = EK_FILE_ONLY_50;
    }
  }
  doc.Pages[1].Shown = 1;
  const std::string path = Path("damaged.ra8");
  ASSERT_EQ(WriteDrawingV8(doc, path), 1);
  responder().shown.clear();
  FileOpen(form(), path);
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "Refresh() Erroe...");
}

}  // namespace
}  // namespace qz
