// What an import tells of the kinds it leaves out, through the real main
// window: File > Open of a DXF names the rescue read (Convert > DXF rescue
// read) only for the kinds that road really brings, kind by kind; the
// CAD library's road (DWG, DWF and the rescue read itself) tells its own
// left-out kinds. The DXF files are made by ezdxf in the test; the DWG is
// an outside file whose DXF twin ezdxf counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/files/incoming_files.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ClickItem;
using testing_support::ElementKinds;
using testing_support::FileOpen;

std::string LeftOutPython() {
  static const std::string found = [] {
    const std::string py = platform::FindProgram("/usr/bin/python3");
    if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return std::string();
    return py;
  }();
  return found;
}

/// What a message says was left out: "KIND: N" lines, and the kinds the
/// rescue-read line names.
struct Told {
  std::map<std::string, long> left;
  std::vector<std::string> rescued;
  bool hint = false;  // the rescue read is named at all
};

Told ReadTold(const std::string& message) {
  Told t;
  const std::string rescueLead = platform::Jp("次の種類は 互換 > DXF救済読み込み で読み込めます：");
  t.hint = message.find(platform::Jp("DXF救済読み込み")) != std::string::npos;
  std::istringstream in(message);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(rescueLead, 0) == 0) {
      std::string rest = line.substr(rescueLead.size());
      for (std::size_t from = 0; from <= rest.size();) {
        std::size_t to = rest.find(", ", from);
        if (to == std::string::npos) to = rest.size();
        t.rescued.push_back(rest.substr(from, to - from));
        from = to + 2;
      }
      continue;
    }
    const std::size_t colon = line.rfind(": ");
    if (colon == std::string::npos || colon == 0) continue;
    const std::string count = line.substr(colon + 2);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) continue;
    t.left[line.substr(0, colon)] = std::stol(count);
  }
  return t;
}

class LeftOutKindsTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
    if (ConfigDlg) ConfigDlg->ReadLayerOpen = 1;
  }

  /// Writes `body` (Python with `doc` and `msp` of a new R2018 drawing that
  /// already holds a line from (0,0) to (10,0)) as file `name` through ezdxf.
  std::string MakeDxf(const std::string& name, const std::string& body) {
    const std::string file = Path(name), script = Path(name + ".py");
    std::ofstream(script) << "import ezdxf\n"
                             "doc = ezdxf.new('R2018', setup=True)\n"
                             "msp = doc.modelspace()\n"
                             "msp.add_line((0, 0), (10, 0))\n"
                          << body << "\ndoc.saveas(r'" << file << "')\n";
    const auto r = platform::RunProgram({LeftOutPython(), script}, 60000);
    EXPECT_TRUE(r.ok) << r.message;
    return file;
  }

  std::string Shown() const {
    std::string all;
    for (const auto& m : platform::HeadlessResponder().shown) all += m.text + "\n";
    return all;
  }

  TMDIChild* RescueRead(const std::string& file) {
    responder().QueueDialogText(file);
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;
    chooser.check = true;
    responder().QueueDialog(chooser);
    ClickItem(form(), "DXFReadExItem");
    return ActiveDrawingWindow();
  }

  static long Elements(const TMDIChild& doc) {
    long n = 0;
    for (const auto& [kind, count] : ElementKinds(doc)) n += count;
    return n;
  }
};

// One kind File > Open leaves out beside a line, per file. The rescue read
// is named for the kind exactly when reading the file that way brings more
// than the line; images, wipeouts and polyline widths are not named (the
// rescue read shows the line alone, or the polyline without its width).
TEST_F(LeftOutKindsTest, FileOpenNamesTheRescueReadOnlyForKindsItBrings) {
  if (LeftOutPython().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  struct Case {
    const char* kind;  // as File > Open tells it
    const char* body;
    bool rescueBrings;
    bool checkRescue = true;  // whether the rescue read's elements show it
  } cases[] = {
      {"IMAGE",
       "d = doc.add_image_def(filename='picture.png', size_in_pixel=(64, 32))\n"
       "msp.add_image(d, insert=(50, 60), size_in_units=(20, 10))",
       false},
      {"WIPEOUT", "msp.add_wipeout([(30, 60), (40, 60), (40, 70), (30, 70)])", false},
      {"POLYLINE width", "msp.add_lwpolyline([(80, 0), (100, 0), (100, 20)], dxfattribs={'const_width': 0.8})",
       false, false},
      {"SPLINE", "msp.add_spline([(0, 30), (10, 40), (20, 30), (30, 45)])", true},
      {"HATCH",
       "h = msp.add_hatch(color=3)\n"
       "h.paths.add_polyline_path([(50, 30), (70, 30), (70, 50), (50, 50)], is_closed=True)",
       true},
      {"LEADER", "msp.add_leader([(0, 60), (10, 70), (20, 70)])", true},
      {"3DFACE", "msp.add_3dface([(20, 0), (30, 0), (30, 10), (20, 10)])", true},
      {"TRACE", "msp.add_trace([(0, 10), (10, 10), (0, 12), (10, 12)])", true},
      {"XLINE", "msp.add_xline((0, 0), (1, 1))", false},
      // An attribute definition of the drawing itself, without a default
      // value: nothing to show on either road.
      {"ATTDEF", "msp.add_attdef('TAG', (0, 20), dxfattribs={'height': 2.5})", false},
      {"MLINE", "msp.add_mline([(0, 20), (10, 20), (10, 30)])", true},
      {"TOLERANCE",
       "msp.new_entity('TOLERANCE', dxfattribs={'dimstyle': 'Standard', 'insert': (0, 20),"
       " 'content': '{\\\\Fgdt;j}%%v1'})",
       true},
      {"HELIX",
       "msp.add_helix(radius=5, pitch=2, turns=3)",
       true},
      {"MPOLYGON",
       "p = msp.add_mpolygon(color=2)\n"
       "p.paths.add_polyline_path([(50, 30), (70, 30), (70, 50)], is_closed=True)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string name = std::string("kind_") + c.kind + ".dxf";
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    const std::string file = MakeDxf(name, c.body);
    responder().Reset();
    FileOpen(form(), file);
    const Told told = ReadTold(Shown());
    ASSERT_EQ(told.left.count(c.kind), 1u) << Shown();
    EXPECT_EQ(told.left.at(c.kind), 1);
    EXPECT_EQ(told.hint, c.rescueBrings) << Shown();
    EXPECT_EQ(told.rescued, c.rescueBrings ? std::vector<std::string>{c.kind} : std::vector<std::string>{})
        << Shown();
    if (!c.checkRescue) continue;
    // What the rescue read makes of the same file: the line, and the
    // kind's own elements when it brings them.
    responder().Reset();
    TMDIChild* doc = RescueRead(file);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Elements(*doc) > 1, c.rescueBrings) << Elements(*doc) << " elements";
  }
}

// Several kinds left out at once: the message lists each with its count
// and names, in the order the file holds them, only those the rescue read
// brings.
TEST_F(LeftOutKindsTest, TheRescueLineNamesEachKindItBringsAmongOthers) {
  if (LeftOutPython().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const std::string file = MakeDxf("mixed.dxf",
                                   "d = doc.add_image_def(filename='picture.png', size_in_pixel=(64, 32))\n"
                                   "msp.add_image(d, insert=(50, 60), size_in_units=(20, 10))\n"
                                   "msp.add_spline([(0, 30), (10, 40), (20, 30), (30, 45)])\n"
                                   "msp.add_wipeout([(30, 60), (40, 60), (40, 70), (30, 70)])\n"
                                   "msp.add_spline([(0, 50), (10, 60), (20, 50)])\n"
                                   "h = msp.add_hatch(color=3)\n"
                                   "h.paths.add_polyline_path([(50, 30), (70, 30), (70, 50)], is_closed=True)");
  FileOpen(form(), file);
  ASSERT_EQ(responder().shown.size(), 1u);
  const Told told = ReadTold(Shown());
  EXPECT_EQ(told.left, (std::map<std::string, long>{{"IMAGE", 1}, {"SPLINE", 2}, {"WIPEOUT", 1}, {"HATCH", 1}}))
      << Shown();
  EXPECT_EQ(told.rescued, (std::vector<std::string>{"SPLINE", "HATCH"})) << Shown();
}

// r14/Leader.dwg holds five images in model space (its DXF twin, read by
// ezdxf, counts them): File > Open brings the rest and tells "IMAGE: 5",
// as File > Open of a DXF tells its left-out kinds, without sending the
// user to a road that reads no more of it.
TEST_F(LeftOutKindsTest, FileOpenOfADwgTellsTheKindsItLeavesOut) {
  const std::string dwg = QZ_SHARED_TESTDATA "/dwg-dxf/r14/Leader.dwg";
  const std::string twin = QZ_SHARED_TESTDATA "/dwg-dxf/r14/Leader.dxf";
  if (!fs::exists(dwg) || !fs::exists(twin)) GTEST_SKIP() << "outside test files missing: " << dwg;
  long images = 5;
  if (!LeftOutPython().empty()) {
    const auto r = platform::RunProgram(
        {LeftOutPython(), "-c",
         "import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\n"
         "open(sys.argv[2],'w').write(str(len(d.modelspace().query('IMAGE'))))",
         twin, Path("images.txt")},
        60000);
    ASSERT_TRUE(r.ok) << r.message;
    std::ifstream(Path("images.txt")) >> images;
  }
  FileOpen(form(), dwg);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Elements(*doc), 17);
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string& message = responder().shown[0].text;
  EXPECT_EQ(message.rfind(dwg + "\n", 0), 0u) << message;
  EXPECT_NE(message.find(platform::Jp("次の図形は読み込んでいません（種類: 数）。")), std::string::npos);
  const Told told = ReadTold(message);
  EXPECT_EQ(told.left, (std::map<std::string, long>{{"IMAGE", images}})) << message;
  EXPECT_FALSE(told.hint) << message;
}

// The rescue read (the CAD library's road for DXF) tells what it leaves
// out as well: images and wipeouts, counted.
TEST_F(LeftOutKindsTest, TheRescueReadTellsTheKindsItLeavesOut) {
  if (LeftOutPython().empty()) GTEST_SKIP() << "python3-ezdxf missing: the files are made by ezdxf";
  const std::string file = MakeDxf("pictures.dxf",
                                   "d = doc.add_image_def(filename='picture.png', size_in_pixel=(64, 32))\n"
                                   "for i in range(3):\n"
                                   "    msp.add_image(d, insert=(50 * i, 60), size_in_units=(20, 10))\n"
                                   "msp.add_wipeout([(30, 60), (40, 60), (40, 70), (30, 70)])\n"
                                   "msp.add_circle((5, 5), 3)");
  TMDIChild* doc = RescueRead(file);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Elements(*doc), 2);
  ASSERT_EQ(responder().shown.size(), 1u);
  const Told told = ReadTold(responder().shown[0].text);
  EXPECT_EQ(told.left, (std::map<std::string, long>{{"IMAGE", 3}, {"WIPEOUT", 1}})) << responder().shown[0].text;
  EXPECT_FALSE(told.hint);
}

}  // namespace
}  // namespace qz
