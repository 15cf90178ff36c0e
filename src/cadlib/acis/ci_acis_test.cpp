// ACIS solids: the SAT text preparation and record access, the binary
// form, and the solids of the outside DXF samples, whose edge wireframes
// must lie on the surfaces their faces declare.
#include "cadlib/acis/ci_acis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/base/ci_vector.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

TEST(SATText, DecodingOfTheScrambledForm) {
  EXPECT_EQ(TciSATParser::DecodeLine(" >"), " a");
  // '^' decodes to 'A': the byte after it is dropped.
  EXPECT_EQ(TciSATParser::DecodeLine("^ "), "A");
  EXPECT_EQ(TciSATParser::DecodeLine("=0;&"), "body");
  EXPECT_EQ(TciSATParser::DecodeLine("koo nll n o"), "400 133 1 0");
}

TEST(SATText, HeaderVersionFollowsTheBodyLayout) {
  struct Case {
    const char* header;
    const char* body;
    int version;
  } cases[] = {
      {"700 0 1 0", "body $-1 -1 $-1 $1 $-1 $-1 #", 700},
      {"700 0 1 0", "body $-1 $1 $-1 $-1 #", 199},
      {"x 0 1 0", "body $-1 -1 $-1 $1 $-1 $-1 #", 200},
      {"x 0 1 0", "body $-1 $1 $-1 $-1 #", 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TciDXFConverter conv;
    TciSATParser p(&conv);
    p.SetLines({c.header, c.body, "lump $-1 $-1 $-1 $0 #"});
    ASSERT_TRUE(p.Prepare(false));
    EXPECT_EQ(p.GetVersion(), c.version);
    // Data from a drawing: a placeholder line from version 200 on.
    if (c.version >= 200) {
      EXPECT_EQ(p.Lines()[0], "ACIS File Header");
      EXPECT_EQ(p.BodyLines(), (std::vector<int32_t>{1}));
    } else {
      EXPECT_EQ(p.Lines()[0].rfind("body", 0), 0u);
      EXPECT_EQ(p.BodyLines(), (std::vector<int32_t>{0}));
    }
  }
  // Stand-alone data keeps its first body at line 0.
  TciDXFConverter conv;
  TciSATParser p(&conv);
  p.SetLines({"700 0 1 0", "body $-1 -1 $-1 $1 $-1 $-1 #"});
  ASSERT_TRUE(p.Prepare(true));
  EXPECT_EQ(p.BodyLines(), (std::vector<int32_t>{0}));
  EXPECT_EQ(p.Lines()[0].rfind("body", 0), 0u);
  // No body: nothing to read.
  p.SetLines({"700 0 1 0", "lump $-1 #"});
  EXPECT_FALSE(p.Prepare(true));
}

TEST(SATText, JoiningPointersAndTokens) {
  TciDXFConverter conv;
  TciSATParser p(&conv);
  p.SetLines({"400 0 1 0", "body $-1 $1 $-1 $-1 #", "coedge $-1 $1", "  $5 $4 $3", " forward #",
              "point $-1 1 2.5 -3 #", "coedge $-1 $3 $2 $1 $7 forward #"});
  ASSERT_TRUE(p.Prepare(true));
  ASSERT_EQ(p.Lines().size(), 4u);
  EXPECT_EQ(p.Lines()[1], "coedge $-1 $1 $5 $4 $3 forward #");
  p.SetStatus(true);
  // A coedge whose next pointer is itself.
  int self = p.PtRecFindByIndex(3, p.CheckIndex(3), {"coedge"}, 1, true, false);
  EXPECT_EQ(self, 3);
  EXPECT_TRUE(p.GetStatus());
  EXPECT_EQ(p.PtRecFindByIndex(3, p.CheckIndex(3), {"coedge"}, 1, false, false), -1);
  EXPECT_FALSE(p.GetStatus());
  p.SetStatus(true);
  TFPoint pt = p.GetPoint(2);
  EXPECT_DOUBLE_EQ(pt.X, 1);
  EXPECT_DOUBLE_EQ(pt.Y, 2.5);
  EXPECT_DOUBLE_EQ(pt.Z, -3);
  EXPECT_EQ(p.GetNameValueOfString(1), "coedge");

  std::size_t pos = 0;
  double a, b;
  p.ReadInterval("I I ", pos, a, b);
  EXPECT_EQ(a, cnstBrepUnboundedBelow);
  EXPECT_EQ(b, cnstBrepUnboundedAbove);
  pos = 0;
  p.ReadInterval("F 0 F 10 ", pos, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(p.GetSubString("a b c", 2), "");
  EXPECT_EQ(p.GetSubString("a b c", 5), " ");
  EXPECT_EQ(p.GetSubString("a b c", 1), "b");
}

TEST(SATText, RecordNamesTokensAndTheDelimiter) {
  TciDXFConverter conv;
  TciSATParser p(&conv);
  p.SetLines({"body\t$-1 $1 #", "coedge $-1 $3 $2 forward #", "point $-1 1 2.5 -3 #"});
  EXPECT_EQ(p.GetSATStringsCount(), 3);
  // The name check sets the status and gives the index back.
  EXPECT_EQ(p.CheckSatName(1, {"edge", "coedge"}), 1);
  EXPECT_TRUE(p.GetStatus());
  EXPECT_EQ(p.CheckSatName(1, {"Coedge", "loop"}), 1);
  EXPECT_FALSE(p.GetStatus()) << "names compare with their case";
  p.SetStatus(true);
  EXPECT_EQ(TciSATParser::GetPosNext("forward", "coedge $-1 forward #"), 18u);
  EXPECT_EQ(TciSATParser::GetPosNext("reversed", "coedge $-1 forward #"), 0u);
  // Tokens with their verdict: a number, a word that is none, the end.
  struct Case {
    const char* text;
    int floatResult;
    double value;
  } cases[] = {{"2.5 ", 1, 2.5}, {"+1e3 ", 1, 1000}, {"forward ", 0, 0}, {"", -1, 7}, {"12", -1, 7}};
  for (const Case& c : cases) {
    std::size_t pos = 0;
    double v = 7;
    EXPECT_EQ(p.ReadParamAsFloat(c.text, pos, v), c.floatResult) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(pos, c.floatResult < 0 ? 0u : std::strlen(c.text)) << c.text;
  }
  std::size_t pos = 0;
  int32_t n = 0;
  std::string word;
  EXPECT_EQ(p.ReadParamAsInteger("-4 x3 $7 ", pos, n), 1);
  EXPECT_EQ(n, -4);
  EXPECT_EQ(p.ReadParamAsInteger("-4 x3 $7 ", pos, n), 0);
  EXPECT_EQ(p.ReadParamAsString("-4 x3 $7 ", pos, word), 1);
  EXPECT_EQ(word, "$7");
  EXPECT_EQ(p.ReadParamAsString("-4 x3 $7 ", pos, word), -1);
  // Another delimiter: the lines follow, and the clear form shows spaces.
  p.ChangeDelimiter(';');
  EXPECT_EQ(p.Delimiter(), ';');
  EXPECT_EQ(p.Lines()[1], "coedge;$-1;$3;$2;forward;#");
  EXPECT_EQ(p.GetSATStringsClear(1), "coedge $-1 $3 $2 forward #");
  EXPECT_EQ(p.GetSATString(0), "body$-1;$1;#") << "tabs are taken out";
  EXPECT_EQ(p.GetSATStringsClear(0), "body$-1 $1 #");
  EXPECT_EQ(p.GetNameValueOfString(1), "coedge");
  p.SetStatus(true);
  EXPECT_EQ(p.GetSATStringsClear(9), "");
  EXPECT_TRUE(p.GetStatus()) << "out of range leaves the status alone";
}

// Binary ACIS: tag bytes and their payloads.
struct Sab {
  std::string s = "ACIS BinaryFile";
  Sab& tag(uint8_t t) {
    s.push_back(char(t));
    return *this;
  }
  Sab& str(uint8_t t, const std::string& v) {
    tag(t).tag(uint8_t(v.size()));
    s += v;
    return *this;
  }
  Sab& i32(uint8_t t, int32_t v) {
    tag(t);
    for (int k = 0; k < 4; ++k) s.push_back(char(uint32_t(v) >> (8 * k)));
    return *this;
  }
  Sab& f64(double v) {
    tag(6);
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
    return *this;
  }
};

TEST(SABToSAT, TagsBecomeFields) {
  Sab b;
  b.str(13, "junk").tag(17);  // before the body: skipped
  b.str(13, "body").i32(12, -1).i32(12, 1).tag(17);
  b.str(14, "straight").str(13, "curve").f64(1.5).str(7, "abc").tag(10).tag(17);
  b.str(14, "intcurve").str(13, "curve").i32(21, 0).i32(21, 0).i32(21, 2).tag(17);
  b.str(13, "point").tag(99).tag(0).tag(17);
  TciSATBinToTxtConv conv(b.s);
  ASSERT_TRUE(conv.Convert(' ', '#'));
  ASSERT_EQ(conv.GetSatStringCount(), 5);
  EXPECT_EQ(conv.GetSatString(0), "ACIS File Header");
  EXPECT_EQ(conv.GetSatString(1), "body $-1 $1 # ");
  EXPECT_EQ(conv.GetSatString(2), "straight-curve 1.5 3 abc reversed # ");
  EXPECT_EQ(conv.GetSatString(3), "intcurve-curve full open periodic # ");
  // An unknown tag passes over one byte; the last tag ends the record
  // without its terminator.
  EXPECT_EQ(conv.GetSatString(4), "point ");
  EXPECT_EQ(conv.GetText().find("\r\n"), std::string("ACIS File Header").size());

  TciSATBinToTxtConv none(std::string("ACIS BinaryFile") + "no bodies here");
  EXPECT_FALSE(none.Convert(' ', '#'));
  TciSATBinToTxtConv text("400 0 1 0\nbody $-1 #\n");
  EXPECT_FALSE(text.Convert(' ', '#'));
}

// A plain-text body: one square face on the plane z = 0, its four edges
// straight, the second coedge reversed.
std::vector<std::string> Square() {
  return {"400 0 1 0",
          "body $-1 $1 $-1 $-1 #",
          "lump $-1 $-1 $2 $0 #",
          "shell $-1 $-1 $-1 $3 $1 #",
          "face $-1 $-1 $4 $2 $-1 $5 forward single #",
          "loop $-1 $-1 $6 $3 #",
          "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #",
          "coedge $-1 $7 $9 $-1 $10 forward $4 $-1 #",
          "coedge $-1 $8 $6 $-1 $11 reversed $4 $-1 #",
          "coedge $-1 $9 $7 $-1 $12 forward $4 $-1 #",
          "coedge $-1 $6 $8 $-1 $13 forward $4 $-1 #",
          "edge $-1 $14 $15 $6 $18 forward #",
          "edge $-1 $15 $16 $7 $18 forward #",
          "edge $-1 $16 $17 $8 $18 forward #",
          "edge $-1 $17 $14 $9 $18 forward #",
          "vertex $-1 $10 $19 #",
          "vertex $-1 $10 $20 #",
          "vertex $-1 $11 $21 #",
          "vertex $-1 $13 $22 #",
          "straight-curve $-1 0 0 0 1 0 0 I I #",
          "point $-1 0 0 0 #",
          "point $-1 1 0 0 #",
          "point $-1 1 1 0 #",
          "point $-1 0 1 0 #"};
}

TEST(ACISEntity, ReadsOnceUntilItsDataChanges) {
  TciDXFConverter conv;
  TciDXF3dSolid solid;
  // The wireframe is drawn with the solid's line-type scale.
  solid.SetLineTypeScale(2.5);
  solid.LoadFromStream("", true);
  EXPECT_TRUE(solid.ProprietaryData.empty());
  std::string text;
  for (const auto& l : Square()) text += l + "\n";
  solid.LoadFromStream(text, true);
  ASSERT_EQ(solid.ProprietaryData.size(), Square().size());
  solid.Loaded(&conv);
  ASSERT_NE(solid.Root(), nullptr);
  const TciBrepRoot* first = solid.Root();
  ASSERT_EQ(solid.GetCount(), 4);
  // The reversed coedge turns its line round: (1,1)-(1,0).
  auto* l = dynamic_cast<TciDXFLine*>(solid.GetEntity(1));
  ASSERT_NE(l, nullptr);
  EXPECT_DOUBLE_EQ(l->Point.Y, 1);
  EXPECT_DOUBLE_EQ(l->Point1.Y, 0);
  for (int i = 0; i < solid.GetCount(); ++i) EXPECT_DOUBLE_EQ(solid.GetEntity(i)->GetLineTypeScale(), 2.5) << i;
  auto* face = first->Bodies[0]->Child<TciBrepLump>(0)->Child<TciBrepShell>(0)->Child<TciBrepFace>(0);
  ASSERT_NE(dynamic_cast<TciBrepPlaneSurface*>(face->Surface.get()), nullptr);
  EXPECT_EQ(face->Child<TciBrepLoop>(0)->Count(), 4);
  solid.Loaded(&conv);
  EXPECT_EQ(solid.Root(), first);
  EXPECT_EQ(solid.GetCount(), 4);
  // New data: read again.
  std::vector<std::string> lines = Square();
  lines.resize(lines.size() - 1);
  lines.push_back("point $-1 0 2 0 #");
  solid.SetProprietaryData(lines);
  EXPECT_EQ(solid.Root(), nullptr);
  solid.Loaded(&conv);
  ASSERT_NE(solid.Root(), nullptr);
  EXPECT_EQ(solid.GetCount(), 4);
}

// The added-entities group of a solid refers to its wireframe (the lines
// themselves, numbered with the drawing's others, not copies), whether
// the drawing numbers entities as it loads or after; clearing the group
// leaves the wireframe to the solid.
TEST(ACISEntity, AddedEntitiesGroupRefersToTheWireframe) {
  std::string text;
  for (const auto& l : Square()) text += l + "\n";
  TciDXFConverter numbering(true), plain;
  for (TciDXFConverter* conv : {&numbering, &plain}) {
    SCOPED_TRACE(conv == &plain ? "plain" : "numbering");
    TciDXF3dSolid solid;
    solid.SetConverter(conv);
    solid.LoadFromStream(text, true);
    solid.Loaded(conv);
    ASSERT_EQ(solid.GetCount(), 4);
    conv->FreeEntitiesWithGeneratedHandles();
    EXPECT_TRUE(solid.GroupCreate(conv));
    ASSERT_NE(solid.GroupGet(), nullptr);
    ASSERT_EQ(solid.GroupGet()->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(solid.GroupGet()->GetEntity(i), solid.GetEntity(i));
      EXPECT_NE(solid.GetEntity(i)->GetHandle(), 0u);
    }
    solid.GroupClear();
    EXPECT_EQ(solid.GroupGet(), nullptr);
    ASSERT_EQ(solid.GetCount(), 4) << "the wireframe stays the solid's";
    EXPECT_NE(solid.GetEntity(3)->GetHandle(), 0u);
  }
}

// A copy takes the source's lines and reads them itself; a whole SAT file
// reads as its text; the entity's box is its wireframe's.
TEST(ACISEntity, CopiesFilesAndBoxes) {
  TciDXFConverter conv;
  TciDXF3dSolid solid;
  solid.SetProprietaryData(Square());
  solid.PlainText = true;
  solid.Loaded(&conv);
  ASSERT_EQ(solid.GetCount(), 4);
  const TFRect box = solid.GetBox();
  EXPECT_DOUBLE_EQ(box.Left, 0);
  EXPECT_DOUBLE_EQ(box.Right, 1);
  EXPECT_DOUBLE_EQ(box.Bottom, 0);
  EXPECT_DOUBLE_EQ(box.Top, 1);

  TciDXF3dSolid copy;
  copy.AssignEntity(solid);
  EXPECT_EQ(copy.ProprietaryData, solid.ProprietaryData);
  EXPECT_EQ(copy.Root(), nullptr);
  copy.Loaded(&conv);
  ASSERT_NE(copy.Root(), nullptr);
  EXPECT_NE(copy.Root(), solid.Root());
  EXPECT_EQ(copy.GetCount(), 4);

  const qz::testing::ScratchFolder scratch("acis-file");
  std::string text;
  for (const auto& l : Square()) text += l + "\r\n";
  {
    std::ofstream out(scratch / "square.sat", std::ios::binary);
    out << text;
  }
  TciDXFBody body;
  body.Separator = '|';
  ASSERT_TRUE(body.LoadFromFile((scratch / "square.sat").string()));
  EXPECT_EQ(body.Separator, ' ');
  EXPECT_TRUE(body.StandAlone);
  EXPECT_EQ(body.ProprietaryData, Square());
  EXPECT_FALSE(body.LoadFromFile((scratch / "missing.sat").string()));
  EXPECT_EQ(body.ProprietaryData, Square());
  body.LoadFromMemory(text.data(), 0, false);  // nothing: the lines stay
  EXPECT_EQ(body.ProprietaryData, Square());
  EXPECT_TRUE(body.StandAlone);
}

TEST(ACISEntity, DamagedDataStopsTheWalkAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> damage;
    int wires;
  } cases[] = {
      {"a helix edge drops the surface", [](auto& l) { l[19] = "helix $-1 #"; }, 0},
      {"a coedge ring that never comes back",
       [](auto& l) { l[10] = "coedge $-1 $9 $8 $-1 $13 forward $4 $-1 #"; }, 4},
      {"a pointer past the end", [](auto& l) { l[12] = "edge $-1 $15 $99 $7 $18 forward #"; }, 1},
      {"a vertex chain in a cycle",
       [](auto& l) {
         l[16] = "vertex $-1 $10 $16 #";
         l[17] = "vertex $-1 $11 $15 #";
       },
       0},
      {"a record cut short", [](auto& l) { l[11] = "edge $-1 $14"; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Square();
    c.damage(lines);
    TciDXFConverter conv;
    TciDXF3dSolid solid;
    solid.PlainText = true;
    solid.StandAlone = true;
    solid.SetProprietaryData(lines);
    solid.Loaded(&conv);
    EXPECT_EQ(solid.GetCount(), c.wires);
    ASSERT_NE(solid.Root(), nullptr);
  }
}

// ---------------------------------------------------------------------------
// The boundary representation's kinds, and the spline geometry of records

TEST(BrepModel, EveryObjectAnswersItsKind) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TciEntityBrep>()> make;
    TciBrepEntities kind;
  } cases[] = {
      {"root", [] { return std::make_unique<TciBrepRoot>(); }, seBrepEntity},
      {"body", [] { return std::make_unique<TciBody>(); }, seBrepEntity},
      {"lump", [] { return std::make_unique<TciBrepLump>(); }, seBrepEntity},
      {"shell", [] { return std::make_unique<TciBrepShell>(); }, seBrepEntity},
      {"subshell", [] { return std::make_unique<TciBrepSubShell>(); }, seBrepEntity},
      {"face", [] { return std::make_unique<TciBrepFace>(); }, seBrepEntity},
      {"loop", [] { return std::make_unique<TciBrepLoop>(); }, seBrepEntity},
      {"wire", [] { return std::make_unique<TciBrepWire>(); }, seBrepEntity},
      {"coedge", [] { return std::make_unique<TciBrepCoEdge>(); }, seBrepEntity},
      {"edge", [] { return std::make_unique<TciBrepEdge>(); }, seBrepEntity},
      {"vertices", [] { return std::make_unique<TciBrepVertices>(); }, seBrepEntity},
      {"plane", [] { return std::make_unique<TciBrepPlaneSurface>(); }, sePlaneSurface},
      {"cone", [] { return std::make_unique<TciBrepConeSurface>(); }, seConeSurface},
      {"sphere", [] { return std::make_unique<TciBrepSphereSurface>(); }, seSphereSurface},
      {"torus", [] { return std::make_unique<TciBrepTorusSurface>(); }, seTorusSurface},
      {"B-spline surface direction", [] { return std::make_unique<TciBrepBs3Surface>(); }, seBrepEntity},
      {"spline surface", [] { return std::make_unique<TciBrepSplineSurface>(); }, seBrepEntity},
      {"exact spline surface", [] { return std::make_unique<TciBrepExactSplineSurface>(); },
       seExactSplineSurface},
      {"interval", [] { return std::make_unique<TciBrepInterval>(); }, seBrepEntity},
      {"ellipse", [] { return std::make_unique<TciBrepEllipsCurve>(); }, seEllipsCurve},
      {"straight", [] { return std::make_unique<TciBrepStraightCurve>(); }, seStraightCurve},
      {"helix", [] { return std::make_unique<TciBrepHelixCurve>(); }, seHelixCurve},
      {"bs2 curve", [] { return std::make_unique<TciBrepBs2Curve>(); }, seBrepEntity},
      {"bs3 curve", [] { return std::make_unique<TciBrepBs3Curve>(); }, seBs3Curve},
      {"intcurve", [] { return std::make_unique<TciBrepIntCurve>(); }, seBrepEntity},
      {"exact curve", [] { return std::make_unique<TciBrepExactCurve>(); }, seExactCurve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TciEntityBrep> object = c.make();
    EXPECT_EQ(int(object->GetBrepEntType()), int(c.kind));
  }
  // The curves and surfaces sit where their readers and users look for them.
  TciBrepExactCurve exact;
  EXPECT_NE(dynamic_cast<TciBrepIntCurve*>(&exact), nullptr);
  EXPECT_NE(dynamic_cast<TciBrepCurve*>(static_cast<TciBrepIntCurve*>(&exact)), nullptr);
  TciBrepExactSplineSurface spline;
  EXPECT_NE(dynamic_cast<TciBrepSplineSurface*>(&spline), nullptr);
  TciBrepHelixCurve helix;
  EXPECT_NE(dynamic_cast<TciBrepInterval*>(&helix), nullptr);
  EXPECT_EQ(helix.Start, cnstBrepUnboundedBelow);
  EXPECT_EQ(helix.End, cnstBrepUnboundedAbove);

  // A shell's wires and subshells go to lists of their own, without owner.
  TciBrepShell shell;
  TciBrepFace* face = shell.Add<TciBrepFace>();
  TciBrepWire* wire = shell.AddWire();
  TciBrepSubShell* sub = shell.AddSubShell();
  EXPECT_EQ(face->Owner, &shell);
  EXPECT_EQ(wire->Owner, nullptr);
  EXPECT_EQ(sub->Owner, nullptr);
  ASSERT_EQ(shell.Count(), 1);
  ASSERT_EQ(shell.Second.size(), 1u);
  ASSERT_EQ(shell.Third.size(), 1u);
  EXPECT_EQ(shell.Second[0].get(), wire);
  EXPECT_EQ(shell.Third[0].get(), sub);
}

// The square of Square() read from `lines`, and its one face.
struct ReadSquare {
  TciDXFConverter conv;
  TciDXF3dSolid solid;
  const TciBrepFace* face = nullptr;
  explicit ReadSquare(const std::vector<std::string>& lines) {
    solid.PlainText = true;
    solid.StandAlone = true;
    solid.SetProprietaryData(lines);
    solid.Loaded(&conv);
    const TciBrepRoot* root = solid.Root();
    if (!root || root->Bodies.empty()) return;
    const TciBody* body = root->Bodies[0].get();
    if (body->Count() == 0 || body->Child<TciBrepLump>(0)->Count() == 0) return;
    const TciBrepShell* shell = body->Child<TciBrepLump>(0)->Child<TciBrepShell>(0);
    if (shell->Count() > 0) face = shell->Child<TciBrepFace>(0);
  }
  const TciBrepEdge* Edge(int i) const {
    const auto* coedge = face->Child<TciBrepLoop>(0)->Child<TciBrepCoEdge>(i);
    return coedge->Count() > 0 ? coedge->Child<TciBrepEdge>(0) : nullptr;
  }
};

// `count` points, the k-th (k, 2k, 3k) in SAT text.
std::string SatPoints(int count, bool weights) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    s += std::to_string(k) + " " + std::to_string(2 * k) + " " + std::to_string(3 * k) + " ";
    if (weights) s += "0.5 ";
  }
  return s;
}

TEST(SATReader, ExactSplineSurfacesReadTheirDirectionsPointsAndWeights) {
  struct Case {
    const char* what;
    const char* header;  // the version as written picks the keyword's field
    std::string content;
    int degrees[2], closures[2], singularities[2];
    std::vector<double> knots[2];
    std::vector<int32_t> multiplicities[2];
    int controls[2];
    bool weights;
  } cases[] = {
      {"nubs, keyword in field 3", "400 0 1 0",
       " exactsur full nubs 3 3 open periodic none high 3 2 0 4 1 1 2 3 0 3 1 3 " + SatPoints(24, false) +
           "0 0 0 0 0 ",
       {3, 3}, {0, 2}, {0, 2}, {{0, 1, 2}, {0, 1}}, {{4, 1, 3}, {3, 3}}, {6, 4}, false},
      {"nubs, keyword in field 2", "300 0 1 0",
       " exactsur nubs 3 3 open periodic none high 3 2 0 4 1 1 2 3 0 3 1 3 " + SatPoints(24, false) +
           "0 0 0 0 0 ",
       {3, 3}, {0, 2}, {0, 2}, {{0, 1, 2}, {0, 1}}, {{4, 1, 3}, {3, 3}}, {6, 4}, false},
      {"nurbs: one token passed over, a weight after each point", "400 0 1 0",
       " exactsur full nurbs 1 2 rational closed unknown low spiral 2 2 0 1 1 1 0 2 1.5 2 " +
           SatPoints(6, true) + "0 0 0 0 0 ",
       {1, 2}, {1, 3}, {1, -1}, {{0, 1}, {0, 1.5}}, {{1, 1}, {2, 2}}, {2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Square();
    lines[0] = c.header;
    lines[6] = "spline-surface $-1 forward {" + c.content + "} I I I I #";
    ReadSquare read(lines);
    ASSERT_NE(read.face, nullptr);
    ASSERT_NE(read.face->Surface, nullptr);
    EXPECT_EQ(read.face->Surface->GetBrepEntType(), seExactSplineSurface);
    const auto* s = dynamic_cast<const TciBrepExactSplineSurface*>(read.face->Surface.get());
    ASSERT_NE(s, nullptr);
    const TciBrepBs3Surface* dirs[2] = {&s->U, &s->V};
    for (int d = 0; d < 2; ++d) {
      SCOPED_TRACE(d == 0 ? "U" : "V");
      EXPECT_EQ(dirs[d]->GetBrepEntType(), seBrepEntity);
      EXPECT_EQ(dirs[d]->Degree, c.degrees[d]);
      EXPECT_EQ(dirs[d]->Closure, c.closures[d]);
      EXPECT_EQ(dirs[d]->Singularity, c.singularities[d]);
      EXPECT_EQ(dirs[d]->Knots, c.knots[d]);
      EXPECT_EQ(dirs[d]->Multiplicities, c.multiplicities[d]);
      EXPECT_EQ(int(dirs[d]->Controls.size()), c.controls[d]);
      EXPECT_TRUE(dirs[d]->Values.empty());
    }
    const int total = c.controls[0] * c.controls[1];
    ASSERT_EQ(int(s->Controls.size()), total);
    for (int k = 0; k < total; ++k) {
      EXPECT_DOUBLE_EQ(s->Controls[std::size_t(k)].X, k);
      EXPECT_DOUBLE_EQ(s->Controls[std::size_t(k)].Y, 2 * k);
      EXPECT_DOUBLE_EQ(s->Controls[std::size_t(k)].Z, 3 * k);
    }
    EXPECT_EQ(s->Weights, c.weights ? std::vector<double>(std::size_t(total), 0.5) : std::vector<double>());
  }
}

TEST(SATReader, IntcurveEdgesKeepTheirBSpline) {
  const std::string cubic = "3 open 2 0 3 1 3 0 0 0 0.25 0.5 0 0.75 -0.5 0 1 0 0 ";
  const std::vector<TFPoint> cubicPoints{{0, 0, 0}, {0.25, 0.5, 0}, {0.75, -0.5, 0}, {1, 0, 0}};
  struct Case {
    const char* what;
    std::string content;
    bool curve;
    int degree, closure;
    std::vector<double> knots;
    std::vector<int32_t> multiplicities;
    std::vector<TFPoint> controls;
    std::vector<double> weights;
  } cases[] = {
      {"exactcur, keyword in field 3", " exactcur full nubs " + cubic + "0 null_surface null_surface nullbs nullbs ",
       true, 3, 0, {0, 1}, {3, 3}, cubicPoints, {}},
      {"exactcur, keyword in field 2", " exactcur nubs " + cubic + "0 null_surface null_surface nullbs nullbs ",
       true, 3, 0, {0, 1}, {3, 3}, cubicPoints, {}},
      {"surfintcur, rational", " surfintcur full nurbs 1 periodic 2 0 1 2 1 1 2 3 0.5 4 5 6 2 0 a b c d ", true, 1,
       2, {0, 2}, {1, 1}, {{1, 2, 3}, {4, 5, 6}}, {0.5, 2}},
      {"int_int_cur, closure word unknown", " int_int_cur full nubs 1 spiral 2 0 1 1 1 1 1 1 2 2 2 ", true, 1, -1,
       {0, 1}, {1, 1}, {{1, 1, 1}, {2, 2, 2}}, {}},
      {"nullbs: no B-spline of its own", " exactcur full nullbs 0 null_surface null_surface ", true, 0, -1, {},
       {}, {}, {}},
      {"another subtype is not read", " parcur full nubs " + cubic, false, 0, 0, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Square();
    lines.push_back("intcurve-curve $-1 forward {" + c.content + "} I I #");  // record 23
    lines[11] = "edge $-1 $14 $15 $6 $23 forward #";
    ReadSquare read(lines);
    ASSERT_NE(read.face, nullptr);
    // The face is not meshed: it loses its surface and keeps its loop.
    EXPECT_EQ(read.face->Surface, nullptr);
    ASSERT_EQ(read.face->Count(), 1);
    ASSERT_EQ(read.face->Child<TciBrepLoop>(0)->Count(), 4);
    const TciBrepEdge* edge = read.Edge(0);
    ASSERT_NE(edge, nullptr);
    if (!c.curve) {
      EXPECT_EQ(edge->Curve, nullptr);
      continue;
    }
    ASSERT_NE(edge->Curve, nullptr);
    EXPECT_EQ(edge->Curve->GetBrepEntType(), seExactCurve);
    const auto* exact = dynamic_cast<const TciBrepExactCurve*>(edge->Curve.get());
    ASSERT_NE(exact, nullptr);
    const TciBrepBs3Curve& b = exact->Spline;
    EXPECT_EQ(b.Degree, c.degree);
    EXPECT_EQ(b.Closure, c.closure);
    EXPECT_EQ(b.Knots, c.knots);
    EXPECT_EQ(b.Multiplicities, c.multiplicities);
    ASSERT_EQ(b.Controls.size(), c.controls.size());
    for (std::size_t k = 0; k < c.controls.size(); ++k) {
      EXPECT_DOUBLE_EQ(b.Controls[k].X, c.controls[k].X) << k;
      EXPECT_DOUBLE_EQ(b.Controls[k].Y, c.controls[k].Y) << k;
      EXPECT_DOUBLE_EQ(b.Controls[k].Z, c.controls[k].Z) << k;
    }
    EXPECT_EQ(b.Weights, c.weights);
    // The other edges keep their straight curves.
    EXPECT_EQ(read.Edge(1)->Curve->GetBrepEntType(), seStraightCurve);
  }
}

// Counts that the record cannot hold, and records cut short, make no
// spline geometry and bring nothing down.
TEST(SATReader, SplineRecordsWithWrongCountsReadSafely) {
  struct Case {
    const char* what;
    const char* surface;  // spline-surface content, or null
    const char* curve;    // intcurve-curve content, or null
  } cases[] = {
      {"surface: a multiplicity of two thousand million, no V points",
       " exactsur full nubs 1 1 open open none none 1 1 0 2000000000 0 1 ", nullptr},
      {"surface: knot counts past the text", " exactsur full nubs 3 3 open open none none 2000000000 3 0 4 ",
       nullptr},
      {"surface: negative counts", " exactsur full nubs 3 3 open open none none -5 -1 ", nullptr},
      {"surface: cut after the keyword", " exactsur full nubs", nullptr},
      {"surface: knots missing", " exactsur full nubs 1 1 open open none none 2 2 0 1 ", nullptr},
      {"curve: knots missing", nullptr, " exactcur full nubs 1 open 3 0 1 1 "},
      {"surface: points missing", " exactsur full nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 1 2 2 2 ",
       nullptr},
      {"surface: a degree far below zero",
       " exactsur full nubs -2147483647 1 open open none none 1 1 0 1 0 1 ", nullptr},
      {"curve: a multiplicity of two thousand million", nullptr,
       " exactcur full nubs 1 open 1 0 2000000000 "},
      {"curve: knot count past the text", nullptr, " exactcur full nubs 3 open 2000000000 0 4 "},
      {"curve: cut after the keyword", nullptr, " exactcur full nubs"},
      {"curve: points missing", nullptr, " exactcur full nurbs 3 open 2 0 3 1 3 1 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Square();
    if (c.surface) lines[6] = std::string("spline-surface $-1 forward {") + c.surface + "} I I I I #";
    if (c.curve) {
      lines.push_back(std::string("intcurve-curve $-1 forward {") + c.curve + "} I I #");
      lines[11] = "edge $-1 $14 $15 $6 $23 forward #";
    }
    ReadSquare read(lines);
    ASSERT_NE(read.face, nullptr);
    ASSERT_EQ(read.face->Child<TciBrepLoop>(0)->Count(), 4);
    if (c.surface) {
      EXPECT_EQ(read.face->Surface, nullptr);
    } else {
      EXPECT_EQ(read.Edge(0)->Curve, nullptr);
      EXPECT_NE(read.Edge(1)->Curve, nullptr);
    }
  }
}

// ---------------------------------------------------------------------------
// Outside samples

fs::path DxfDir() { return fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf"; }

// The ACIS data of a drawing's solids, read here from the DXF groups (1 a
// line, 3 its continuation; 310 binary chunks of the data records).
std::vector<std::vector<std::string>> SolidsOf(const fs::path& file,
                                              std::vector<std::string> kinds = {"3DSOLID"}) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (trim(lines[i]) != "0" ||
        std::find(kinds.begin(), kinds.end(), lines[i + 1]) == kinds.end())
      continue;
    std::vector<std::string> sat;
    std::size_t j = i + 2;
    for (; j + 1 < lines.size() && trim(lines[j]) != "0"; j += 2) {
      std::string code = trim(lines[j]);
      if (code == "1") sat.push_back(lines[j + 1]);
      else if (code == "3" && !sat.empty()) sat.back() += lines[j + 1];
    }
    if (!sat.empty()) out.push_back(sat);
    i = j - 2;
  }
  return out;
}

double Dot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TFPoint Sub(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
double Len(const TFPoint& a) { return std::sqrt(Dot(a, a)); }
TFPoint Unit(const TFPoint& a) {
  double l = Len(a);
  return {a.X / l, a.Y / l, a.Z / l};
}

// Distance of p from the surface; -1 for a kind this test does not know.
double SurfaceDistance(const TciBrepSurface& s, const TFPoint& p) {
  if (auto* pl = dynamic_cast<const TciBrepPlaneSurface*>(&s))
    return std::fabs(Dot(Sub(p, pl->Root), Unit(pl->Normal)));
  if (auto* sp = dynamic_cast<const TciBrepSphereSurface*>(&s))
    return std::fabs(Len(Sub(p, sp->Center)) - std::fabs(sp->Radius));
  if (auto* t = dynamic_cast<const TciBrepTorusSurface*>(&s)) {
    TFPoint n = Unit(t->Normal), d = Sub(p, t->Center);
    double h = Dot(d, n);
    double rho = std::sqrt(std::max(0.0, Dot(d, d) - h * h));
    return std::fabs(std::hypot(rho - std::fabs(t->MajorRadius), h) - std::fabs(t->MinorRadius));
  }
  if (auto* c = dynamic_cast<const TciBrepConeSurface*>(&s)) {
    // The base ellipse, scaled along the axis as the radius grows by
    // sin/cos per unit of height.
    TFPoint n = Unit(c->Base.Normal), d = Sub(p, c->Base.Center);
    double h = Dot(d, n);
    TFPoint u = Unit(c->Base.MajorAxis);
    TFPoint v{n.Y * u.Z - n.Z * u.Y, n.Z * u.X - n.X * u.Z, n.X * u.Y - n.Y * u.X};
    double a0 = Len(c->Base.MajorAxis);
    double k = (a0 + h * c->SinHalfAngle / c->CosHalfAngle) / a0;
    double a = a0 * k, b = a0 * std::fabs(c->Base.Ratio) * k;
    double x = Dot(d, u), y = Dot(d, v);
    return std::fabs(std::hypot(x / a, y / b) - 1) * std::min(std::fabs(a), std::fabs(b)) *
           std::fabs(c->CosHalfAngle);
  }
  return -1;
}

std::vector<TFPoint> WirePoints(TciDXFEntity* e) {
  if (auto* l = dynamic_cast<TciDXFLine*>(e)) {
    TFPoint m{(l->Point.X + l->Point1.X) / 2, (l->Point.Y + l->Point1.Y) / 2, (l->Point.Z + l->Point1.Z) / 2};
    return {l->Point, m, l->Point1};
  }
  if (auto* c = dynamic_cast<TciCADBasePolyline*>(e)) return c->PolyPoints;
  return {};
}

struct Checked {
  int bodies = 0, faces = 0, wires = 0, points = 0, unknown = 0;
};

Checked CheckSolid(TciDXFACISEntity& solid) {
  Checked r;
  const TciBrepRoot* root = solid.Root();
  if (!root) return r;
  for (const auto& body : root->Bodies) {
    ++r.bodies;
    for (int l = 0; l < body->Count(); ++l) {
      auto* lump = body->Child<TciBrepLump>(l);
      for (int s = 0; s < lump->Count(); ++s) {
        auto* shell = lump->Child<TciBrepShell>(s);
        for (int f = 0; f < shell->Count(); ++f) {
          auto* face = shell->Child<TciBrepFace>(f);
          if (!face->Surface) continue;
          ++r.faces;
          for (int lo = 0; lo < face->Count(); ++lo) {
            auto* loop = face->Child<TciBrepLoop>(lo);
            for (int ce = 0; ce < loop->Count(); ++ce) {
              auto* coedge = loop->Child<TciBrepCoEdge>(ce);
              if (coedge->Count() == 0) continue;
              auto* edge = coedge->Child<TciBrepEdge>(0);
              if (!edge->Wire) continue;
              ++r.wires;
              std::vector<TFPoint> pts = WirePoints(edge->Wire);
              // The wire runs between the edge's vertices.
              if (!pts.empty() && !dynamic_cast<TciDXFSpline*>(edge->Wire)) {
                auto near = [](const TFPoint& a, const TFPoint& b) { return Len(Sub(a, b)) < 1e-6; };
                bool ends = (near(pts.front(), edge->StartPoint) && near(pts.back(), edge->EndPoint)) ||
                            (near(pts.front(), edge->EndPoint) && near(pts.back(), edge->StartPoint));
                EXPECT_TRUE(ends) << edge->Wire->EntName();
              }
              for (const TFPoint& p : pts) {
                double d = SurfaceDistance(*face->Surface, p);
                if (d < 0) {
                  ++r.unknown;
                  continue;
                }
                ++r.points;
                EXPECT_LT(d, 1e-6) << "point " << p.X << " " << p.Y << " " << p.Z;
              }
            }
          }
        }
      }
    }
  }
  return r;
}

TEST(ACISSolids, WireframesLieOnTheirSurfaces) {
  if (!fs::is_directory(DxfDir())) GTEST_SKIP() << "outside samples not found";
  const std::vector<std::string> surfaces{"EXTRUDEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE",
                                          "PLANESURFACE", "LOFTEDSURFACE"};
  for (const char* f : {"example_2000.dxf", "example_r14.dxf", "example_r13.dxf", "2000/TS1.dxf",
                        "2004/Surface.dxf"}) {
    SCOPED_TRACE(f);
    auto solids = SolidsOf(DxfDir() / f, std::string(f) == "2004/Surface.dxf" ? surfaces
                                                                              : std::vector<std::string>{"3DSOLID"});
    ASSERT_FALSE(solids.empty());
    Checked all;
    for (const auto& sat : solids) {
      TciDXFConverter conv;
      TciDXF3dSolid solid;
      solid.SetProprietaryData(sat);
      solid.Loaded(&conv);
      Checked c = CheckSolid(solid);
      EXPECT_EQ(c.bodies, 1);
      EXPECT_GT(solid.GetCount(), 0);
      all.faces += c.faces;
      all.wires += c.wires;
      all.points += c.points;
      all.unknown += c.unknown;
    }
    EXPECT_GT(all.faces, 5);
    EXPECT_GT(all.wires, 20);
    EXPECT_GT(all.points, 60);
  }
}

// The binary ACIS records of a drawing (runs of 310 groups that start
// with the signature).
std::vector<std::string> BinaryBodiesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  std::string run, code, value;
  auto hex = [](const std::string& v) {
    std::string b;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) b.push_back(char(std::stoi(v.substr(i, 2), nullptr, 16)));
    return b;
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    code.erase(0, code.find_first_not_of(' '));
    if (!code.empty() && code.back() == '\r') code.pop_back();
    if (code == "310") {
      run += hex(value);
      continue;
    }
    if (IsSatBinaryFile(run)) out.push_back(run);
    run.clear();
  }
  return out;
}

// What a model is made of: topology counts, surface kinds and the edge
// end points, in order.
std::string Signature(const TciDXFACISEntity& e) {
  std::string s;
  char buf[128];
  for (const auto& body : e.Root()->Bodies)
    for (int l = 0; l < body->Count(); ++l)
      for (int sh = 0; sh < body->Child<TciBrepLump>(l)->Count(); ++sh) {
        auto* shell = body->Child<TciBrepLump>(l)->Child<TciBrepShell>(sh);
        for (int f = 0; f < shell->Count(); ++f) {
          auto* face = shell->Child<TciBrepFace>(f);
          s += "face " + std::to_string(face->Surface ? int(face->Surface->GetBrepEntType()) : -1) + "\n";
          for (int lo = 0; lo < face->Count(); ++lo)
            for (int ce = 0; ce < face->Child<TciBrepLoop>(lo)->Count(); ++ce) {
              auto* coedge = face->Child<TciBrepLoop>(lo)->Child<TciBrepCoEdge>(ce);
              if (coedge->Count() == 0) continue;
              auto* edge = coedge->Child<TciBrepEdge>(0);
              std::snprintf(buf, sizeof buf, " %d %.6f %.6f %.6f %.6f %.6f %.6f\n", int(coedge->Reversed),
                            edge->StartPoint.X, edge->StartPoint.Y, edge->StartPoint.Z, edge->EndPoint.X,
                            edge->EndPoint.Y, edge->EndPoint.Z);
              s += buf;
            }
        }
      }
  return s;
}

TEST(ACISSolids, BinaryAndTextFormsOfTheSameBodiesGiveTheSameModel) {
  if (!fs::is_directory(DxfDir())) GTEST_SKIP() << "outside samples not found";
  std::multiset<std::string> fromText, fromBinary;
  for (const auto& sat : SolidsOf(DxfDir() / "example_2000.dxf", {"3DSOLID", "REGION", "BODY"})) {
    TciDXFConverter conv;
    TciDXF3dSolid e;
    e.SetProprietaryData(sat);
    e.Loaded(&conv);
    fromText.insert(Signature(e));
  }
  for (const std::string& sab : BinaryBodiesOf(DxfDir() / "example_2013.dxf")) {
    TciDXFConverter conv;
    TciDXF3dSolid e;
    e.LoadFromStream(sab, false);
    ASSERT_FALSE(e.ProprietaryData.empty());
    EXPECT_EQ(e.ProprietaryData[0], "ACIS File Header");
    e.Loaded(&conv);
    fromBinary.insert(Signature(e));
  }
  ASSERT_EQ(fromText.size(), 3u);
  EXPECT_EQ(fromText, fromBinary);
  for (const auto& s : fromText) EXPECT_GT(std::count(s.begin(), s.end(), '\n'), 4);
}


// ---- ezdxf's reading of the same ACIS data (tests/support/acis_oracle.py)

using EdgeEnds = std::array<TFPoint, 2>;

struct OracleSolid {
  std::string Kind;
  bool Readable = true;
  std::string Why;  // when not readable
  int Bodies = 0, Faces = 0, Coedges = 0;
  std::vector<EdgeEnds> Edges;  // the end points of each coedge's edge
};

// Every edge of `want` has an edge of `got` with the same end points (in
// either order, within `tol`), one for one; the unmatched ones are counted
// and the first told.
void ExpectSameEdges(const std::vector<EdgeEnds>& want, const std::vector<EdgeEnds>& got, double tol) {
  auto near = [&](const TFPoint& a, const TFPoint& b) {
    return std::fabs(a.X - b.X) <= tol && std::fabs(a.Y - b.Y) <= tol && std::fabs(a.Z - b.Z) <= tol;
  };
  std::vector<bool> used(got.size(), false);
  int missing = 0;
  std::string first;
  for (const EdgeEnds& w : want) {
    bool found = false;
    for (std::size_t i = 0; i < got.size() && !found; ++i) {
      if (used[i]) continue;
      const EdgeEnds& g = got[i];
      if ((near(w[0], g[0]) && near(w[1], g[1])) || (near(w[0], g[1]) && near(w[1], g[0]))) used[i] = found = true;
    }
    if (!found && missing++ == 0) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f - %.6f %.6f %.6f", w[0].X, w[0].Y, w[0].Z, w[1].X, w[1].Y,
                    w[1].Z);
      first = buf;
    }
  }
  EXPECT_EQ(got.size(), want.size());
  EXPECT_EQ(missing, 0) << "edges without their like, the first " << first;
}

std::vector<OracleSolid> AcisOracle(const std::string& mode, const fs::path& file, bool& available) {
  std::vector<OracleSolid> all;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  available = !py.empty() && platform::RunProgram({py, "-c", "import ezdxf.acis.api"}).ok;
  if (!available) return all;
  const qz::testing::ScratchFolder scratch("acis-oracle");
  const std::string out = (scratch / "acis.txt").string();
  const auto r = platform::RunProgram(
      {py, QZ_SOURCE_DIR "/tests/support/acis_oracle.py", mode, file.string(), out}, 600000);
  EXPECT_TRUE(r.ok) << r.message;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "entity") {
      OracleSolid s;
      std::string b;
      ls >> s.Kind >> b;
      s.Readable = b != "unreadable";
      if (!s.Readable) std::getline(ls, s.Why);
      if (s.Readable) {
        s.Bodies = std::stoi(b);
        ls >> s.Faces >> s.Coedges;
      }
      all.push_back(s);
    } else if (tag == "coedge" && !all.empty()) {
      TFPoint a, b;
      ls >> a.X >> a.Y >> a.Z >> b.X >> b.Y >> b.Z;
      all.back().Edges.push_back({a, b});
    }
  }
  return all;
}

// The same record of a solid as this reader built it: every face, every
// coedge's edge by its end points.
OracleSolid Built(const TciDXFACISEntity& e) {
  OracleSolid s;
  s.Kind = e.EntName();
  if (!e.Root()) return s;
  for (const auto& body : e.Root()->Bodies) {
    ++s.Bodies;
    for (int l = 0; l < body->Count(); ++l)
      for (int sh = 0; sh < body->Child<TciBrepLump>(l)->Count(); ++sh) {
        auto* shell = body->Child<TciBrepLump>(l)->Child<TciBrepShell>(sh);
        for (int f = 0; f < shell->Count(); ++f) {
          auto* face = shell->Child<TciBrepFace>(f);
          ++s.Faces;
          for (int lo = 0; lo < face->Count(); ++lo)
            for (int ce = 0; ce < face->Child<TciBrepLoop>(lo)->Count(); ++ce) {
              auto* coedge = face->Child<TciBrepLoop>(lo)->Child<TciBrepCoEdge>(ce);
              ++s.Coedges;
              if (coedge->Count() == 0) continue;
              auto* edge = coedge->Child<TciBrepEdge>(0);
              s.Edges.push_back({edge->StartPoint, edge->EndPoint});
            }
        }
      }
  }
  return s;
}

std::string ReadFileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<TciDXFACISEntity*> AcisEntities(TciDXFConverter& conv) {
  std::vector<TciDXFACISEntity*> out;
  for (int b = 0; b < conv.Blocks()->GetCount(); ++b) {
    TciDXFEntity* block = conv.Blocks()->GetEntity(b);
    for (int i = 0; i < block->GetCount(); ++i)
      if (auto* a = dynamic_cast<TciDXFACISEntity*>(block->GetEntity(i))) out.push_back(a);
  }
  return out;
}

// The solids of a 2007 DWG keep their binary ACIS data (chunks of 1024
// bytes up to the end mark): every solid reads into the bodies, faces and
// edges ezdxf's own ACIS reader finds in the data the DWG reader hands on,
// edge by edge, and shows as the wireframe of its edges.
TEST(ACISSolids, SolidsOfA2007DwgReadAsAnIndependentReaderReadsTheirData) {
  const fs::path file = DxfDir() / "2007" / "ATMOS-DC22S.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "outside sample missing: " << file;
  const std::string data = ReadFileBytes(file);
  const qz::testing::ScratchFolder scratch("acis-dwg");
  const fs::path handed = scratch / "handed.dxb";
  {
    std::ofstream out(handed, std::ios::binary);
    const std::string dxb = DwgToBinaryDxf(data);
    out.write(dxb.data(), std::streamsize(dxb.size()));
  }
  bool available = false;
  std::vector<OracleSolid> oracle = AcisOracle("binary", handed, available);
  if (!available) GTEST_SKIP() << "python3-ezdxf with ezdxf.acis missing";

  TciDXFConverter conv;
  LoadDWG(conv, data);
  std::vector<TciDXFACISEntity*> solids = AcisEntities(conv);
  ASSERT_EQ(solids.size(), oracle.size());
  // The issue's count of the drawing's solids.
  EXPECT_EQ(oracle.size(), 58u);
  std::multiset<std::string> want, got;
  int wires = 0;
  for (const OracleSolid& o : oracle) {
    ASSERT_TRUE(o.Readable) << o.Kind << o.Why;
    EXPECT_GT(o.Faces, 0);
    want.insert(std::to_string(o.Bodies) + "/" + std::to_string(o.Faces) + "/" + std::to_string(o.Coedges));
  }
  std::vector<EdgeEnds> wantEdges, gotEdges;
  for (const OracleSolid& o : oracle) wantEdges.insert(wantEdges.end(), o.Edges.begin(), o.Edges.end());
  for (TciDXFACISEntity* e : solids) {
    const OracleSolid b = Built(*e);
    got.insert(std::to_string(b.Bodies) + "/" + std::to_string(b.Faces) + "/" + std::to_string(b.Coedges));
    gotEdges.insert(gotEdges.end(), b.Edges.begin(), b.Edges.end());
    wires += e->GetCount();
  }
  EXPECT_EQ(got, want);
  ExpectSameEdges(wantEdges, gotEdges, 1e-6);
  EXPECT_GT(wires, 58);
}

// A DWG file's plane surfaces (objects of a class of their own) come in
// with their modeller data as the DXF twin's do: the bodies ezdxf reads from
// the same drawing written as DXF, edge by edge, and no proxy in their place.
TEST(ACISSolids, PlaneSurfacesOfADwgAreThoseOfItsDxfTwin) {
  const fs::path dwg = DxfDir() / "2004" / "Surface.dwg", dxf = DxfDir() / "2004" / "Surface.dxf";
  if (!fs::exists(dwg) || !fs::exists(dxf)) GTEST_SKIP() << "outside samples missing";
  bool available = false;
  const std::vector<OracleSolid> oracle = AcisOracle("dxf", dxf, available);
  if (!available) GTEST_SKIP() << "python3-ezdxf with ezdxf.acis missing";
  TciDXFConverter conv;
  LoadDWG(conv, ReadFileBytes(dwg));
  std::multiset<std::string> want, got;
  std::vector<EdgeEnds> wantEdges, gotEdges;
  for (const OracleSolid& o : oracle) {
    if (!o.Readable) continue;  // the procedural surfaces stay apart
    want.insert(o.Kind + " " + std::to_string(o.Bodies) + "/" + std::to_string(o.Faces) + "/" +
                std::to_string(o.Coedges));
    wantEdges.insert(wantEdges.end(), o.Edges.begin(), o.Edges.end());
  }
  for (TciDXFACISEntity* e : AcisEntities(conv)) {
    const OracleSolid b = Built(*e);
    got.insert(e->DxfName + " " + std::to_string(b.Bodies) + "/" + std::to_string(b.Faces) + "/" +
               std::to_string(b.Coedges));
    gotEdges.insert(gotEdges.end(), b.Edges.begin(), b.Edges.end());
  }
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(got, want);
  ExpectSameEdges(wantEdges, gotEdges, 1e-6);
}

// Solids, regions and surfaces of DXF files (text ACIS data, scrambled;
// from 2013 binary data in a section of its own): every entity that ezdxf
// reads bodies from gives the same bodies, faces and coedges here, with
// the same edge end points.
TEST(ACISSolids, DxfSolidsAndSurfacesReadAsAnIndependentReaderReadsThem) {
  if (!fs::is_directory(DxfDir())) GTEST_SKIP() << "outside samples not found";
  int compared = 0;
  // (The ACIS text of the R13, R14, 2007 and 2010 samples is of releases
  // this ezdxf does not parse.) From 2013 the binary data lies in the
  // ACDSDATA section, found by the entities' handles; the 2018 sample's
  // data is of the later "ASM BinaryFile4" form, records as in 2013.
  for (const char* f : {"2004/Surface.dxf", "example_2000.dxf", "example_2004.dxf", "2000/TS1.dxf",
                        "example_2013.dxf", "example_2018.dxf"}) {
    SCOPED_TRACE(f);
    bool available = false;
    const std::vector<OracleSolid> oracle = AcisOracle("dxf", DxfDir() / f, available);
    if (!available) GTEST_SKIP() << "python3-ezdxf with ezdxf.acis missing";
    TciDXFConverter conv;
    LoadDXF(conv, ReadFileBytes(DxfDir() / f));
    std::multiset<std::string> want, got;
    std::vector<EdgeEnds> wantEdges, gotEdges;
    for (const OracleSolid& o : oracle) {
      if (!o.Readable) continue;  // a kind this reader keeps apart (the procedural surfaces)
      want.insert(o.Kind + " " + std::to_string(o.Bodies) + "/" + std::to_string(o.Faces) + "/" +
                  std::to_string(o.Coedges));
      wantEdges.insert(wantEdges.end(), o.Edges.begin(), o.Edges.end());
    }
    for (TciDXFACISEntity* e : AcisEntities(conv)) {
      const OracleSolid b = Built(*e);
      const std::string kind = !e->DxfName.empty() ? e->DxfName : e->EntName();
      got.insert(kind + " " + std::to_string(b.Bodies) + "/" + std::to_string(b.Faces) + "/" +
                 std::to_string(b.Coedges));
      gotEdges.insert(gotEdges.end(), b.Edges.begin(), b.Edges.end());
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
    ExpectSameEdges(wantEdges, gotEdges, 1e-6);
    ++compared;
  }
  EXPECT_EQ(compared, 6);
}

TEST(ZZProbe, SplineKinds) {
  std::map<std::string, int> counts;
  for (auto& de : fs::recursive_directory_iterator(DxfDir())) {
    if (de.path().extension() != ".dxf") continue;
    for (const char* kind : {"3DSOLID", "REGION", "BODY", "SURFACE", "EXTRUDEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "LOFTEDSURFACE", "PLANESURFACE"}) {
      for (const auto& sat : SolidsOf(de.path(), {kind})) {
        TciDXFConverter conv;
        TciDXF3dSolid solid;
        solid.SetProprietaryData(sat);
        solid.Loaded(&conv);
        std::function<void(const TciEntityBrepTopology*)> walk = [&](const TciEntityBrepTopology* t) {
          if (auto* f = dynamic_cast<const TciBrepFace*>(t)) counts["surf" + std::to_string(f->Surface ? int(f->Surface->GetBrepEntType()) : -1)]++;
          if (auto* e = dynamic_cast<const TciBrepEdge*>(t)) counts["curve" + std::to_string(e->Curve ? int(e->Curve->GetBrepEntType()) : -1)]++;
          for (auto& c : t->Children) walk(c.get());
        };
        if (solid.Root()) for (auto& b : solid.Root()->Bodies) walk(b.get());
        int n = 0; for (auto& l : solid.ProprietaryData) { (void)l; ++n; }
        counts["wires"] += solid.GetCount();
      }
    }
  }
  for (auto& [k, v] : counts) printf("%s %d\n", k.c_str(), v);
}
}  // namespace
}  // namespace cadlib
