#include "cadlib/base/ci_predicates.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/draw/ci_picture_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_ext_data.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_multilines.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/base/ci_tables.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_wipeouts.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

using citest::Upper;

// ---------------------------------------------------------------------------
// The group readers.

struct TextGroup {
  int code;
  std::string value;
};

// Reads one group of a text holding it, as the object readers would.
class GroupProbe {
 public:
  explicit GroupProbe(std::string text) : text_(std::move(text)), conv_(), r_(&conv_) {
    r_.SetData(text_.data(), text_.data() + text_.size());
  }
  dxf::TdxfReader& R() { return r_; }

 private:
  std::string text_;
  TciDXFConverter conv_;
  dxf::TdxfReader r_;
};

// ezdxf writes a drawing kept in paper space ($TILEMODE 0) with a line in
// the model and, when asked, a line on "Layout1".
const char kPaperLayoutsScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
doc.header['$TILEMODE'] = 0
doc.modelspace().add_line((0, 0), (10, 0))
if sys.argv[3] == '1':
    doc.layout('Layout1').add_line((0, 0), (0, 5))
doc.saveas(out)
)";

// A drawing kept in paper space shows its first paper layout, but its
// model when that sheet is empty, rather than nothing. The standard tables
// and styles are there after a reading whatever the file gave.
TEST(DxfReading, AnEmptySheetShowsTheModelAndTheStandardTablesStay) {
  for (const auto& [firstPaperDrawn, shown] : {std::pair{"1", "Layout1"}, std::pair{"0", "Model"}}) {
    SCOPED_TRACE(firstPaperDrawn);
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kPaperLayoutsScript, {firstPaperDrawn});
    EZDXF_MADE_OR_SKIP(made);
    auto image = citest::Load(made.file);
    EXPECT_EQ(image->CurrentLayout()->GetName(), shown);
    EXPECT_EQ(image->CurrentLayout()->GetPaperSpaceBlock()->GetCount(), 1);
  }
  // A file of entities alone.
  TciDXFConverter conv;
  LoadDXF(conv, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.5\n0\nENDSEC\n0\nEOF\n");
  for (const char* t : {"LTYPE", "LAYER", "STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORT"})
    EXPECT_NE(conv.Table(t, false), nullptr) << t;
  ASSERT_NE(conv.Table("STYLE", false)->FindEntByName("STANDARD"), nullptr);
  auto* dim = dynamic_cast<TciDXFDimensionStyle*>(conv.Table("DIMSTYLE", false)->FindEntByName("STANDARD"));
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->GetTXSTY(), conv.Table("STYLE", false)->FindEntByName("STANDARD"));
}

TEST(DxfGroups, TextValuesAsTheirKindsAndAsText) {
  {
    GroupProbe p("  10\n 1.5e2\n0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_EQ(p.R().Code(), 10);
    EXPECT_DOUBLE_EQ(p.R().GetFloat(), 150.0);
    EXPECT_EQ(p.R().GetString(), " 1.5e2");
  }
  {
    GroupProbe p("40\n1,25\n0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_DOUBLE_EQ(p.R().GetFloat(), 1.25);
  }
  {
    GroupProbe p("70\n12x\n0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_EQ(p.R().GetInt(), 0);
    EXPECT_EQ(p.R().GetString(), "12x");
  }
  {
    GroupProbe p("5\n1AF\n330\n0\n0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_EQ(p.R().GetHandle(), 0x1AF);
    p.R().ReadGroup();
    EXPECT_EQ(p.R().Code(), 330);
    EXPECT_EQ(p.R().GetHandle(), 0);
  }
  {
    // A text value asked for as a number is converted from its text.
    GroupProbe p("1\n 42 \n0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_EQ(p.R().GetInt(), 42);
  }
}

// What follows the digits of a number: spaces end it, anything else spoils
// it (an integer or handle reads 0, a real the digits read so far without
// sign or scale); either way the whole line is the value's text and the
// next group reads whole.
TEST(DxfGroups, WhatFollowsTheDigitsOfANumber) {
  struct Case {
    const char* value;
    int code;
    double number;
  };
  const Case cases[] = {
      {"12  ", 70, 12},      {"-12x y", 70, 0},  {"2.5 ", 40, 2.5},   {"-2.5x y", 40, 25},
      {"1e2 ", 40, 100},     {"1AF ", 5, 0x1AF}, {"1AFz y", 5, 0},    {"7", 70, 7},
  };
  for (const Case& c : cases) {
    GroupProbe p(std::to_string(c.code) + "\n" + c.value + "\n8\nL\n0\nEOF\n");
    p.R().ReadGroup();
    ASSERT_EQ(p.R().Code(), c.code) << c.value;
    if (c.code == 70) EXPECT_EQ(p.R().GetInt(), int(c.number)) << c.value;
    else if (c.code == 40) EXPECT_DOUBLE_EQ(p.R().GetFloat(), c.number) << c.value;
    else EXPECT_EQ(p.R().GetHandle(), uint64_t(c.number)) << c.value;
    EXPECT_EQ(p.R().GetString(), c.value);
    p.R().ReadGroup();
    EXPECT_EQ(p.R().Code(), 8) << c.value;
    EXPECT_EQ(p.R().GetString(), "L") << c.value;
  }
}

TEST(DxfGroups, EndOfDataAndBlankLines) {
  {
    GroupProbe p("999\nEOF\n1\n EOF\n0\nSECTION\n");
    p.R().ReadGroup();
    EXPECT_TRUE(p.R().AtEnd());
    p.R().ReadGroup();
    EXPECT_FALSE(p.R().AtEnd());  // a leading space makes it another word
  }
  {
    // The last group of the data reads as 0 / SEQEND.
    GroupProbe p("0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_EQ(p.R().Code(), 0);
    EXPECT_EQ(p.R().GetString(), "SEQEND");
    EXPECT_TRUE(p.R().AtEnd());
  }
  {
    GroupProbe p("8\nA\n\n\n8\nB\n0\nEOF\n");
    p.R().ReadGroup();
    EXPECT_EQ(p.R().LineCount(), 2);
    p.R().ReadGroup();
    EXPECT_EQ(p.R().GetString(), "B");
    EXPECT_EQ(p.R().LineCount(), 4);
  }
}

std::string Sentinel() { return std::string("AutoCAD Binary DXF\r\n\x1A", 21) + std::string(1, '\0'); }

TEST(DxfGroups, BinaryDetectionAndValues) {
  std::size_t pos = 0;
  int width = 0;
  std::string two = Sentinel() + std::string("\0\0", 2);
  EXPECT_TRUE(IsBinaryDXF(two, pos, width));
  EXPECT_EQ(pos, 22u);
  EXPECT_EQ(width, 2);
  pos = 0;
  EXPECT_TRUE(IsBinaryDXF(Sentinel() + std::string("\0S", 2), pos, width));
  EXPECT_EQ(width, 1);
  pos = 0;
  std::string bad = Sentinel();
  bad[3] = 'X';
  EXPECT_FALSE(IsBinaryDXF(bad, pos, width));
  EXPECT_FALSE(IsBinaryDXF(Sentinel().substr(0, 21), pos, width));
  EXPECT_EQ(pos, 0u);

  double one = 1.0;
  std::string data("\x0A\x00", 2);
  data.append(reinterpret_cast<const char*>(&one), 8);
  data += std::string("\x36\x01\x03\x01\xAB\xFF", 6);
  data += std::string("\x00\x00", 2) + "EOF" + std::string(1, '\0');
  TciDXFConverter conv;
  dxf::TdxfBinReader r(&conv, 2);
  r.SetData(data.data(), data.data() + data.size());
  r.ReadGroup();
  EXPECT_EQ(r.Code(), 10);
  EXPECT_EQ(r.GetFloat(), 1.0);
  r.ReadGroup();
  EXPECT_EQ(r.Code(), 310);
  EXPECT_EQ(r.GetString(), "01ABFF");
}

// Every text range of the published codes reads as text in binary files
// (colour-book names, 430, come with DWG entities of a book colour).
TEST(DxfGroups, BinaryTextCodes) {
  const int codes[] = {390, 399, 410, 419, 430, 439, 470, 479, 480, 481, 999};
  std::string data;
  for (int c : codes) data += std::string{char(c & 0xFF), char(c >> 8)} + "T" + std::to_string(c) + std::string(1, '\0');
  data += std::string("\x00\x00", 2) + "EOF" + std::string(1, '\0');
  TciDXFConverter conv;
  dxf::TdxfBinReader r(&conv, 2);
  r.SetData(data.data(), data.data() + data.size());
  for (int c : codes) {
    r.ReadGroup();
    EXPECT_EQ(r.Code(), c);
    EXPECT_EQ(r.GetString(), "T" + std::to_string(c));
  }
  r.ReadGroup();
  EXPECT_EQ(r.GetString(), "EOF");
}

TEST(DxfGroups, IllegalBinaryCodeIsAWrappedReadError) {
  std::string file = Sentinel() + std::string("\x00\x00", 2) + "SECTION" + std::string(1, '\0') +
                     std::string("\x50\x00", 2) + "x";
  TciDXFConverter conv;
  try {
    LoadDXF(conv, file);
    FAIL() << "no error";
  } catch (const EdxfReadError& e) {
    std::string m = e.what();
    EXPECT_EQ(m.rfind("DXF read error on line 0: ", 0), 0u) << m;
    // The code stands at byte 22 + 2 + 8 of the file.
    EXPECT_NE(m.find("\r\nIllegal group code 80 at 00000020"), std::string::npos) << m;
  }
}

TEST(DxfLoad, TheDecimalSeparatorComesBackAfterAFailedAndAGoodLoad) {
  char before = SetDecimalSeparator(',');
  TciDXFConverter conv;
  // Text groups never raise (bad numbers read as 0), so the failed load
  // is a binary one.
  std::string file = Sentinel() + std::string("\x00\x00", 2) + "SECTION" + std::string(1, '\0') +
                     std::string("\x50\x00", 2);
  EXPECT_THROW(LoadDXF(conv, file), EdxfReadError);
  EXPECT_EQ(GetDecimalSeparator(), ',');
  TciDXFConverter conv2;
  LoadDXF(conv2, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.5\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(GetDecimalSeparator(), ',');
  SetDecimalSeparator(before);
}

// ---------------------------------------------------------------------------
// Small drawings.

// The DXF kind an entity was read from: a solid-filled HATCH is read
// into a curve polygon.
std::string KindOf(TciDXFEntity* e) {
  if (auto* s = dynamic_cast<TciDXFStoredEntity*>(e)) return s->DxfName;
  if (auto* p = dynamic_cast<TciDXFProxy*>(e)) return p->DxfName;
  if (auto* a = dynamic_cast<TciDXFACISEntity*>(e); a && !a->DxfName.empty()) return a->DxfName;
  const std::string n = e->EntName();
  if (n == "IMAGEENT") return "IMAGE";
  if (n == "ACADTABLE") return "ACAD_TABLE";
  return n == "CURVEPOLYGON" ? "HATCH" : n;
}

int CountKind(TciDXFEntity* e, const std::string& kind) {
  int n = 0;
  for (int i = 0; i < e->GetCount(); ++i) {
    TciDXFEntity* k = e->GetEntity(i);
    if (!k) continue;
    if (KindOf(k) == kind) ++n;
  }
  return n;
}

TEST(DxfLoad, EntitiesLandInTheirSpacesWithTheirValues) {
  const char* text =
      "999\nmade by hand\n"
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$LTSCALE\n40\n0\n"
      "9\n$CELWEIGHT\n370\n25\n9\n$acadver\n1\nAC1015\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
      "0\nLAYER\n2\nWalls\n62\n-7\n70\n0\n0\nLAYER\n2\nWALLS\n62\n3\n0\nENDTAB\n"
      "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nCONTINUOUS\n0\nLTYPE\n2\nDASHED\n49\n1\n49\n-0.5\n"
      "0\nLTYPE\n2\nBYBLOCK\n0\nLTYPE\n2\nBYLAYER\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nline\n8\nWalls\n10\n1\n20\n2\n11\n3\n21\n4\n"
      "0\nCIRCLE\n8\nNew\n10\n5\n20\n5\n40\n0\n"
      "0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n3.141592653589793\n"
      "0\nLWPOLYLINE\n90\n3\n10\n0\n20\n0\n10\n1\n20\n0\n40\n1\n41\n2\n10\n1\n20\n1\n"
      "0\nTEXT\n67\n2\n10\n1\n20\n1\n40\n2.5\n1\nA^ B\n"
      "0\nPOLYLINE\n10\n0\n20\n0\n"
      "0\nVERTEX\n10\n9\n20\n9\n0\nSEQEND\n"
      "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, text, &comment);
  EXPECT_EQ(comment, "MADE BY HAND");
  EXPECT_EQ(conv.HeadVars.Version, acR2000);
  EXPECT_EQ(conv.HeadVars.LTScale, 1.0);
  EXPECT_DOUBLE_EQ(conv.HeadVars.CELWeight, 0.25);

  TciDXFTable* layers = conv.Table("LAYER", false);
  ASSERT_TRUE(layers);
  EXPECT_TRUE(layers->FindEntByName("0"));
  auto* walls = dynamic_cast<TciDXFLayer*>(layers->FindEntByName("walls"));
  ASSERT_TRUE(walls);
  EXPECT_EQ(walls->GetName(), "Walls");  // the second spelling was dropped
  EXPECT_FALSE(walls->GetVisible());
  EXPECT_TRUE(layers->FindEntByName("New"));  // named by an entity only

  TciDXFTable* lt = conv.Table("LTYPE", false);
  ASSERT_TRUE(lt);
  std::vector<std::string> names;
  for (int i = 0; i < lt->GetCount(); ++i) names.push_back(lt->GetEntity(i)->GetName());
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[3], "DASHED");
  auto* dashed = dynamic_cast<TciDXFLineType*>(lt->FindEntByName("DASHED"));
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->Lines().Elements, (std::vector<double>{1, -0.5}));

  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  TciDXFBlock* paper = conv.GetLayout(1)->GetPaperSpaceBlock();
  ASSERT_TRUE(model && paper);
  EXPECT_EQ(CountKind(model, "LINE"), 1);
  EXPECT_EQ(CountKind(paper, "TEXT"), 1);
  auto* line = dynamic_cast<TciDXFLine*>(model->GetEntity(0));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetLayer(), walls);
  EXPECT_EQ(line->Point1.X, 3);
  EXPECT_EQ(line->Point1.Y, 4);
  auto* circle = dynamic_cast<TciDXFCircle*>(model->GetEntity(1));
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->GetRadius(), 1.0);
  auto* ellipse = dynamic_cast<TciDXFEllipse*>(model->GetEntity(2));
  ASSERT_TRUE(ellipse);
  EXPECT_NEAR(ellipse->StartAngle, 0, 1e-12);
  EXPECT_NEAR(ellipse->EndAngle, 180, 1e-12);
  auto* lw = dynamic_cast<TciDXFLWPolyline*>(model->GetEntity(3));
  ASSERT_TRUE(lw);
  ASSERT_EQ(lw->GetCount(), 3);
  auto* v1 = dynamic_cast<TciDXFVertex*>(lw->GetEntity(1));
  EXPECT_EQ(v1->GetStartWidth(), 1);
  EXPECT_EQ(v1->GetEndWidth(), 2);
  EXPECT_EQ(dynamic_cast<TciDXFVertex*>(lw->GetEntity(0))->GetStartWidth(), 0);
  EXPECT_EQ(dynamic_cast<TciDXFVertex*>(lw->GetEntity(2))->GetEndWidth(), 0);
  auto* label = dynamic_cast<TciDXFText*>(paper->GetEntity(0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Text, "A^B");
  EXPECT_EQ(label->Height, 2.5);
  // A POLYLINE without 66: its VERTEX is read as its sibling.
  EXPECT_EQ(CountKind(model, "POLYLINE"), 1);
  EXPECT_EQ(CountKind(model, "VERTEX"), 1);
}

// Group 60 hides an entity; a kind's own flag 0x80 (a polyline's line-type
// generation) does not.
TEST(DxfLoad, GroupSixtyMarksAnEntityInvisible) {
  const char* text =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nLINE\n60\n1\n10\n0\n20\n1\n11\n1\n21\n1\n"
      "0\nLWPOLYLINE\n70\n128\n90\n2\n10\n0\n20\n0\n10\n1\n20\n1\n"
      "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_TRUE(model);
  ASSERT_EQ(model->GetCount(), 3);
  EXPECT_TRUE(model->GetEntity(0)->GetVisibility());
  EXPECT_FALSE(model->GetEntity(1)->GetVisibility());
  EXPECT_TRUE(model->GetEntity(2)->GetVisibility());
  EXPECT_EQ(model->GetEntity(2)->GetFlags() & 0x80, 0x80);
}

TEST(DxfLoad, HeaderVariablesAndHandles) {
  TciDXFConverter conv;
  conv.HeadVars.CodePage = 1252;
  conv.HeadVars.ExtMin = {0, 0, 7};
  LoadDXF(conv,
          "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n1\n20\n2\n9\n$DWGCODEPAGE\n3\n\n"
          "9\n $INSUNITS\n70\n6\n9\n$celweight\n370\n-1\n9\n$INSUNITS\n70\n5\n0\nENDSEC\n"
          "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\nFFFFFFFFFFFF\n0\nLINE\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(conv.HeadVars.ExtMin.X, 1);
  EXPECT_EQ(conv.HeadVars.ExtMin.Y, 2);
  EXPECT_EQ(conv.HeadVars.ExtMin.Z, 0);  // the header's own point starts at 0
  EXPECT_EQ(conv.HeadVars.CodePage, 1252);  // an empty page name keeps it
  EXPECT_EQ(conv.HeadVars.InsUnits, 5);  // " $INSUNITS" is no variable
  EXPECT_EQ(conv.HeadVars.CELWeight, -1);
  EXPECT_GE(conv.HandleSeed(), 0xFFFFFFFFFFFFull);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  EXPECT_EQ(model->GetEntity(0)->GetHandle(), 0xFFFFFFFFFFFFull);

  TciDXFConverter seeded;
  LoadDXF(seeded, "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n2A0\n0\nENDSEC\n0\nEOF\n");
  EXPECT_GE(seeded.HandleSeed(), 0x2A0u);
}

TEST(DxfLoad, BlockRecordsNameTheirBlocksAndSpaces) {
  std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
                     "0\nBLOCK_RECORD\n5\n1F\n"
                     "0\nBLOCK_RECORD\n5\n20\n2\n$PAPER_SPACE\n"
                     "0\nBLOCK_RECORD\n5\n21\n2\n*Paper_Space3\n"
                     "0\nBLOCK_RECORD\n5\n22\n2\n*Model_Space\n"
                     "0\nBLOCK_RECORD\n5\n23\n2\n*U\n"
                     "0\nENDTAB\n0\nENDSEC\n"
                     "0\nSECTION\n2\nBLOCKS\n"
                     "0\nBLOCK\n330\n21\n10\n4\n20\n5\n0\nLINE\n11\n1\n0\nENDBLK\n"
                     "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  EXPECT_TRUE(conv.BlockByName("*U$1F"));
  const int blocksBeforeU = 5;  // *MODEL_SPACE, *PAPER_SPACE, *U$1F, $PAPER_SPACE, *Paper_Space3
  EXPECT_TRUE(conv.BlockByName("*U" + std::to_string(blocksBeforeU)));
  // The model space first, then the paper spaces in the order they came.
  ASSERT_GE(conv.LayoutsCount(), 3);
  EXPECT_EQ(Upper(conv.GetLayout(0)->GetPaperSpaceBlock()->GetName()), "*MODEL_SPACE");
  // The block found through its record's handle holds the line.
  TciDXFBlock* p3 = conv.BlockByName("*Paper_Space3");
  ASSERT_TRUE(p3);
  EXPECT_EQ(p3->GetCount(), 1);
  EXPECT_EQ(p3->BasePoint.X, 4);
  bool found = false;
  for (int i = 0; i < conv.LayoutsCount(); ++i)
    found = found || conv.GetLayout(i)->GetPaperSpaceBlock() == p3;
  EXPECT_TRUE(found);
}

// A paper block whose number no layout index holds is an ordinary block:
// the read goes on and the model's line is kept.
TEST(DxfLoad, APaperBlockNumberedBeyondAnyIndexKeepsTheDrawing) {
  for (const char* name : {"*Paper_Space9999999999", "*Paper_Space-2"}) {
    std::string text = std::string("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n") + name +
                       "\n70\n0\n10\n0\n20\n0\n0\nLINE\n11\n1\n0\nENDBLK\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n7\n21\n8\n0\nENDSEC\n0\nEOF\n";
    TciDXFConverter conv;
    ASSERT_NO_THROW(LoadDXF(conv, text)) << name;
    ASSERT_GE(conv.LayoutsCount(), 1) << name;
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_TRUE(model) << name;
    EXPECT_EQ(Upper(model->GetName()), "*MODEL_SPACE") << name;
    ASSERT_EQ(model->GetCount(), 1) << name;
    EXPECT_TRUE(conv.BlockByName(name)) << name;
  }
}

// Two layout objects naming one paper block (a damaged or doubled OBJECTS
// section): the layout is ordered once and no other layout is lost, so each
// layout is held (and later freed) exactly once.
TEST(DxfLoad, TwoLayoutObjectsOfOneBlockKeepEveryLayoutOnce) {
  std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
                     "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n"
                     "0\nBLOCK_RECORD\n5\n20\n2\n*Paper_Space\n"
                     "0\nBLOCK_RECORD\n5\n21\n2\n*Paper_Space0\n"
                     "0\nENDTAB\n0\nENDSEC\n"
                     "0\nSECTION\n2\nBLOCKS\n"
                     "0\nBLOCK\n330\n1F\n2\n*Model_Space\n0\nENDBLK\n"
                     "0\nBLOCK\n330\n20\n2\n*Paper_Space\n0\nENDBLK\n"
                     "0\nBLOCK\n330\n21\n2\n*Paper_Space0\n0\nENDBLK\n"
                     "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n";
  for (const char* layout : {"0\nLAYOUT\n5\n30\n1\nFirst\n71\n2\n330\n20\n",
                             "0\nLAYOUT\n5\n31\n1\nSecond\n71\n1\n330\n21\n",
                             "0\nLAYOUT\n5\n32\n1\nFirstAgain\n71\n3\n330\n20\n"})
    text += layout;
  text += "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  ASSERT_EQ(conv.LayoutsCount(), 3);
  std::set<const TciDXFLayout*> seen;
  std::set<const TciDXFBlock*> blocks;
  for (int i = 0; i < conv.LayoutsCount(); ++i) {
    seen.insert(conv.GetLayout(i));
    blocks.insert(conv.GetLayout(i)->GetPaperSpaceBlock());
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(blocks.size(), 3u);
}

// A paper layout's viewports (handles 40 to 43 in the block) are numbered
// in the order of the list the DWG reader hands on with the layout (332);
// a DXF file has no such list, so its 332 groups are not taken and the
// viewports go by handle. Handles the list names outside the block are
// passed over.
TEST(DxfLoad, ViewportsAreNumberedByTheListAReadDwgGivesItsLayout) {
  std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
                     "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n"
                     "0\nBLOCK_RECORD\n5\n20\n2\n*Paper_Space\n"
                     "0\nENDTAB\n0\nENDSEC\n"
                     "0\nSECTION\n2\nBLOCKS\n"
                     "0\nBLOCK\n330\n1F\n2\n*Model_Space\n0\nENDBLK\n"
                     "0\nBLOCK\n330\n20\n2\n*Paper_Space\n";
  for (const char* h : {"41", "43", "40", "42"})
    text += std::string("0\nVIEWPORT\n5\n") + h + "\n8\n0\n10\n50\n20\n50\n40\n20\n41\n20\n45\n10\n";
  text += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
          "0\nLAYOUT\n5\n30\n100\nAcDbLayout\n1\nSheet\n71\n1\n330\n20\n"
          "332\n42\n332\n99\n332\n40\n332\n43\n332\n40\n"
          "0\nENDSEC\n0\nEOF\n";
  const struct {
    bool dwg;
    std::vector<int32_t> numbers;  // of the viewports 40, 41, 42, 43
  } cases[] = {{true, {1, 3, 0, 2}}, {false, {0, 1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwg ? "from a DWG file" : "a DXF file");
    TciDXFConverter conv;
    LoadDXF(conv, text, nullptr, c.dwg);
    std::map<uint64_t, int32_t> numbers;
    for (int i = 0; i < conv.LayoutsCount(); ++i)
      if (TciDXFBlock* b = conv.GetLayout(i)->GetPaperSpaceBlock())
        for (int k = 0; k < b->GetCount(); ++k)
          if (auto* v = dynamic_cast<TciDXFViewport*>(b->GetEntity(k))) numbers[v->GetHandle()] = v->Number;
    std::vector<int32_t> got;
    for (uint64_t h : {0x40, 0x41, 0x42, 0x43}) got.push_back(numbers.count(h) ? numbers[h] : -9);
    EXPECT_EQ(got, c.numbers);
  }
}

// The layout an image shows: paper when TILEMODE is 0, and also when the
// model holds nothing while paper does (an R12 DWG does not give its
// TILEMODE; r11/ACEB10.dwg is laid out on paper alone).
TEST(DxfLoad, TheShownLayoutIsPaperWhenTheDrawingIsLaidOutOnPaper) {
  const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  const std::string paperLine = "0\nLINE\n67\n1\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  auto header = [](const char* tileMode) {
    return std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n") +
           (*tileMode ? std::string("9\n$TILEMODE\n70\n") + tileMode + "\n" : "") + "0\nENDSEC\n";
  };
  struct Case {
    const char* name;
    const char* tileMode;  // "" for none
    std::string entities;
    int shown;  // layout index
  };
  const Case cases[] = {
      {"model and paper, tiled", "1", line + paperLine, 0},
      {"model and paper, on paper", "0", line + paperLine, 1},
      {"paper alone, tiled", "1", paperLine, 1},
      {"paper alone, no TILEMODE", "", paperLine, 1},
      {"nothing at all", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TciCADdxfImage image;
    image.LoadFromStream(header(c.tileMode) + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n");
    ASSERT_GE(image.Converter()->LayoutsCount(), 2);
    EXPECT_EQ(image.CurrentLayout(), image.Converter()->GetLayout(c.shown));
  }
  const fs::path aceb = CorpusDir() / "r11" / "ACEB10.dwg";
  if (!fs::exists(aceb)) GTEST_SKIP() << "outside test file missing: " << aceb;
  auto image = CreateCADImageFor(aceb.string());
  image->LoadFromFile(aceb.string());
  ASSERT_GE(image->Converter()->LayoutsCount(), 2);
  EXPECT_EQ(image->Converter()->GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 0);
  EXPECT_EQ(image->CurrentLayout(), image->Converter()->GetLayout(1));
  EXPECT_GT(image->CurrentLayout()->GetPaperSpaceBlock()->GetCount(), 100);
}

TEST(DxfLoad, CutFilesAndDeepNestingEndCleanly) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 5000; ++i) text += "0\nPOLYLINE\n66\n1\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TciDXFConverter conv2;
  LoadDXF(conv2, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n1");
  ASSERT_TRUE(conv2.BlockByName("B"));
  // Entities where none belong are dropped, also while their layer is
  // still to be made; a block outside BLOCKS is no space block.
  TciDXFConverter conv3;
  LoadDXF(conv3,
          "0\nSECTION\n2\nTABLES\n0\nLINE\n8\nX\n0\nBLOCK\n2\n*Paper_Space7\n0\nENDBLK\n"
          "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n67\n1\n8\nY\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(conv3.LayoutsCount(), 2);
  ASSERT_TRUE(conv3.Table("LAYER", false)->FindEntByName("Y"));
  EXPECT_EQ(conv3.GetLayout(1)->GetPaperSpaceBlock()->GetEntity(0)->GetLayer()->GetName(), "Y");
}

TEST(DxfLoad, ALineTypeNameHeldByAnItemOfAnotherKindGetsNoStrayLineType) {
  // A damaged file: a LAYER record inside the LTYPE table takes the name of a
  // built-in line type. The table keeps the item; the line type the loader
  // would add is refused by the table and must not be handed out (or leaked).
  const char* text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nBYBLOCK\n"
      "0\nLAYER\n2\nBYLAYER\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TciDXFTable* lt = conv.Table("LTYPE", false);
  ASSERT_TRUE(lt);
  ASSERT_TRUE(lt->FindEntByName("BYLAYER"));
  EXPECT_FALSE(conv.LTypeByName("BYLAYER"));
  EXPECT_TRUE(conv.LTypeByName("BYBLOCK"));
  EXPECT_TRUE(conv.LTypeByName("CONTINUOUS"));
  const int count = lt->GetCount();
  EXPECT_EQ(conv.AddLineType("BYLAYER", {1.0, -0.5}), nullptr);
  EXPECT_EQ(lt->GetCount(), count);
  ASSERT_TRUE(conv.AddLineType("DASHED2", {1.0, -0.5}));
  EXPECT_EQ(lt->GetCount(), count + 1);
}

TEST(DxfLoad, SelfInsertingBlockIsRefused) {
  const char* text =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nB\n0\nENDBLK\n"
      "0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n0\nLINE\n11\n1\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TFRect box = conv.IteratedExtents(0);
  EXPECT_FALSE(IsBadRect(box));
  TciDXFBlock* a = conv.BlockByName("A");
  TciDXFBlock* b = conv.BlockByName("B");
  ASSERT_TRUE(a && b);
  auto* inner = dynamic_cast<TciDXFInsert*>(b->GetEntity(0));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->GetBlock(), nullptr);  // A holds B: B may not insert A
}

// ---------------------------------------------------------------------------
// Entity kinds of the model: hatches, texts, multi-line texts, dimensions.

// "code value code value ..." (values without blanks) as DXF lines.
std::string Groups(const std::string& pairs) {
  std::istringstream in(pairs);
  std::string code, value, out;
  while (in >> code >> value) out += code + "\n" + value + "\n";
  return out;
}

std::string EntitiesFile(const std::string& blocks, const std::string& entities) {
  std::string f;
  if (!blocks.empty()) f += Groups("0 SECTION 2 BLOCKS " + blocks + " 0 ENDSEC");
  return f + Groups("0 SECTION 2 ENTITIES " + entities + " 0 ENDSEC 0 EOF");
}

// Even-odd point test of the test's own.
bool InsideLoops(const TciCADPolyPolygon& p, double x, double y) {
  bool in = false;
  for (int i = 0; i < p.PolygonCount(); ++i) {
    const TF2DPointList* l = p.Polygon(i);
    for (int a = 0, b = l->Count() - 1; a < l->Count(); b = a++) {
      const TF2DPoint u = l->GetItem(a), v = l->GetItem(b);
      if ((u.Y > y) != (v.Y > y) && x < (v.X - u.X) * (y - u.Y) / (v.Y - u.Y) + u.X) in = !in;
    }
  }
  return in;
}

double DistanceToLoops(const TciCADPolyPolygon& p, double x, double y) {
  double best = 1e300;
  for (int i = 0; i < p.PolygonCount(); ++i) {
    const TF2DPointList* l = p.Polygon(i);
    for (int a = 1; a < l->Count(); ++a) {
      const TF2DPoint u = l->GetItem(a - 1), v = l->GetItem(a);
      const double dx = v.X - u.X, dy = v.Y - u.Y, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((x - u.X) * dx + (y - u.Y) * dy) / l2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(u.X + t * dx - x, u.Y + t * dy - y));
    }
  }
  return best;
}

// Every stroke of a hatch, sampled at 11 points, lies inside its loops or
// on them; answers the number of strokes.
std::size_t ExpectStrokesInside(const TciCADHatch& h, double tolerance) {
  const auto& s = h.Strokes();
  EXPECT_EQ(s.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    for (int k = 0; k <= 10; ++k) {
      const double x = s[i].X + (s[i + 1].X - s[i].X) * k / 10,
                   y = s[i].Y + (s[i + 1].Y - s[i].Y) * k / 10;
      if (!InsideLoops(h, x, y) && DistanceToLoops(h, x, y) > tolerance) {
        ADD_FAILURE() << "stroke " << i / 2 << " leaves the boundary at (" << x << ", " << y << ")";
        return s.size() / 2;
      }
    }
  return s.size() / 2;
}

TEST(DxfKinds, HatchPathsPatternAndSolidFill) {
  const std::string hatch =
      "0 HATCH 8 H 10 0 20 0 30 5 210 0 220 0 230 1 2 ANSI31 70 0 71 0 91 2 "
      // A polyline path with bulges.
      "92 3 72 1 73 1 93 4 10 0 20 0 42 0 10 10 20 0 42 0 10 10 20 10 42 0.5 10 0 20 10 42 0 97 0 "
      // An edge path: a line and a counter-clockwise arc.
      "92 1 93 2 72 1 10 2 20 2 11 4 21 2 72 2 10 3 20 2 40 1 50 0 51 180 73 1 97 0 "
      "75 0 76 1 52 0 41 1 77 0 78 2 "
      "53 45 43 0 44 0 45 -0.7 46 0.7 79 2 49 1 49 -0.5 "
      "53 0 43 0 44 0 45 0 46 1 79 0 98 1 10 5 20 5";
  const std::string solid =
      "0 HATCH 8 S 10 0 20 0 30 0 2 SOLID 70 1 71 0 91 1 92 1 93 3 "
      "72 1 10 0 20 0 11 4 21 0 72 1 10 4 20 0 11 0 21 3 72 1 10 0 20 3 11 0 21 0 97 0 "
      "75 0 76 1 98 0 450 1 451 0 460 1.5707963267948966 461 0 452 0 462 1 453 2 "
      "463 0 63 5 421 255 463 1 63 3 421 65280 470 LINEAR";
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile("", hatch + " " + solid));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);

  auto* h = dynamic_cast<TciCADHatch*>(model->GetEntity(0));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->GetHatchName(), "ANSI31");
  ASSERT_EQ(h->GetBoundaryDataCount(), 2);
  ASSERT_EQ(h->GetBoundaryData(0)->GetCount(), 1);
  auto* poly = dynamic_cast<Tci2DPolyline*>(h->GetBoundaryData(0)->GetItem(0));
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->GetVertexesCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(poly->GetBulge(i), i == 2 ? 0.5 : 0) << i;
  EXPECT_EQ(poly->GetVertex(2).X, 10);
  EXPECT_EQ(poly->GetVertex(2).Y, 10);
  EXPECT_TRUE(poly->GetClosed());
  const Tci2DBoundaryList& edges = *h->GetBoundaryData(1);
  ASSERT_EQ(edges.GetCount(), 2);
  auto* line = dynamic_cast<Tci2DLine*>(edges.GetItem(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->StartPoint.X, 2);
  EXPECT_EQ(line->EndPoint.X, 4);
  auto* arc = dynamic_cast<Tci2DArc*>(edges.GetItem(1));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->GetEdgeType(), 2);
  EXPECT_EQ(arc->CenterPoint.X, 3);
  EXPECT_EQ(arc->Radius, 1);
  EXPECT_EQ(arc->EndParam, 180);
  EXPECT_TRUE(arc->GetCounterClockWise());
  ASSERT_EQ(h->PatternData.Patterns.size(), 2u);
  EXPECT_EQ(h->PatternData.Patterns[0].LineAngle, 45);
  EXPECT_EQ(h->PatternData.Patterns[0].Lines, (std::vector<double>{1, -0.5}));
  EXPECT_FALSE(h->PatternData.Patterns[1].Dashed);
  EXPECT_EQ(h->GetElevation().Z, 5);  // the seed point after the paths is no elevation
  // The square with a bulged side, the half disc inside it as an island:
  // strokes only where the even-odd rule fills.
  EXPECT_GT(ExpectStrokesInside(*h, 1e-6), 10u);

  auto* s = dynamic_cast<TciCADCurvePolygon*>(model->GetEntity(1));
  ASSERT_TRUE(s);
  EXPECT_FALSE(dynamic_cast<TciCADHatch*>(s));
  EXPECT_EQ(s->GetLayer()->GetName(), "S");
  ASSERT_EQ(s->GetBoundaryDataCount(), 1);
  EXPECT_EQ(s->GetBoundaryData(0)->GetCount(), 3);
  EXPECT_NEAR(s->GetGradientAngle(), 90, 1e-9);
  // 63 5, then 421 into slot 0 (RGB, blue in the file's BGR order), 63 3
  // into slot 2 (dropped), 421 into slot 1.
  EXPECT_EQ(s->GetGradientColorCAD(0).Active, acRGBColor);
  EXPECT_EQ(s->GetGradientColorCAD(1).Active, acRGBColor);
  EXPECT_NE(s->GetGradientColorCAD(0).Color, s->GetGradientColorCAD(1).Color);
  EXPECT_EQ(s->GetGradientName(), "LINEAR");
  EXPECT_EQ(s->PolygonCount(), 1);
}

// A gradient's shift (461) below a millionth keeps it centred, in a hatch
// and in the solid fill a hatch becomes.
TEST(DxfKinds, AGradientShiftBelowAMillionthIsCentred) {
  struct Case {
    const char* shift;
    bool centred;
  } const cases[] = {{"0", true}, {"0.0000009", true}, {"-1e-9", true}, {"0.000001", false}, {"0.5", false}};
  for (const Case& c : cases) {
    for (const char* fill : {"0", "1"}) {
      SCOPED_TRACE(std::string(c.shift) + (fill[0] == '1' ? " solid" : " pattern"));
      const std::string hatch = std::string("0 HATCH 10 0 20 0 30 0 2 G 70 ") + fill +
                                " 71 0 91 1 92 1 93 3 72 1 10 0 20 0 11 4 21 0 72 1 10 4 20 0 11 0 21 3 "
                                "72 1 10 0 20 3 11 0 21 0 97 0 75 0 76 1 98 0 450 1 451 0 460 0 461 " +
                                c.shift + " 452 0 462 1 453 2 463 0 421 255 463 1 421 65280 470 SPHERICAL";
      TciDXFConverter conv;
      LoadDXF(conv, EntitiesFile("", hatch));
      TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
      ASSERT_EQ(model->GetCount(), 1);
      auto* g = dynamic_cast<TciCADGradientPolygon*>(model->GetEntity(0));
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->Unshifted, c.centred);
    }
  }
}

// ezdxf writes a header whose dimension style "MY" has no arrow blocks
// while the header's own arrow is a dot, and an insert whose attribute's
// tag has blanks around it; it reports the tag as it reads it, the blanks
// stripped, and 1 when the style names no arrow block.
const char kArrowsAndTagsScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
doc.header['$DIMBLK'] = '_DOT'
doc.dimstyles.new('MY')
doc.header['$DIMSTYLE'] = 'MY'
b = doc.blocks.new('B')
b.add_attdef(' TAG ', (0, 0))
doc.modelspace().add_blockref('B', (0, 0)).add_attrib(' TAG ', 'v', (0, 0))
doc.saveas(out)
d = ezdxf.readfile(out)
tag = d.modelspace().query('INSERT')[0].attribs[0].dxf.tag
open(report, 'w').write('%d %d' % (len(tag.strip()), int(not d.dimstyles.get('MY').dxf.get('dimblk'))))
)";

// A dimension style's arrow slot without a block is the closed filled
// arrow, also for the style the header names (whose values start as the
// header's); attribute tags come in without blanks around them.
TEST(DxfKinds, ArrowSlotsWithoutABlockAreClosedFilledAndTagsAreTrimmed) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kArrowsAndTagsScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers, (std::vector<double>{3, 1}));
  auto image = citest::Load(made.file);
  TciDXFConverter* conv = image->Converter();
  auto* my = dynamic_cast<TciDXFDimensionStyle*>(conv->Table("DIMSTYLE", false)->FindEntByName("MY"));
  ASSERT_NE(my, nullptr);
  // The kind's block, when the model made one, is the closed filled one.
  if (my->GetDIMBLK()) {
    EXPECT_EQ(my->GetDIMBLK()->GetName(), "_CLOSEDFILLED");
  }
  EXPECT_EQ(my->GetDIMBLKT(), 0);
  EXPECT_EQ(my->GetDIMBLK1T(), 0);
  EXPECT_EQ(my->GetDIMBLK2T(), 0);
  EXPECT_EQ(my->GetDIMLDRBLKT(), 0);
  TciDXFBlock* model = conv->GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  auto* insert = dynamic_cast<TciDXFInsert*>(model->GetEntity(0));
  ASSERT_NE(insert, nullptr);
  int attribs = 0;
  for (int i = 0; i < insert->GetCount(); ++i)
    if (auto* a = dynamic_cast<TciDXFAttrib*>(insert->GetEntity(i))) {
      ++attribs;
      EXPECT_EQ(a->Tag, "TAG");
    }
  EXPECT_EQ(attribs, 1);
  auto* def = dynamic_cast<TciDXFAttdef*>(conv->BlockByName("B")->GetEntity(0));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Tag, "TAG");
}

// Names in CP932 fold their single-byte letters only: "１"/"Ｑ", "ア"/"ヂ"
// and "英"/"臼" differ only in a second byte that is a letter ("P"/"p",
// "A"/"a"), and stay apart in every table and in the blocks; "aア" still
// finds "Aア".
TEST(DxfNames, DoubleByteCharactersAreNotFoldedByTheirSecondByte) {
  const std::pair<const char*, const char*> pairs[] = {
      {"\x82\x50", "\x82\x70"}, {"\x83\x41", "\x83\x61"}, {"\x89\x70", "\x89\x50"}};
  TciDXFConverter conv;
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a);
    EXPECT_NE(conv.LayerByName(a), conv.LayerByName(b));
    EXPECT_NE(conv.StyleByName(a), conv.StyleByName(b));
    EXPECT_NE(conv.DimensionStyleByName(a), conv.DimensionStyleByName(b));
    auto* block = new TciDXFBlock;
    block->SetName(a);
    conv.Blocks()->AddEntity(block);
    EXPECT_EQ(conv.BlockByName(b), nullptr);
    EXPECT_EQ(conv.BlockByName(a), block);
    EXPECT_TRUE(ciSameText(std::string("x") + a, std::string("X") + a));
    EXPECT_FALSE(ciSameText(a, b));
  }
  EXPECT_EQ(conv.LayerByName("a\x83\x41"), conv.LayerByName("A\x83\x41"));
}

// ezdxf writes a linear dimension (0,0)-(50,0) through (0,10) and an
// aligned one (0,20)-(30,60) 5 off, without their blocks, its definition
// points where it keeps them (the linear one's at the location asked for,
// not above the second origin). It reports its own drawing of each from a
// rendered copy: the two points of its dimension line and the origins of
// the extension lines, then the measurement.
const char kBlocklessDimensionsScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
def make(render):
    doc = ezdxf.new('R2018', setup=True)
    msp = doc.modelspace()
    for d in [msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(50, 0), dimstyle='Standard'),
              msp.add_aligned_dim(p1=(0, 20), p2=(30, 60), distance=5, dimstyle='Standard')]:
        if render:
            d.render()
    return doc
make(False).saveas(out)
nums = []
for d in make(True).modelspace().query('DIMENSION'):
    lines = [e for e in d.get_geometry_block() if e.dxftype() == 'LINE']
    dimline = lines[2]
    text = [e for e in d.get_geometry_block() if e.dxftype() == 'MTEXT'][0].plain_text()
    nums += [dimline.dxf.start.x, dimline.dxf.start.y, dimline.dxf.end.x, dimline.dxf.end.y,
             lines[0].dxf.start.x, lines[0].dxf.start.y, lines[1].dxf.start.x, lines[1].dxf.start.y,
             float(text.replace(',', '.'))]
open(report, 'w').write(' '.join(repr(v) for v in nums))
)";

// A dimension without its block is drawn from its definition points as
// ezdxf draws it: its dimension line on ezdxf's, its extension lines on
// the lines through ezdxf's origins across it, its measure ezdxf's; also
// where the file keeps the definition point off the second origin's
// extension line.
TEST(DxfKinds, DimensionsWithoutTheirBlockAreDrawnFromTheirDefinitionPoints) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kBlocklessDimensionsScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 18u);
  auto image = citest::Load(made.file);
  TciDXFBlock* model = image->Converter()->GetLayout(0)->GetPaperSpaceBlock();
  std::vector<TciDXFDimension*> dims;
  for (int i = 0; i < model->GetCount(); ++i)
    if (auto* d = dynamic_cast<TciDXFDimension*>(model->GetEntity(i))) dims.push_back(d);
  ASSERT_EQ(dims.size(), 2u);
  const double eps = 100 * 1e-9;
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const double* f = &made.numbers[9 * k];
    const TFPoint a{f[0], f[1], 0}, b{f[2], f[3], 0};
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    const TFPoint u{(b.X - a.X) / len, (b.Y - a.Y) / len, 0};
    // Distance of a point from ezdxf's dimension line, and its place along it.
    auto across = [&](const TFPoint& p) { return (p.X - a.X) * -u.Y + (p.Y - a.Y) * u.X; };
    auto alongOf = [&](const TFPoint& p) { return (p.X - a.X) * u.X + (p.Y - a.Y) * u.Y; };
    const double origin1 = alongOf({f[4], f[5], 0}), origin2 = alongOf({f[6], f[7], 0});
    TciDXFBlock* block = dims[k]->GetBlock();
    ASSERT_NE(block, nullptr);
    int dimensionLine = 0, extension = 0;
    std::vector<double> extensionsAt;
    std::string value;
    for (int i = 0; i < block->GetCount(); ++i) {
      TciDXFEntity* e = block->GetEntity(i);
      if (auto* t = dynamic_cast<TciDXFText*>(e); t && !dynamic_cast<TciDXFAttdef*>(e)) value = t->Text;
      auto* l = dynamic_cast<TciDXFLine*>(e);
      if (!l || std::hypot(l->Point.X - l->Point1.X, l->Point.Y - l->Point1.Y) < 2) continue;  // arrows, marks
      const double c1 = across(l->Point), c2 = across(l->Point1);
      if (std::fabs(c1 - c2) < eps) {
        ++dimensionLine;
        EXPECT_NEAR(c1, 0, eps);
      } else {
        ++extension;
        EXPECT_NEAR(alongOf(l->Point), alongOf(l->Point1), eps);
        extensionsAt.push_back(alongOf(l->Point));
      }
    }
    EXPECT_GE(dimensionLine, 1);
    ASSERT_EQ(extension, 2);
    std::sort(extensionsAt.begin(), extensionsAt.end());
    EXPECT_NEAR(extensionsAt[0], std::min(origin1, origin2), eps);
    EXPECT_NEAR(extensionsAt[1], std::max(origin1, origin2), eps);
    for (char& c : value)
      if (c == ',') c = '.';
    EXPECT_NEAR(std::atof(value.c_str()), f[8], 1e-9) << value;
  }
}

// ezdxf writes a block of a line (0,0)-(1,1) placed once with an
// invisible attribute (flag 1) at (100,100); it reports the flag as it
// reads it and the line's far corner.
const char kHiddenAttributeScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
b = doc.blocks.new('B')
b.add_line((0, 0), (1, 1))
b.add_attdef('TAG', (0, 0), dxfattribs={'flags': 1})
doc.modelspace().add_blockref('B', (0, 0)).add_attrib('TAG', 'value', (100, 100), dxfattribs={'flags': 1, 'height': 2.5})
doc.saveas(out)
d = ezdxf.readfile(out)
a = d.modelspace().query('INSERT')[0].attribs[0]
open(report, 'w').write('%d %r %r' % (int(a.is_invisible), d.blocks.get('B').query('LINE')[0].dxf.end.x,
                                     d.blocks.get('B').query('LINE')[0].dxf.end.y))
)";

// An invisible attribute widens neither its insert's box nor the
// drawing's extents: the picture fits the block's line.
TEST(DxfKinds, AnInvisibleAttributeWidensNoBox) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kHiddenAttributeScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers, (std::vector<double>{1, 1, 1}));
  auto image = citest::Load(made.file);
  TciDXFBlock* model = image->Converter()->GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  const TFRect box = model->GetEntity(0)->GetBox();
  const double eps = 1e-9;
  EXPECT_NEAR(box.Left, 0, eps);
  EXPECT_NEAR(box.Right, made.numbers[1], eps);
  EXPECT_NEAR(box.Top, made.numbers[2], eps);
  EXPECT_NEAR(box.Bottom, 0, eps);
  TciSHXFontList fonts(citest::kFonts.string(), "simplex.shx");
  TciCADPicture picture(*image, &fonts);
  const TFRect extents = picture.LayoutBox();
  EXPECT_NEAR(extents.Right, made.numbers[1], eps);
  EXPECT_NEAR(extents.Top, made.numbers[2], eps);
}

// ezdxf writes 200 hatches of a fine ANSI31 over a polygon of 200 corners
// each, together more work than any one hatch may spend; it reports the
// hatches it reads back.
const char kManyHatchesScript[] = R"(
import sys, math, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
msp = doc.modelspace()
for k in range(200):
    x0 = (k % 20) * 120.0
    y0 = (k // 20) * 120.0
    h = msp.add_hatch(color=1)
    h.set_pattern_fill('ANSI31', scale=0.007)
    h.paths.add_polyline_path([(x0 + 50 + 50 * math.cos(2 * math.pi * i / 200),
                                y0 + 50 + 50 * math.sin(2 * math.pi * i / 200)) for i in range(200)],
                              is_closed=True)
doc.saveas(out)
open(report, 'w').write(str(len(ezdxf.readfile(out).modelspace().query('HATCH'))))
)";

// Each of many hatches has its own budget of work: the last of 200 gets
// its strokes as the first does, none is left a bare outline.
TEST(DxfKinds, ManyHatchesEachGetTheirPatterns) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kManyHatchesScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers, std::vector<double>{200});
  auto image = citest::Load(made.file);
  TciDXFBlock* model = image->Converter()->GetLayout(0)->GetPaperSpaceBlock();
  int hatches = 0, bare = 0;
  for (int i = 0; i < model->GetCount(); ++i)
    if (auto* h = dynamic_cast<TciCADHatch*>(model->GetEntity(i))) {
      ++hatches;
      if (h->Strokes().empty() || !h->LimitMessage().empty()) ++bare;
    }
  EXPECT_EQ(hatches, 200);
  EXPECT_EQ(bare, 0);
}

// ezdxf writes an MPOLYGON of two paths it keeps open (73 = 0, written
// before the 72) and a solid fill of colour 5; the report: ezdxf's vertex
// counts of the paths, then the fill colour.
const char kOpenMPolygonScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2004')
mp = doc.modelspace().add_mpolygon()
mp.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=False)
mp.paths.add_polyline_path([(2, 2), (4, 2), (4, 4)], is_closed=False)
mp.set_solid_fill(color=5)
doc.saveas(out)
m = ezdxf.readfile(out).modelspace().query('MPOLYGON')[0]
open(report, 'w').write(' '.join(str(len(p.vertices)) for p in m.paths) + ' ' + str(m.dxf.fill_color))
)";

// An MPolygon's paths are closed whatever its 73 says; a 94 outside a
// spline edge is an index colour as 63 is: an MPolygon's fill colour, a
// hatch's next gradient colour.
TEST(DxfKinds, MPolygonPathsAreClosedAndA94OutsideASplineIsAColour) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kOpenMPolygonScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers, (std::vector<double>{4, 3, 5}));
  {
    auto image = citest::Load(made.file);
    TciDXFBlock* model = image->Converter()->GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1);
    auto* m = dynamic_cast<TciCADMPolygon*>(model->GetEntity(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FillColor.Color, MakeColorCAD(acIndexColor, 5).Color);
    ASSERT_EQ(m->GetBoundaryDataCount(), 2);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(m->GetBoundaryData(i)->GetCount(), 1) << i;
      auto* p = dynamic_cast<Tci2DPolyline*>(m->GetBoundaryData(i)->GetItem(0));
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(p->GetVertexesCount(), int(made.numbers[std::size_t(i)])) << i;
      EXPECT_TRUE(p->GetClosed()) << i;
    }
  }
  const std::string path = "92 3 73 0 72 0 93 3 10 0 20 0 10 4 20 0 10 4 20 4 ";
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile("", "0 MPOLYGON 70 1 10 0 20 0 30 0 2 SOLID 71 1 91 1 " + path +
                                     "76 1 94 3 11 0 21 0 99 0 "
                                     "0 HATCH 10 0 20 0 30 0 2 SOLID 70 1 71 0 91 1 " + path +
                                     "97 0 75 0 76 1 98 0 450 1 451 0 460 0 461 0 452 0 462 0 453 2 "
                                     "463 0 421 255 463 1 94 4 470 LINEAR"));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  auto* m = dynamic_cast<TciCADMPolygon*>(model->GetEntity(0));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FillColor.Color, MakeColorCAD(acIndexColor, 3).Color);
  auto* g = dynamic_cast<TciCADGradientPolygon*>(model->GetEntity(1));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetGradientColorCAD(0).Color, MakeColorCAD(acRGBColor, BGRToRGB(255)).Color);
  EXPECT_EQ(g->GetGradientColorCAD(1).Active, acIndexColor);
  EXPECT_EQ(g->GetGradientColorCAD(1).Color, 4u);
}

TEST(DxfKinds, EveryHatchOfADrawingHasABudgetOfWorkOfItsOwn) {
  const std::string hatch =
      "0 HATCH 10 0 20 0 30 0 2 USER 70 0 71 0 91 1 92 3 72 0 73 1 93 4 "
      "10 0 20 0 10 4 20 0 10 4 20 4 10 0 20 4 97 0 75 0 76 0 52 0 41 1 77 0 78 1 "
      "53 0 43 0 44 0.5 45 0 46 1 79 0 98 0 ";
  // The work one hatch spends: a budget a little below it leaves it bare.
  double spent = 0;
  for (double budget = 1; budget < 1e6 && spent == 0; budget *= 2) {
    TciDXFConverter one;
    one.HatchWorkLimit = budget;
    LoadDXF(one, EntitiesFile("", hatch));
    auto* h = dynamic_cast<TciCADHatch*>(one.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
    ASSERT_NE(h, nullptr);
    if (!h->Strokes().empty()) spent = budget;
  }
  ASSERT_GT(spent, 0);
  // Room for one and a half of them: each of three hatches has it whole,
  // the last as the first; room for half of one leaves each bare, told why.
  for (const double budget : {spent * 1.5, spent * 0.4}) {
    SCOPED_TRACE(budget);
    TciDXFConverter three;
    three.HatchWorkLimit = budget;
    LoadDXF(three, EntitiesFile("", hatch + hatch + hatch));
    TciDXFBlock* model = three.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
      auto* h = dynamic_cast<TciCADHatch*>(model->GetEntity(i));
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->Strokes().empty(), budget < spent) << i;
      EXPECT_EQ(h->LimitMessage(), budget < spent ? "Hatch Time Limit" : "") << i;
      EXPECT_EQ(h->PolygonCount(), 1);
    }
  }
}

TEST(DxfKinds, TextsAttributesMultiLineTextsAndDimensions) {
  const std::string blocks =
      "0 BLOCK 2 *D1 70 1 10 0 20 0 0 LINE 10 0 20 0 11 10 21 0 "
      "0 MTEXT 10 5 20 1 40 2.5 1 10 0 ENDBLK";
  const std::string entities =
      "0 TEXT 8 T 10 1 20 2 11 5 21 2 40 3.5 41 0.8 50 30 72 1 7 ROMANS 1 %%c10 "
      "0 ATTDEF 10 0 20 0 40 1 1 V 2 TAG 3 Prompt? 70 1 74 2 "
      "0 MTEXT 10 7 20 8 40 2 41 50 71 5 11 0 21 1 31 0 3 {\\fArial|b1;Hel 1 lo}\\PWorld\\~! "
      "0 DIMENSION 2 *D1 10 10 20 5 11 5 21 1 13 0 23 0 14 10 24 0 70 32 42 10 3 STANDARD "
      "0 DIMENSION 2 *D99 10 0 20 0 70 32 42 3";
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile(blocks, entities));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 5);

  auto* t = dynamic_cast<TciDXFText*>(model->GetEntity(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Text, "%%c10");
  EXPECT_EQ(t->Point.X, 1);
  ASSERT_TRUE(t->HasPoint1());
  EXPECT_EQ(t->Point1.X, 5);
  EXPECT_EQ(t->Height, 3.5);
  EXPECT_EQ(t->XScale, 0.8);
  EXPECT_EQ(t->Rotation, 30);
  EXPECT_EQ(t->HAlign, 1);
  EXPECT_EQ(t->StyleName, "ROMANS");
  EXPECT_EQ(KindOf(t), "TEXT");

  auto* a = dynamic_cast<TciDXFAttdef*>(model->GetEntity(1));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Tag, "TAG");
  EXPECT_EQ(a->Prompt, "Prompt?");
  EXPECT_TRUE(a->IsInvisible());
  EXPECT_EQ(a->VAlign, 2);
  EXPECT_FALSE(a->HasPoint1());
  EXPECT_EQ(KindOf(a), "ATTDEF");

  auto* m = dynamic_cast<TciDXFMText*>(model->GetEntity(2));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Text, "{\\fArial|b1;Hello}\\PWorld\\~!");  // pieces of 3 first, then 1
  EXPECT_EQ(m->Attach, 5);
  EXPECT_EQ(m->Width, 50);
  EXPECT_NEAR(m->GetAngle(), 90, 1e-12);
  const std::vector<std::string> lines = m->PlainLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Hello");
  EXPECT_EQ(lines[1].substr(0, 5), "World");

  auto* d = dynamic_cast<TciDXFDimension*>(model->GetEntity(3));
  ASSERT_TRUE(d);
  EXPECT_EQ(KindOf(d), "DIMENSION");
  EXPECT_EQ(d->DimType(), 0);
  EXPECT_EQ(d->Measurement, 10);
  EXPECT_EQ(d->DefPoint4.X, 10);
  EXPECT_EQ(d->DimStyleName, "STANDARD");
  ASSERT_TRUE(d->GetBlock());
  EXPECT_EQ(d->GetBlock()->GetName(), "*D1");
  // A dimension whose block is missing loads and draws nothing.
  auto* lost = dynamic_cast<TciDXFDimension*>(model->GetEntity(4));
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->GetBlock(), nullptr);

  // The walk expands the dimension's block where the file drew it.
  std::map<std::string, int> walked;
  TciCADIterate rec;
  conv.Params = &rec;
  conv.ExpandInserts = true;
  conv.GetLayout(0)->Iterate(&conv, [&](TciDXFEntity* e) {
    ++walked[KindOf(e)];
    if (auto* l = dynamic_cast<TciDXFLine*>(e)) {
      EXPECT_EQ(FPointXMat(l->Point1, rec.Matrix).X, 10);
    }
    return 0;
  }, nullptr);
  conv.Params = nullptr;
  EXPECT_EQ(walked["LINE"], 1);
  EXPECT_EQ(walked["MTEXT"], 2);
  EXPECT_EQ(walked["TEXT"], 1);
}

// A line (A1) and a dimension (B2) in the model, a line (E5) in a block,
// then the given DIMASSOC objects; the dictionary D4 owns them.
std::string DimAssocFile(const std::string& assocs) {
  return Groups(
      "0 SECTION 2 BLOCKS 0 BLOCK 2 B 10 0 20 0 0 LINE 5 E5 10 0 20 0 11 1 21 1 0 ENDBLK 0 ENDSEC "
      "0 SECTION 2 ENTITIES 0 LINE 5 A1 10 0 20 0 11 10 21 0 "
      "0 DIMENSION 5 B2 2 *D1 10 0 20 5 13 0 23 0 14 10 24 0 70 32 42 10 0 ENDSEC "
      "0 SECTION 2 OBJECTS 0 DICTIONARY 5 D4 3 ACAD_DIMASSOC " + assocs + " 0 ENDSEC 0 EOF");
}

std::string DimAssoc(const std::string& owners, const std::string& objects) {
  return "0 DIMASSOC 5 C3 102 {ACAD_REACTORS 330 D4 102 } 330 D4 100 AcDbDimAssoc " + owners +
         " 90 1 70 0 71 0 1 AcDbOsnapPointRef 72 1 " + objects + " 73 2 91 0 40 0.5";
}

TEST(DxfKinds, DimAssocLinksADimensionToTheEntityItMeasures) {
  const std::string link = DimAssoc("330 B2", "331 A1");
  struct Case {
    const char* what;
    std::string assocs;
    const char* expected;  // the handle of the linked entity, "" for none
  } cases[] = {
      {"linked", link, "A1"},
      {"the last of several 331 handles", DimAssoc("330 B2", "331 FF 331 A1"), "A1"},
      {"an entity in a block", DimAssoc("330 B2", "331 E5"), "E5"},
      {"no 331 handle", DimAssoc("330 B2", ""), ""},
      {"only the dictionary as owner", DimAssoc("", "331 A1"), ""},
      {"first object not a dimension", DimAssoc("330 A1", "331 B2"), ""},
      {"owner handle 0 keeps the link", link + " " + DimAssoc("330 B2 330 0", "331 E5"), "A1"},
      {"331 handle 0 keeps the link", link + " " + DimAssoc("330 B2", "331 0"), "A1"},
      {"a handle not found drops it", link + " " + DimAssoc("330 B2", "331 FFFF"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TciDXFConverter conv;
    LoadDXF(conv, DimAssocFile(c.assocs));
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 2);
    auto* d = dynamic_cast<TciDXFDimension*>(model->GetEntity(1));
    ASSERT_TRUE(d);
    TciDXFEntity* e = d->GetAssociatedObject();
    if (*c.expected == 0) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_TRUE(e);
    EXPECT_TRUE(dynamic_cast<TciDXFLine*>(e));
    EXPECT_EQ(e->GetHandle(), std::stoull(c.expected, nullptr, 16));
  }
}

TEST(DxfKinds, ARemovedAssociatedEntityIsNoLongerAnswered) {
  TciDXFConverter conv;
  LoadDXF(conv, DimAssocFile(DimAssoc("330 B2", "331 A1")));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* d = dynamic_cast<TciDXFDimension*>(model->GetEntity(1));
  ASSERT_TRUE(d);
  TciDXFEntity* line = model->GetEntity(0);
  ASSERT_EQ(d->GetAssociatedObject(), line);
  ASSERT_TRUE(model->RemoveEntity(line));
  EXPECT_EQ(d->GetAssociatedObject(), nullptr);  // taken out, not yet freed
  delete line;
  EXPECT_EQ(d->GetAssociatedObject(), nullptr);
}

TEST(DxfKinds, DimensionOverridesOfTextHeightAndLengthFactorTakeNoSign) {
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile("", "0 DIMENSION 2 *D1 70 32 1001 ACAD 1000 DSTYLE 1002 { "
                                 "1070 140 1040 -0.25 1070 144 1040 -2 1070 41 1040 -0.18 "
                                 "1070 147 1040 -0.5 1002 }"));
  auto* d = dynamic_cast<TciDXFDimension*>(conv.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
  ASSERT_TRUE(d);
  TciDXFDimensionProperties* p = d->GetProperties();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetTXT(), 0.25);
  EXPECT_EQ(p->GetLFAC(), 2);
  EXPECT_EQ(p->GetASZ(), 0.18);
  EXPECT_EQ(p->GetGAP(), -0.5);  // a negative gap is a frame around the text: kept
}

// Texts and shapes are placed alike: without a width factor (41) theirs is 1.
TEST(DxfKinds, TextsAndShapesWithoutAWidthFactorHaveOne) {
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile("", "0 TEXT 10 1 20 2 40 3 50 30 51 5 1 A 0 SHAPE 10 1 20 2 40 3 50 30 51 5 2 BOX "
                                 "0 ATTDEF 10 1 20 2 40 3 50 30 51 5 1 V 2 TAG 3 P"));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    auto* t = dynamic_cast<TciDXFText*>(model->GetEntity(i));
    ASSERT_TRUE(t) << i;
    EXPECT_EQ(t->XScale, 1) << i;
    EXPECT_EQ(t->Point.Y, 2) << i;
    EXPECT_EQ(t->Height, 3) << i;
    EXPECT_EQ(t->Rotation, 30) << i;
    EXPECT_EQ(t->Oblique, 5) << i;
  }
}

TEST(DxfKinds, ShapesTolerancesWipeoutsAndTables) {
  const std::string entities =
      "0 SHAPE 8 S 10 1 20 2 40 3 41 0.5 50 45 51 10 2 BOX "
      "0 TOLERANCE 10 4 20 5 11 0 21 1 3 STANDARD 1 {\\Fgdt;j}%%v0.1 "
      "0 WIPEOUT 10 1 20 1 11 2 21 0 12 0 22 3 13 1 23 1 71 2 91 5 "
      "14 -0.5 24 -0.5 14 0.5 24 -0.5 14 0.5 24 0.5 14 -0.5 24 0.5 14 -0.5 24 -0.5 "
      "0 ACAD_TABLE 2 *T1 10 0 20 0 100 AcDbBlockReference 92 7 100 AcDbTable 91 2 92 2 "
      "141 1 141 1.5 142 3 142 4 171 1 1 A 171 1 1 B 7 ROMANS 171 1 1 C 3 D 171 2 140 0.4 "
      "0 ACAD_TABLE 10 0 20 0 100 AcDbTable 91 0 92 0 171 1 1 lost";
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile("", entities));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 5);

  auto* sh = dynamic_cast<TciDXFShape*>(model->GetEntity(0));
  ASSERT_TRUE(sh);
  EXPECT_EQ(KindOf(sh), "SHAPE");
  EXPECT_EQ(sh->ShapeName, "BOX");
  EXPECT_EQ(sh->Point.Y, 2);
  EXPECT_EQ(sh->Height, 3);
  EXPECT_EQ(sh->XScale, 0.5);
  EXPECT_EQ(sh->Rotation, 45);
  EXPECT_EQ(sh->Oblique, 10);

  auto* tol = dynamic_cast<TciDXFTolerance*>(model->GetEntity(1));
  ASSERT_TRUE(tol);
  EXPECT_EQ(KindOf(tol), "TOLERANCE");
  EXPECT_EQ(tol->Text, "{\\Fgdt;j}%%v0.1");
  EXPECT_EQ(tol->DimStyleName, "STANDARD");
  EXPECT_EQ(tol->Direction.Y, 1);
  EXPECT_DOUBLE_EQ(tol->GetAngle(), 90);
  // Without a DIMSTYLE table: the header's text height (0.18); the frame
  // row runs up from the point, turned to its direction.
  MeasureTexts(&conv, nullptr);
  ASSERT_TRUE(tol->IsLaidOut());
  EXPECT_NEAR(tol->GetBox().Left, 4 - 0.18, 1e-9);
  EXPECT_NEAR(tol->GetBox().Right, 4 + 0.18, 1e-9);
  EXPECT_NEAR(tol->GetBox().Bottom, 5, 1e-9);
  EXPECT_GT(tol->GetBox().Top, 5 + 4 * 0.18);

  // The outline from the pixel square: U two units right, V three up;
  // every clip point in turn, the repeated closing one too.
  auto* w = dynamic_cast<TciCADWipeout*>(model->GetEntity(2));
  ASSERT_TRUE(w);
  EXPECT_EQ(KindOf(w), "WIPEOUT");
  ASSERT_EQ(w->PolyPoints.size(), 5u);
  EXPECT_EQ(w->PolyPoints[4].X, w->PolyPoints[0].X);
  EXPECT_EQ(w->PolyPoints[4].Y, w->PolyPoints[0].Y);
  EXPECT_EQ(w->PolyPoints[0].X, 1);
  EXPECT_EQ(w->PolyPoints[0].Y, 4);
  EXPECT_EQ(w->PolyPoints[2].X, 3);
  EXPECT_EQ(w->PolyPoints[2].Y, 1);
  const TFRect wb = w->GetBox();
  EXPECT_EQ(wb.Left, 1);
  EXPECT_EQ(wb.Right, 3);
  EXPECT_EQ(wb.Bottom, 1);
  EXPECT_EQ(wb.Top, 4);

  // The grid: a 92 before the table's subclass is no column count; the
  // cells come row by row, one per 171.
  auto* t = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(3));
  ASSERT_TRUE(t);
  EXPECT_EQ(KindOf(t), "ACAD_TABLE");
  EXPECT_EQ(t->GetNumRows(), 2);
  EXPECT_EQ(t->GetNumCols(), 2);
  EXPECT_EQ(t->GetRowHeight(1), 1.5);
  EXPECT_EQ(t->GetColWidth(0), 3);
  EXPECT_EQ(t->GetColWidth(1), 4);
  ASSERT_TRUE(t->FindCell(0, 0) && t->FindCell(1, 0) && t->FindCell(0, 1) && t->FindCell(1, 1));
  EXPECT_EQ(t->FindCell(0, 0)->Text, "A");
  EXPECT_EQ(t->FindCell(1, 0)->Text, "B");
  EXPECT_EQ(t->FindCell(1, 0)->TextStyle, "ROMANS");
  EXPECT_EQ(t->FindCell(0, 1)->Text, "CD");
  EXPECT_FALSE(t->FindCell(1, 1)->IsText);
  EXPECT_EQ(t->FindCell(1, 1)->TextHeight, 0.4);
  EXPECT_EQ(t->CellCount(), 4);
  // A table without rows or columns takes no cells.
  auto* empty = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(4));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->CellCount(), 0);
}

TEST(DxfKinds, ValuesOfTableCellsKeepTheirGroups) {
  // 2007 and later: each cell holds a value block; its data type (90), a
  // real (140) and the like belong to the value, not to the table or the
  // cell. A string value gives the cell's text, another the shown text.
  const std::string entities =
      "0 ACAD_TABLE 10 0 20 0 100 AcDbBlockReference 100 AcDbTable 90 22 91 1 92 3 141 1 142 3 142 4 142 5 "
      "171 1 172 0 91 262144 92 0 301 CELL_VALUE 93 6 90 2 140 1.5 302 1.50 304 ACVALUE_END "
      "171 1 140 0.4 301 CELL_VALUE 93 6 90 4 1 word 94 0 302 shown 304 ACVALUE_END "
      "171 1 1 own 301 CELL_VALUE 93 6 90 4 1 other 304 ACVALUE_END";
  TciDXFConverter conv;
  LoadDXF(conv, EntitiesFile("", entities));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  auto* t = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->TableFlags, 22);
  ASSERT_EQ(t->CellCount(), 3);
  EXPECT_EQ(t->FindCell(0, 0)->Text, "1.50");
  EXPECT_EQ(t->FindCell(0, 0)->OwnValues & 0x20, 0u);  // no height of its own
  EXPECT_EQ(t->FindCell(1, 0)->Text, "word");
  EXPECT_EQ(t->FindCell(1, 0)->TextHeight, 0.4);
  EXPECT_EQ(t->FindCell(2, 0)->Text, "own");  // a text of its own stays
}

TEST(DxfKinds, TextAndDimensionStyles) {
  const std::string file = Groups(
      "0 SECTION 2 HEADER 9 $DIMSTYLE 2 ISO 9 $DIMTXT 40 3.5 9 $DIMTXSTY 7 Roman 0 ENDSEC "
      "0 SECTION 2 TABLES 0 TABLE 2 STYLE "
      "0 STYLE 5 11 2 Roman 70 0 40 0 41 0.8 50 15 71 2 42 3 3 romans.shx 4 bigfont.shx "
      "0 STYLE 5 12 2 Plain 70 0 3 _ 0 ENDTAB "
      "0 TABLE 2 DIMSTYLE "
      "0 DIMSTYLE 105 21 2 ISO 41 2.5 "
      "0 DIMSTYLE 105 22 2 Other 140 5 77 1 340 11 342 31 371 35 0 ENDTAB "
      "0 TABLE 2 BLOCK_RECORD 0 BLOCK_RECORD 5 31 2 Tick 0 ENDTAB 0 ENDSEC "
      "0 SECTION 2 BLOCKS 0 BLOCK 330 31 2 Tick 0 LINE 11 1 0 ENDBLK 0 ENDSEC 0 EOF");
  // An empty primary font reads as the default SHX font.
  TciDXFConverter conv;
  LoadDXF(conv, std::regex_replace(file, std::regex("\n3\n_\n"), "\n3\n\n"));
  auto* roman = dynamic_cast<TciDXFStyle*>(conv.Table("STYLE", false)->FindEntByName("ROMAN"));
  ASSERT_TRUE(roman);
  EXPECT_FLOAT_EQ(float(roman->WidthFactor), 0.8f);
  EXPECT_EQ(roman->ObliqueAngle, 15);
  EXPECT_TRUE(roman->GetBackward());
  EXPECT_EQ(roman->GetPrimaryFont(), "romans.shx");
  EXPECT_EQ(roman->BigFont, "bigfont.shx");
  auto* plain = dynamic_cast<TciDXFStyle*>(conv.Table("STYLE", false)->FindEntByName("Plain"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetPrimaryFont(), sDefaultSHXFont);
  EXPECT_TRUE(conv.Table("STYLE", false)->FindEntByName("STANDARD"));

  TciDXFTable* dims = conv.Table("DIMSTYLE", false);
  ASSERT_TRUE(dims);
  // The header's style takes the header's values, then its own.
  auto* iso = dynamic_cast<TciDXFDimensionStyle*>(dims->FindEntByName("ISO"));
  ASSERT_TRUE(iso);
  EXPECT_EQ(iso->GetHandle(), 0x21u);
  EXPECT_EQ(iso->GetASZ(), 2.5);
  EXPECT_EQ(iso->GetTXT(), 3.5);
  EXPECT_EQ(iso->GetTXSTY(), roman);
  auto* other = dynamic_cast<TciDXFDimensionStyle*>(dims->FindEntByName("Other"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetTXT(), 5);
  EXPECT_EQ(other->GetTAD(), 1);
  EXPECT_EQ(other->GetTXSTY(), roman);
  EXPECT_DOUBLE_EQ(other->GetLWD(), 0.35);
  // The arrow named by its block record, read after the styles.
  EXPECT_EQ(other->GetDIMBLK(), conv.BlockByName("Tick"));
}

TEST(DxfKinds, NamelessShapeFileStylesAreEachKept) {
  // Shape files stand in the style table without a name (flag 1); two of
  // them are two entries, not a name given twice.
  const std::string file = Groups(
      "0 SECTION 2 TABLES 0 TABLE 2 STYLE "
      "0 STYLE 5 11 2 Standard 70 0 3 txt "
      "0 STYLE 5 12 2 _ 70 1 3 es.shx "
      "0 STYLE 5 13 2 _ 70 1 3 ltypeshp.shx 0 ENDTAB 0 ENDSEC 0 EOF");
  TciDXFConverter conv;
  LoadDXF(conv, std::regex_replace(file, std::regex("\n2\n_\n"), "\n2\n\n"));
  std::vector<std::string> shapeFiles;
  TciDXFTable* styles = conv.Table("STYLE", false);
  ASSERT_TRUE(styles);
  for (int i = 0; i < styles->GetCount(); ++i)
    if (auto* st = dynamic_cast<TciDXFStyle*>(styles->GetEntity(i)); st && st->IsShapeFile())
      shapeFiles.push_back(st->GetPrimaryFontName());
  EXPECT_EQ(shapeFiles, (std::vector<std::string>{"es.shx", "ltypeshp.shx"}));
}

TEST(DxfKinds, LeadersAndSplines) {
  const std::string tables = Groups(
      "0 SECTION 2 TABLES 0 TABLE 2 DIMSTYLE 0 DIMSTYLE 105 21 2 Lead 41 3 77 0 0 ENDTAB 0 ENDSEC");
  const std::string entities =
      // Arrow size from the extended data (its absolute value), TAD 1
      // from "77, 1": a hook line of the text width (4) back along the
      // horizontal direction from the last vertex.
      "0 LEADER 3 Lead 71 0 72 0 73 0 41 4 76 2 10 0 20 0 10 10 20 10 211 1 221 0 "
      "1001 ACAD 1000 DSTYLE 1002 { 1070 41 1040 -2.5 1070 77 1070 1 1002 } "
      "0 LEADER 3 Lead 72 1 73 3 10 0 20 0 10 5 20 5 10 10 20 0 "
      // Four control points with Z, two fit points, knots and weights.
      "0 SPLINE 70 8 71 3 72 8 73 4 74 2 40 0 40 0 40 0 40 0 40 1 40 1 40 1 40 1 "
      "10 0 20 0 30 1 10 1 20 2 30 2 10 2 20 2 30 3 10 3 20 0 30 4 11 0 21 0 31 5 11 3 21 0 31 6";
  TciDXFConverter conv;
  LoadDXF(conv, tables + EntitiesFile("", entities));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  auto* hooked = dynamic_cast<TciDXFLeader*>(model->GetEntity(0));
  ASSERT_TRUE(hooked);
  EXPECT_EQ(KindOf(hooked), "LEADER");
  ASSERT_TRUE(hooked->GetDimStyle());
  EXPECT_EQ(hooked->GetDimStyle()->GetName(), "Lead");
  EXPECT_EQ(hooked->GetArrowSize(), 2.5);
  EXPECT_FALSE(hooked->Arrowhead);
  EXPECT_FALSE(hooked->SplinePath);
  ASSERT_EQ(hooked->Controls.size(), 3u);
  EXPECT_EQ(hooked->Controls[2].X, 6);
  EXPECT_EQ(hooked->Controls[2].Y, 10);
  auto* curved = dynamic_cast<TciDXFLeader*>(model->GetEntity(1));
  ASSERT_TRUE(curved);
  EXPECT_TRUE(curved->SplinePath);
  EXPECT_TRUE(curved->Arrowhead);
  EXPECT_EQ(curved->Controls.size(), 3u);  // no hook line without text (73 = 3)
  EXPECT_EQ(curved->GetArrowSize(), 3);    // the style's

  auto* sp = dynamic_cast<TciDXFSpline*>(model->GetEntity(2));
  ASSERT_TRUE(sp);
  ASSERT_EQ(sp->Controls.size(), 4u);
  ASSERT_EQ(sp->Fit.size(), 2u);
  EXPECT_EQ(sp->Controls[3].X, 3);
  EXPECT_EQ(sp->Controls[3].Z, 4);
  EXPECT_EQ(sp->Fit[1].Z, 6);
  EXPECT_EQ(sp->Knots.size(), 8u);
  EXPECT_EQ(sp->Degree, 3);
  ASSERT_GE(sp->PolyPoints.size(), 2u);
  EXPECT_NEAR(sp->PolyPoints.front().X, 0, 1e-6);  // a clamped curve starts and ends on
  EXPECT_NEAR(sp->PolyPoints.back().X, 3, 1e-6);   // its first and last control points
}

TEST(DxfKinds, MultilinesTakeTheirStyleFromTheObjects) {
  std::string vertices;
  for (const char* x : {"0", "10", "20"})
    vertices += std::string(" 11 ") + x + " 21 0 31 0 12 1 22 0 32 0 13 0 23 1 33 0 "
                "74 2 41 0.5 41 0 75 0 74 2 41 -0.5 41 0 75 0";
  const std::string file =
      EntitiesFile("", "0 MLINE 8 M 2 Double 340 A1 40 1 70 0 71 1 72 3 73 2 10 0 20 0 30 0 "
                       "210 0 220 0 230 1" + vertices);
  // The OBJECTS section after the entities.
  std::string text = file.substr(0, file.size() - std::string("0\nEOF\n").size()) +
                     Groups("0 SECTION 2 OBJECTS 0 MLINESTYLE 5 A1 2 Double 70 0 3 Two 62 256 "
                            "51 90 52 90 71 2 49 0.5 62 1 6 BYLAYER 49 -0.5 62 5 6 BYLAYER "
                            "0 ENDSEC 0 EOF");
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  auto* m = dynamic_cast<TciCADMLine*>(model->GetEntity(0));
  ASSERT_TRUE(m);
  EXPECT_EQ(KindOf(m), "MLINE");
  ASSERT_TRUE(m->GetStyle());
  EXPECT_EQ(m->GetStyle()->GetName(), "Double");
  ASSERT_EQ(m->GetStyle()->GetCount(), 2);
  ASSERT_EQ(m->GetCount(), 3);
  EXPECT_EQ(m->GetItem(2)->Point.X, 20);
  EXPECT_EQ(m->GetItem(1)->GetPCount(0), 2);
  // One polyline per element, 0.5 to either side along the miter.
  ASSERT_EQ(m->OwnBlock()->GetCount(), 2);
  std::vector<double> ys;
  TciCADIterate rec;
  conv.Params = &rec;
  conv.ExpandInserts = true;
  conv.GetLayout(0)->Iterate(&conv, [&](TciDXFEntity* e) {
    if (auto* p = dynamic_cast<TciDXFPolyline*>(e)) {
      EXPECT_EQ(p->PolyPoints.size(), 3u);
      for (const TFPoint& q : p->PolyPoints) ys.push_back(FPointXMat(q, rec.Matrix).Y);
    }
    return 0;
  }, nullptr);
  conv.Params = nullptr;
  ASSERT_EQ(ys.size(), 6u);
  for (double y : ys) EXPECT_NEAR(std::fabs(y), 0.5, 1e-9);
}

// A multiline style's fill and elements take a true colour (420) over their
// index colour (62): the fill's before the element count, each element's
// after its offset; an element without one keeps its index.
TEST(DxfKinds, MultilineStylesTakeTrueColours) {
  const std::string text =
      Groups("0 SECTION 2 OBJECTS 0 MLINESTYLE 5 A1 2 Double 70 1 3 Two 62 3 420 1122867 "
             "51 90 52 90 71 2 49 0.5 62 1 420 16711680 6 BYLAYER 49 -0.5 62 5 6 BYLAYER "
             "0 ENDSEC 0 EOF");
  TciDXFConverter conv;
  LoadDXF(conv, text);
  ASSERT_NE(conv.GetSection(csMLineStyles), nullptr);
  auto* st = dynamic_cast<TciMLineStyle*>(conv.GetSection(csMLineStyles)->FindEntByName("Double"));
  ASSERT_NE(st, nullptr);
  // 420 holds 0xRRGGBB: 1122867 is 0x112233, 16711680 pure red.
  EXPECT_EQ(st->FillColor.Active, acRGBColor);
  EXPECT_EQ(st->FillColor.Color, 0x332211u);
  ASSERT_EQ(st->GetCount(), 2);
  EXPECT_EQ(st->GetEntry(0)->GetColorCAD().Active, acRGBColor);
  EXPECT_EQ(st->GetEntry(0)->GetColorCAD().Color, 0x0000FFu);
  EXPECT_EQ(st->GetEntry(1)->GetColorCAD().Active, acIndexColor);
  EXPECT_EQ(st->GetEntry(1)->GetColorCAD().Color, 5u);
  EXPECT_EQ(st->GetEntry(1)->Offset, -0.5);
}

// ---------------------------------------------------------------------------
// The corpus against an independent scan of each file's groups.

struct Group {
  int code;
  std::string value;
};

// Text groups: a code line and a value line, line ends CR LF or LF.
std::vector<Group> ScanText(const std::string& data) {
  std::vector<Group> out;
  std::istringstream in(data);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!code.empty() && code.back() == '\r') code.pop_back();
    if (!value.empty() && value.back() == '\r') value.pop_back();
    char* end = nullptr;
    long c = std::strtol(code.c_str(), &end, 10);
    out.push_back({int(c), value});
  }
  return out;
}

// Binary groups after the sentinel, typed by the published code ranges.
std::vector<Group> ScanBinary(const std::string& data) {
  std::vector<Group> out;
  std::size_t p = 22;
  const bool wide = data.size() > 23 && data[22] == 0 && data[23] == 0;
  auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(data[at]); };
  while (p < data.size()) {
    int code = u8(p);
    p += 1;
    if (wide) {
      code |= u8(p) << 8;
      p += 1;
    } else if (code == 255) {
      code = u8(p) | (u8(p + 1) << 8);
      p += 2;
    }
    auto in = [&](int a, int b) { return code >= a && code <= b; };
    std::string v;
    if (in(0, 9) || in(100, 109) || in(300, 309) || in(320, 369) || in(390, 399) || in(410, 419) ||
        in(430, 439) || in(470, 481) || code == 999 || in(1000, 1003) || in(1005, 1009)) {
      std::size_t z = data.find('\0', p);
      if (z == std::string::npos) break;
      v = data.substr(p, z - p);
      p = z + 1;
    } else if (in(10, 59) || in(110, 149) || in(210, 249) || in(460, 469) || in(1010, 1059)) {
      double d;
      std::memcpy(&d, data.data() + p, 8);
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", d);
      v = buf;
      p += 8;
    } else if (in(160, 169)) {
      int64_t i;
      std::memcpy(&i, data.data() + p, 8);
      v = std::to_string(i);
      p += 8;
    } else if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
               in(1060, 1070)) {
      int16_t i;
      std::memcpy(&i, data.data() + p, 2);
      v = std::to_string(i);
      p += 2;
    } else if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) {
      int32_t i;
      std::memcpy(&i, data.data() + p, 4);
      v = std::to_string(i);
      p += 4;
    } else if (in(290, 299) || in(255, 257) || code == 512) {
      v = std::to_string(u8(p));
      p += 1;
    } else if (in(310, 319) || code == 1004) {
      p += 1 + u8(p);
    } else {
      break;
    }
    out.push_back({code, v});
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct Scan {
  std::string AcadVer;
  bool HasExtents = false;
  double ExtMin[3] = {0, 0, 0}, ExtMax[3] = {0, 0, 0};
  bool HasInsUnits = false;
  int InsUnits = 0;
  uint64_t HandSeed = 0;
  std::map<std::string, std::set<std::string>> Tables;  // upper-case names
  std::set<std::string> EntityLayers;
  std::map<std::string, int> Counts;
  // The contents of every MTEXT: its pieces (3) and its last part (1).
  std::multiset<std::string> MTexts;
};

// The entity kinds the reader builds; ATTRIB is left out because the
// model's inserts do not keep attributes yet.
const std::set<std::string>& BuiltKinds() {
  static const std::set<std::string> k = {
      "LINE", "3DLINE", "SOLID", "TRACE", "3DFACE", "POINT", "CIRCLE", "ARC", "ELLIPSE",
      "POLYLINE", "VERTEX", "LWPOLYLINE", "SPLINE", "HELIX", "LEADER", "MLINE", "HATCH",
      "MPOLYGON", "INSERT", "ATTDEF", "ATTRIB", "TEXT", "MTEXT", "SHAPE", "TOLERANCE", "DIMENSION",
      "ACAD_TABLE", "VIEWPORT", "IMAGE", "WIPEOUT", "OLEFRAME", "OLE2FRAME", "REGION", "3DSOLID",
      "BODY", "SURFACE", "PLANESURFACE", "ACAD_PROXY_ENTITY", "MESH"};
  return k;
}

Scan ScanGroups(const std::vector<Group>& g) {
  Scan s;
  std::string section, table, object;
  std::string var, mtext;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const int code = g[i].code;
    const std::string v = Trimmed(g[i].value);
    if (code == 0) {
      if (object == "MTEXT" && (section == "ENTITIES" || section == "BLOCKS")) s.MTexts.insert(mtext);
      mtext.clear();
      object = Upper(v);
      if (object == "SECTION" && i + 1 < g.size() && g[i + 1].code == 2)
        section = Upper(Trimmed(g[i + 1].value));
      if (object == "TABLE" && i + 1 < g.size() && g[i + 1].code == 2)
        table = Upper(Trimmed(g[i + 1].value));
      if (object == "ENDSEC") section.clear();
      if ((section == "ENTITIES" || section == "BLOCKS") && BuiltKinds().count(object))
        ++s.Counts[object == "3DLINE" ? "LINE" : object];
      continue;
    }
    if (object == "MTEXT" && (code == 3 || code == 1)) mtext += g[i].value;
    if (section == "HEADER") {
      if (code == 9) var = Upper(v);
      else if (var == "$ACADVER" && code == 1) s.AcadVer = v;
      else if (var == "$HANDSEED" && code == 5) s.HandSeed = std::stoull(v, nullptr, 16);
      else if (var == "$INSUNITS" && code == 70) {
        s.HasInsUnits = true;
        s.InsUnits = std::stoi(v);
      } else if ((var == "$EXTMIN" || var == "$EXTMAX") && (code == 10 || code == 20 || code == 30)) {
        (var == "$EXTMIN" ? s.ExtMin : s.ExtMax)[code / 10 - 1] = std::stod(v);
        s.HasExtents = true;
      }
    } else if (section == "TABLES" && code == 2 && object != "TABLE" && (!v.empty() || object == "STYLE")) {
      // (A shape file stands in the STYLE table without a name.)
      if (object == "LAYER" || object == "LTYPE" || object == "STYLE") s.Tables[object].insert(Upper(v));
    } else if (section == "BLOCKS" && object == "BLOCK" && code == 2 && !v.empty()) {
      s.Tables["BLOCK"].insert(Upper(v));
    }
    if ((section == "ENTITIES" || section == "BLOCKS") && code == 8 && object != "ATTRIB")
      s.EntityLayers.insert(Upper(v.empty() ? "0" : v));
  }
  return s;
}


// The arrow-head blocks the library makes for dimension styles whose
// arrows the file does not give.
bool IsArrowBlockName(const std::string& name) {
  for (const char* n : ciDimensionArrowTypeNames)
    if (n && *n && Upper(name) == Upper(n)) return true;
  return false;
}

// Entities of every block the file has, with the vertices of POLYLINEs
// and the attributes of INSERTs.
std::map<std::string, int> ModelCounts(TciDXFConverter& conv, const std::set<std::string>& fileBlocks) {
  std::map<std::string, int> counts;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b) {
    TciDXFEntity* block = blocks->GetEntity(b);
    if (IsArrowBlockName(block->GetName()) && !fileBlocks.count(Upper(block->GetName()))) continue;
    for (int i = 0; i < block->GetCount(); ++i) {
      TciDXFEntity* e = block->GetEntity(i);
      if (!e) continue;
      std::string kind = KindOf(e);
      ++counts[kind];
      if (kind == "POLYLINE") counts["VERTEX"] += e->GetCount();
      if (kind == "INSERT" && e->GetCount() > 0) counts["ATTRIB"] += e->GetCount();
    }
  }
  return counts;
}

std::set<std::string> Names(TciDXFEntity* t) {
  std::set<std::string> out;
  for (int i = 0; t && i < t->GetCount(); ++i) out.insert(Upper(t->GetEntity(i)->GetName()));
  return out;
}

// The box of the model space's geometry as the walk places it: the
// points of lines, faces, points, circle and arc outlines and polyline
// vertices, each through the walk's matrix.
TFRect WalkedExtents(TciDXFConverter& conv) {
  TFRect box = BadRect();
  auto add = [&](const TFPoint& p, const TFMatrix& m) {
    TFPoint q = FPointXMat(p, m);
    if (IsBadRect(box)) {
      box = {q.X, q.Y, q.Z, q.X, q.Y, q.Z};
      return;
    }
    box.Left = std::min(box.Left, q.X);
    box.Right = std::max(box.Right, q.X);
    box.Bottom = std::min(box.Bottom, q.Y);
    box.Top = std::max(box.Top, q.Y);
  };
  TciCADIterate rec;
  conv.Params = &rec;
  conv.ExpandInserts = true;
  conv.GetLayout(0)->Iterate(&conv, [&](TciDXFEntity* e) {
    const TFMatrix& m = rec.Matrix;
    if (auto* sol = dynamic_cast<TciDXFSolid*>(e)) {
      TFPoint c[4];
      sol->GetPoints(c);
      for (const TFPoint& p : c) add(p, m);
    } else if (auto* l = dynamic_cast<TciDXFLine*>(e)) {
      add(l->Point, m);
      add(l->Point1, m);
    } else if (auto* pt = dynamic_cast<TciDXFPoint*>(e)) {
      add(pt->Point, m);
    } else if (auto* c = dynamic_cast<TciCADBasePolyline*>(e)) {
      for (const TFPoint& p : c->PolyPoints) add(p, m);
    }
    return 0;
  }, nullptr);
  conv.Params = nullptr;
  return box;
}

std::string Anonymous(const std::string& name) {
  if (name.size() < 2 || name[0] != '*' || !std::isalpha(static_cast<unsigned char>(name[1])))
    return name;
  for (std::size_t i = 2; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
  return name.substr(0, 2);
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  if (!fs::exists(CorpusDir())) return files;
  for (auto& e : fs::recursive_directory_iterator(CorpusDir())) {
    std::string ext = Upper(e.path().extension().string());
    if (ext == ".DXF" || ext == ".DXFB") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DxfCorpus, EveryFileLoadsAndAgreesWithAScanOfItsGroups) {
  std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no DXF samples";
  int loaded = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const std::string data = ReadAll(path);
    const bool binary = data.compare(0, 18, "AutoCAD Binary DXF") == 0;
    Scan s = ScanGroups(binary ? ScanBinary(data) : ScanText(data));
    TciDXFConverter conv;
    try {
      LoadDXF(conv, data);
    } catch (const EdxfReadError& e) {
      // Only a release newer than the reader knows may fail, and cleanly.
      TciDWGVersion v = acR09;
      EXPECT_EQ(GetDWGVersion(s.AcadVer, v), 3) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("DXF read error on line ", 0), 0u);
      continue;
    }
    ++loaded;

    // Header.
    TciDWGVersion v = acR09;
    if (!s.AcadVer.empty() && GetDWGVersion(s.AcadVer, v) == 0) {
      EXPECT_EQ(conv.HeadVars.Version, v);
    }
    if (s.HasInsUnits) {
      EXPECT_EQ(conv.HeadVars.InsUnits, s.InsUnits);
    }
    if (s.HasExtents) {
      EXPECT_EQ(conv.HeadVars.ExtMin.X, s.ExtMin[0]);
      EXPECT_EQ(conv.HeadVars.ExtMin.Y, s.ExtMin[1]);
      EXPECT_EQ(conv.HeadVars.ExtMax.X, s.ExtMax[0]);
      EXPECT_EQ(conv.HeadVars.ExtMax.Y, s.ExtMax[1]);
    }

    // Tables: the file's names, plus layer "0", the standard line types,
    // the style STANDARD, the layers entities name and the space blocks.
    std::set<std::string> layers = s.Tables["LAYER"];
    layers.insert("0");
    layers.insert(s.EntityLayers.begin(), s.EntityLayers.end());
    EXPECT_EQ(Names(conv.Table("LAYER", false)), layers);
    std::set<std::string> ltypes = s.Tables["LTYPE"];
    ltypes.insert({"BYBLOCK", "BYLAYER", "CONTINUOUS"});
    EXPECT_EQ(Names(conv.Table("LTYPE", false)), ltypes);
    std::set<std::string> styles = s.Tables["STYLE"];
    styles.insert("STANDARD");
    EXPECT_EQ(Names(conv.Table("STYLE", false)), styles);
    // Anonymous block records named only "*U" take a number; the names
    // are compared without the digits of such names.
    std::set<std::string> blocks, scanned;
    for (const std::string& b : Names(conv.Blocks())) blocks.insert(Anonymous(b));
    for (const std::string& b : s.Tables["BLOCK"]) scanned.insert(Anonymous(b));
    // R12's "$MODEL_SPACE" and "$PAPER_SPACE" are the drawing's spaces.
    auto space = [&](const std::string& b) {
      return b[0] == '$' && GetPaperIndex(b) >= 0 &&
             std::any_of(blocks.begin(), blocks.end(), [&](const std::string& n) {
               return n[0] == '*' && GetPaperIndex(n) == GetPaperIndex(b);
             });
    };
    for (const std::string& b : scanned) EXPECT_TRUE(blocks.count(b) || space(b)) << b;
    for (const std::string& b : blocks) {
      if (!scanned.count(b)) {
        EXPECT_TRUE(GetPaperIndex(b) >= 0 || IsArrowBlockName(b)) << b;
      }
    }

    // Entities by kind.
    std::map<std::string, int> model = ModelCounts(conv, s.Tables["BLOCK"]);
    model.erase("BLOCK");
    EXPECT_EQ(model, s.Counts);

    // Multi-line texts keep their contents as the file wrote them (texts
    // with "^" escapes left aside: the reader decodes them).
    std::multiset<std::string> mtexts, scannedMTexts;
    for (int b = 0; b < conv.Blocks()->GetCount(); ++b)
      for (int i = 0; i < conv.Blocks()->GetEntity(b)->GetCount(); ++i)
        if (auto* m = dynamic_cast<TciDXFMText*>(conv.Blocks()->GetEntity(b)->GetEntity(i)))
          if (m->GetEntType() == ekMText && m->Text.find('^') == std::string::npos) mtexts.insert(m->Text);
    for (const std::string& t : s.MTexts)
      if (t.find('^') == std::string::npos) scannedMTexts.insert(t);
    EXPECT_EQ(mtexts, scannedMTexts);

    // The walked model space lies inside the file's extents (which the
    // producers keep to about a thousandth).
    if (s.HasExtents && s.ExtMin[0] <= s.ExtMax[0] && s.ExtMin[1] <= s.ExtMax[1]) {
      TFRect box = WalkedExtents(conv);
      if (!IsBadRect(box)) {
        double tol = 1e-3 * std::max({1.0, s.ExtMax[0] - s.ExtMin[0], s.ExtMax[1] - s.ExtMin[1]});
        EXPECT_GE(box.Left, s.ExtMin[0] - tol);
        EXPECT_GE(box.Bottom, s.ExtMin[1] - tol);
        EXPECT_LE(box.Right, s.ExtMax[0] + tol);
        EXPECT_LE(box.Top, s.ExtMax[1] + tol);
      }
    }
  }
  EXPECT_GT(loaded, 0);
}

// ezdxf's entities per block and kind (dxf_oracle.py "kinds"): file ->
// block name -> kind -> count; empty when python3-ezdxf is missing, a file
// ezdxf cannot read left out.
using BlockKinds = std::map<std::string, std::map<std::string, int>>;
std::map<std::string, BlockKinds> EzdxfKinds(const std::vector<std::string>& files, bool& available) {
  std::map<std::string, BlockKinds> all;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  available = !py.empty() && platform::RunProgram({py, "-c", "import ezdxf"}).ok;
  if (!available) return all;
  const qz::testing::ScratchFolder scratch("dxf-kinds");
  const std::string out = (scratch / "kinds.txt").string();
  std::vector<std::string> argv{py, QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "kinds", out};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto r = platform::RunProgram(argv, 600000);
  EXPECT_TRUE(r.ok) << r.message;
  std::ifstream in(out);
  std::string line, current, block;
  bool readable = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string k, v;
    ls >> k >> v;
    if (k == "file") {
      current = line.substr(5);
      readable = true;
      all[current];
    } else if (k == "unreadable") {
      readable = false;
      all.erase(current);
    } else if (k == "block") {
      block = line.substr(6);
    } else if (readable) {
      all[current][block][k] = std::stoi(v);
    }
  }
  return all;
}

// The kinds the reader does not read, and why; every other kind ezdxf finds
// in a corpus file must come out of the reader as often as ezdxf counts it,
// so that a kind newly dropped, or a new kind in the corpus that is neither
// read nor listed here, fails.
const std::map<std::string, const char*>& KindsNotRead() {
  static const std::map<std::string, const char*> k = {
      {"MULTILEADER", "multi-leaders (2007 on) have no model class; their context data is passed over"},
      {"RAY", "construction lines without an end are not kept by the model"},
      {"XLINE", "construction lines without an end are not kept by the model"},
      {"ARC_DIMENSION", "arc-length dimensions (2007 on) are no dimension kind of the model"},
      {"LIGHT", "lights are 3D rendering objects, nothing the drawing shows"},
      {"PDFUNDERLAY", "underlays name outside files the library does not read"},
      {"DWFUNDERLAY", "underlays name outside files the library does not read"},
      {"DGNUNDERLAY", "underlays name outside files the library does not read"},
      {"SECTIONOBJECT", "section planes are 3D modelling objects"},
      {"EXTRUDEDSURFACE", "procedural surfaces (2007 on): only SURFACE and PLANESURFACE are kept"},
      {"LOFTEDSURFACE", "procedural surfaces (2007 on): only SURFACE and PLANESURFACE are kept"},
      {"REVOLVEDSURFACE", "procedural surfaces (2007 on): only SURFACE and PLANESURFACE are kept"},
      {"SWEPTSURFACE", "procedural surfaces (2007 on): only SURFACE and PLANESURFACE are kept"},
      {"NURBSURFACE", "procedural surfaces (2007 on): only SURFACE and PLANESURFACE are kept"},
      {"REPEAT", "R1 repetition groups are expanded by nobody; the repeated entities are read"},
      {"ENDREP", "the end of an R1 repetition group"},
  };
  return k;
}

TEST(DxfCorpus, EveryKindAnIndependentReaderSeesIsReadOrListedAsNotRead) {
  std::vector<std::string> files;
  for (const fs::path& p : CorpusFiles()) files.push_back(p.string());
  if (files.empty()) GTEST_SKIP() << "no DXF samples";
  bool available = false;
  const auto ezdxf = EzdxfKinds(files, available);
  if (!available) GTEST_SKIP() << "python3-ezdxf missing";
  std::map<std::string, int> seen;  // kind -> files ezdxf finds it in
  std::map<std::string, std::map<std::string, int>> models;  // file -> the reader's counts
  int compared = 0;
  std::map<std::string, std::map<std::string, int>> found;  // file -> ezdxf's counts
  for (const auto& [file, blocks] : ezdxf) {
    SCOPED_TRACE(file);
    const std::string data = ReadAll(file);
    const bool binary = data.compare(0, 18, "AutoCAD Binary DXF") == 0;
    Scan s = ScanGroups(binary ? ScanBinary(data) : ScanText(data));
    TciDXFConverter conv;
    try {
      LoadDXF(conv, data);
    } catch (const EdxfReadError&) {
      continue;  // the first corpus test checks which files may fail
    }
    ++compared;
    const std::map<std::string, int>& model = models[file] = ModelCounts(conv, s.Tables["BLOCK"]);
    // The arrow-head blocks ezdxf makes for styles that name them are not
    // the file's (the reader's own are left out alike).
    std::map<std::string, int>& kinds = found[file];
    for (const auto& [block, counts] : blocks) {
      if (IsArrowBlockName(block) && !s.Tables["BLOCK"].count(Upper(block))) continue;
      for (const auto& [kind, count] : counts) kinds[kind == "3DLINE" ? "LINE" : kind] += count;
    }
    for (const auto& [kind, count] : kinds) {
      ++seen[kind];
      if (KindsNotRead().count(kind)) continue;
      const auto it = model.find(kind);
      EXPECT_EQ(it == model.end() ? 0 : it->second, count) << kind;
    }
  }
  EXPECT_GT(compared, 40);
  // A listed kind the corpus no longer holds is still listed on purpose
  // (the corpus may grow); a listed kind ezdxf counts but the reader now
  // reads in full should leave the list.
  for (const auto& [kind, why] : KindsNotRead()) {
    if (!seen.count(kind)) continue;
    bool readEverywhere = true;
    for (const auto& [file, model] : models) {
      const auto& kinds = found.at(file);
      const auto k = kinds.find(kind);
      if (k == kinds.end()) continue;
      const auto m = model.find(kind);
      if (m == model.end() || m->second != k->second) readEverywhere = false;
    }
    EXPECT_FALSE(readEverywhere) << kind << " is read now: take it off the list (" << why << ")";
  }
}

// The grid of each ACAD_TABLE: rows and columns, and the cells' texts
// joined row by row.
struct TableScan {
  int rows = 0, cols = 0, cells = 0;
  std::string texts;
  bool operator<(const TableScan& o) const {
    return std::tie(rows, cols, cells, texts) < std::tie(o.rows, o.cols, o.cells, o.texts);
  }
  bool operator==(const TableScan& o) const { return !(*this < o) && !(o < *this); }
};

TEST(DxfCorpus, TableGridsAndCellTextsAgreeWithAScanOfTheirGroups) {
  std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no DXF samples";
  int tables = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const std::string data = ReadAll(path);
    const bool binary = data.compare(0, 18, "AutoCAD Binary DXF") == 0;
    const std::vector<Group> groups = binary ? ScanBinary(data) : ScanText(data);
    std::vector<TableScan> scanned;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].code != 0 || groups[i].value != "ACAD_TABLE") continue;
      TableScan t;
      bool table = false, rowsSeen = false, colsSeen = false;
      int opened = 0;
      for (std::size_t j = i + 1; j < groups.size() && groups[j].code != 0; ++j) {
        const Group& g = groups[j];
        if (g.code == 100) table = g.value == "AcDbTable";
        else if (table && g.code == 91 && !rowsSeen) t.rows = std::stoi(g.value), rowsSeen = true;
        else if (table && g.code == 92 && !colsSeen) t.cols = std::stoi(g.value), colsSeen = true;
        else if (g.code == 171) ++opened;
        else if ((g.code == 1 || g.code == 3) && opened > 0) t.texts += g.value;
      }
      t.cells = std::min(opened, t.rows * t.cols);
      scanned.push_back(t);
    }
    TciDXFConverter conv;
    try {
      LoadDXF(conv, data);
    } catch (const EdxfReadError&) {
      continue;  // the first corpus test checks how
    }
    std::vector<TableScan> read;
    TciDXFSection* blocks = conv.Blocks();
    for (int b = 0; b < blocks->GetCount(); ++b)
      for (int i = 0; i < blocks->GetEntity(b)->GetCount(); ++i)
        if (auto* e = dynamic_cast<TciDXFAcadTable*>(blocks->GetEntity(b)->GetEntity(i))) {
          TableScan t;
          t.rows = e->GetNumRows();
          t.cols = e->GetNumCols();
          t.cells = e->CellCount();
          for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.cols; ++c)
              if (const TciAcadTableCell* cell = e->FindCell(c, r)) t.texts += cell->Text;
          read.push_back(t);
        }
    std::sort(scanned.begin(), scanned.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, scanned);
    tables += int(read.size());
  }
  EXPECT_GT(tables, 0);
}

// Each DIMASSOC whose last owner handle names a dimension links it to the
// entity of its last 331 handle, as a scan of the groups finds them; the
// entity is looked up among the children of the blocks and of the
// objects, so a vertex of a polyline is not found and gives no link.
TEST(DxfCorpus, DimAssocLinksAgreeWithAScanOfTheirGroups) {
  std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no DXF samples";
  int links = 0;
  for (const fs::path& path : files) {
    const std::string data = ReadAll(path);
    const bool binary = data.compare(0, 18, "AutoCAD Binary DXF") == 0;
    const std::vector<Group> groups = binary ? ScanBinary(data) : ScanText(data);
    std::set<uint64_t> dimensions, subentities;
    std::map<uint64_t, uint64_t> expected;  // dimension -> entity
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].code != 0) continue;
      const std::string& kind = groups[i].value;
      if ((kind == "VERTEX" || kind == "ATTRIB" || kind == "SEQEND") && i + 1 < groups.size() &&
          groups[i + 1].code == 5)
        subentities.insert(std::stoull(groups[i + 1].value, nullptr, 16));
      const bool dim = kind == "DIMENSION", assoc = kind == "DIMASSOC";
      if (!dim && !assoc) continue;
      uint64_t owner = 0, object = 0;
      bool braces = false;
      for (std::size_t j = i + 1; j < groups.size() && groups[j].code != 0; ++j) {
        const Group& g = groups[j];
        if (g.code == 102) braces = !braces;
        else if (g.code == 5 && dim) dimensions.insert(std::stoull(g.value, nullptr, 16));
        else if (g.code == 330 && !braces) owner = std::stoull(g.value, nullptr, 16);
        else if (g.code == 331 && !braces) object = std::stoull(g.value, nullptr, 16);
      }
      if (assoc && owner && object) expected[owner] = object;
    }
    if (expected.empty()) continue;
    SCOPED_TRACE(path.string());
    TciDXFConverter conv;
    try {
      LoadDXF(conv, data);
    } catch (const EdxfReadError&) {
      continue;  // the first corpus test checks how
    }
    for (const auto& link : expected) {
      if (!dimensions.count(link.first)) continue;
      auto* d = dynamic_cast<TciDXFDimension*>(conv.FindObjByHandle(link.first));
      ASSERT_TRUE(d) << std::hex << link.first;
      TciDXFEntity* e = d->GetAssociatedObject();
      if (subentities.count(link.second)) {
        EXPECT_EQ(e, nullptr) << std::hex << link.first;
        continue;
      }
      ASSERT_TRUE(e) << std::hex << link.first;
      EXPECT_EQ(e->GetHandle(), link.second);
      ++links;
    }
  }
  if (links == 0) GTEST_SKIP() << "no DIMASSOC objects in the samples";
}

TEST(DxfCorpus, HatchStrokesStayInsideAndDimensionsFindTheirBlocks) {
  std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no DXF samples";
  std::size_t hatches = 0, strokes = 0, dimensions = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    TciDXFConverter conv;
    try {
      LoadDXF(conv, ReadAll(path));
    } catch (const EdxfReadError&) {
      continue;  // the first corpus test checks how
    }
    TciDXFSection* blocks = conv.Blocks();
    for (int b = 0; b < blocks->GetCount(); ++b) {
      TciDXFEntity* block = blocks->GetEntity(b);
      for (int i = 0; i < block->GetCount(); ++i) {
        TciDXFEntity* e = block->GetEntity(i);
        if (auto* h = dynamic_cast<TciCADHatch*>(e)) {
          ++hatches;
          TFRect box = h->GetBox();
          const double size = IsBadRect(box) ? 1 : std::max(box.Right - box.Left, box.Top - box.Bottom);
          strokes += ExpectStrokesInside(*h, 1e-6 * std::max(1.0, size));
        } else if (auto* d = dynamic_cast<TciDXFDimension*>(e)) {
          ++dimensions;
          // The block the file names, when the file has it.
          ASSERT_NE(d->GetBlock(), nullptr) << "dimension " << std::hex << d->GetHandle();
          EXPECT_EQ(d->GetBlock()->GetName().substr(0, 2), "*D");
          EXPECT_GT(d->GetBlock()->GetCount(), 0);
        }
      }
    }
  }
  EXPECT_GT(hatches, 0u);
  EXPECT_GT(strokes, 0u);
  EXPECT_GT(dimensions, 0u);
}

// A text form of a whole drawing: kinds, names, layers, colours, handles
// and coordinates (9 significant digits).
// Handles from the seed on are the library's own, given while loading.
// The dictionaries are left out: their writer keeps objects of its own
// there (recomposition data, drawing properties, variables), which files
// saved apart do not share.
void Dump(TciDXFEntity* e, std::ostringstream& out, int depth, uint64_t seed) {
  if (dynamic_cast<TciDXFDictionary*>(e)) return;
  char buf[256];
  auto num = [&](double v) {
    std::snprintf(buf, sizeof buf, "%.9g ", v);
    out << buf;
  };
  out << std::string(std::size_t(depth), ' ') << KindOf(e) << " " << e->GetName() << " h"
      << (e->GetHandle() < seed ? e->GetHandle() : 0) << " f" << e->GetFlags();
  if (TciDXFLayer* l = e->GetLayer()) out << " L" << l->GetName();
  out << " c" << e->GetColorCAD().Color << "/" << int(e->GetColorCAD().Active) << " ";
  TFRect box = e->GetBox();
  if (!IsBadRect(box)) {
    num(box.Left);
    num(box.Bottom);
    num(box.Right);
    num(box.Top);
  }
  if (auto* s = dynamic_cast<TciDXFStoredEntity*>(e)) {
    out << s->Text;
    num(s->Height);
    num(s->Rotation);
  }
  if (auto* t = dynamic_cast<TciDXFText*>(e)) {
    out << t->Text;
    num(t->Height);
    num(t->Rotation);
  }
  if (auto* t = dynamic_cast<TciDXFMText*>(e)) {
    out << t->Text;
    num(t->Height);
    num(t->GetAngle());
  }
  if (auto* h = dynamic_cast<TciCADHatch*>(e)) {
    out << h->GetHatchName() << " " << h->Strokes().size() << " ";
  }
  if (auto* d = dynamic_cast<TciDXFDimension*>(e)) num(d->Measurement);
  if (auto* i = dynamic_cast<TciDXFInsert*>(e)) {
    num(i->Point.X);
    num(i->Point.Y);
    num(i->Scale.X);
    num(i->Angle);
    out << (i->GetBlock() ? i->GetBlock()->GetName() : "-");
  }
  out << "\n";
  for (int k = 0; k < e->GetCount(); ++k)
    if (TciDXFEntity* c = e->GetEntity(k)) Dump(c, out, depth + 1, seed);
}

// Groups "code\nvalue\n" from pairs.
std::string Groups(std::initializer_list<std::pair<int, const char*>> groups) {
  std::string t;
  for (const auto& [code, value] : groups) t += std::to_string(code) + "\n" + value + "\n";
  return t;
}

TEST(DxfHandles, AFilesObjectsMayUseTheFirstHandles) {
  // Lines and the root dictionary of the file use handles 1 to 6, the
  // handles a drawing's own containers could take when made.
  std::string text = Groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
                             {9, "$HANDSEED"}, {5, "40"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  for (const char* h : {"1", "2", "3", "5", "6"})
    text += Groups({{0, "LINE"}, {5, h}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, h}, {21, "1"}, {31, "0"}});
  text += Groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "4"}, {330, "0"},
                  {100, "AcDbDictionary"}, {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter c;
  LoadDXF(c, text);
  auto lineAt = [](TciDXFConverter& conv, uint64_t h) {
    return dynamic_cast<TciDXFLine*>(conv.FindObjByHandle(h));
  };
  for (uint64_t h : {1, 2, 3, 5, 6}) {
    TciDXFLine* l = lineAt(c, h);
    ASSERT_NE(l, nullptr) << h;
    EXPECT_EQ(l->Point1.X, double(h)) << h;
  }
  TciDXFDictionary* root = RootDictionary(&c);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetHandle(), 4u);
  EXPECT_EQ(c.FindObjByHandle(4), root);
  // No handle is met twice: the check renumbers nothing.
  std::vector<std::string> report;
  EXPECT_EQ(c.CheckEqualHandles(&report), 0);
  EXPECT_TRUE(report.empty()) << report.front();
  // The drawing's own dictionaries hold no handle; its layouts and space
  // blocks took theirs above the file's.
  for (TConvSection s : {csMLineStyles, csLayouts, csImageDefs})
    EXPECT_EQ(c.GetSection(s)->GetHandle(), 0u) << c.GetSection(s)->GetName();
  for (int i = 0; i < c.LayoutsCount(); ++i) {
    EXPECT_GT(c.GetLayout(i)->GetHandle(), 0x40u) << i;
    EXPECT_GT(c.GetLayout(i)->GetPaperSpaceBlock()->GetHandle(), 0x40u) << i;
  }

  // Read back from XML, each node finds its own entity: the root does not
  // land in a dictionary of the new drawing.
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(c.SaveToXML(), nullptr));
  for (uint64_t h : {1, 2, 3, 5, 6}) {
    TciDXFLine* l = lineAt(back, h);
    ASSERT_NE(l, nullptr) << h;
    EXPECT_EQ(l->Point1.X, double(h)) << h;
  }
  for (TConvSection s : {csMLineStyles, csLayouts, csImageDefs}) ASSERT_NE(back.GetSection(s), nullptr) << int(s);
  EXPECT_EQ(back.GetSection(csMLineStyles)->GetName(), "MLINESTYLES");
  EXPECT_EQ(back.LayoutsCount(), c.LayoutsCount());
  EXPECT_EQ(back.GetLayout(0)->GetName(), "Model");
}

// The 2018 pair holds 64-bit integers (codes 160 to 169) that older
// binary readers refuse.
TEST(DxfCorpus, TextAndBinaryExampleGiveTheSameModel) {
  for (const char* name : {"example_2000", "example_2018"}) {
    SCOPED_TRACE(name);
    fs::path text = CorpusDir() / (std::string(name) + ".dxf"), bin = CorpusDir() / (std::string(name) + ".dxfb");
    if (!fs::exists(text) || !fs::exists(bin)) GTEST_SKIP() << "no " << name << " samples";
    // The two files were saved apart: their handle seeds differ, while the
    // drawing's own objects keep their handles.
    TciDXFConverter a, b;
    std::string ta = ReadAll(text), tb = ReadAll(bin);
    LoadDXF(a, ta);
    ASSERT_NO_THROW(LoadDXF(b, tb));
    if (std::string(name) == "example_2018") {
      // This pair was saved from different states of the drawing (their
      // extents differ): the binary file must read, and hold a drawing.
      std::ostringstream db;
      Dump(&b, db, 0, 0);
      EXPECT_GT(db.str().size(), 10000u);
      continue;
    }
    const uint64_t seed = std::min(ScanGroups(ScanText(ta)).HandSeed, ScanGroups(ScanBinary(tb)).HandSeed);
    EXPECT_GT(seed, 0x100u);
    std::ostringstream da, db;
    Dump(&a, da, 0, seed);
    Dump(&b, db, 0, seed);
    EXPECT_GT(da.str().size(), 10000u);
    EXPECT_EQ(da.str(), db.str());
    EXPECT_EQ(a.HeadVars.Version, b.HeadVars.Version);
    // The text file writes 16 digits: the last bit may differ.
    EXPECT_NEAR(a.HeadVars.ExtMin.X, b.HeadVars.ExtMin.X, 1e-12 * std::fabs(b.HeadVars.ExtMin.X));
    EXPECT_NEAR(a.HeadVars.ExtMax.Y, b.HeadVars.ExtMax.Y, 1e-12 * std::fabs(b.HeadVars.ExtMax.Y));
  }
}

// A file without an LTYPE table (an R12 file may have only entities): the
// standard line types lead the table made for it, entities take the one
// they name or BYLAYER, and a BYLAYER line draws with its layer's pattern
// (the layer the file never defines: CONTINUOUS).
TEST(DxfReader, EntitiesOfAFileWithoutLineTypesTakeTheStandardOnes) {
  const std::string file =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nCIRCLE\n8\nWALLS\n10\n0\n20\n0\n40\n1\n"
      "0\nLINE\n8\nWALLS\n6\ncontinuous\n10\n0\n20\n0\n11\n2\n21\n2\n"
      "0\nARC\n8\n0\n6\nByBlock\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n"
      "0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, file);
  TciDXFTable* lt = conv.Table("LTYPE", false);
  ASSERT_NE(lt, nullptr);
  ASSERT_GE(lt->GetCount(), 3);
  EXPECT_EQ(lt->GetEntity(0)->GetName(), "BYBLOCK");
  EXPECT_EQ(lt->GetEntity(1)->GetName(), "BYLAYER");
  EXPECT_EQ(lt->GetEntity(2)->GetName(), "CONTINUOUS");
  TciDXFEntity* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 4);
  const char* want[] = {"BYLAYER", "CONTINUOUS", "BYBLOCK", "BYLAYER"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(model->GetEntity(i)->GetLineType(), nullptr);
    EXPECT_EQ(model->GetEntity(i)->GetLineType()->GetName(), want[i]);
    EXPECT_EQ(model->GetEntity(i)->GetLineType()->GetOwner(), lt);
  }
  TciDXFEntity* line = model->GetEntity(3);
  ASSERT_NE(line->GetLayer(), nullptr);
  ASSERT_NE(line->GetLayer()->GetLineType(), nullptr);
  EXPECT_EQ(line->GetLayer()->GetLineType()->GetName(), "CONTINUOUS");
  EXPECT_EQ(line->GetLines(), line->GetLayer()->GetLines());
  EXPECT_TRUE(line->GetLines()->IsSolid());
}


// ---- helices

// A helix as ezdxf reads it (tests/support/acis_oracle.py "helix").
struct OracleHelix {
  TFPoint Base, Start, Axis;
  double Radius = 0, Turns = 0, TurnHeight = 0;
  int Handedness = 1;  // 1 right (counter-clockwise seen from the axis' tip), 0 left
};

std::vector<OracleHelix> EzdxfHelices(const fs::path& file, bool& available) {
  std::vector<OracleHelix> out;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  available = !py.empty() && platform::RunProgram({py, "-c", "import ezdxf"}).ok;
  if (!available) return out;
  const qz::testing::ScratchFolder scratch("dxf-helix");
  const std::string result = (scratch / "helix.txt").string();
  const auto r = platform::RunProgram({py, QZ_SOURCE_DIR "/tests/support/acis_oracle.py", "helix", file.string(), result});
  EXPECT_TRUE(r.ok) << r.message;
  std::ifstream in(result);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string tag;
    OracleHelix h;
    if (ls >> tag >> h.Base.X >> h.Base.Y >> h.Base.Z >> h.Start.X >> h.Start.Y >> h.Start.Z >> h.Axis.X >> h.Axis.Y >>
        h.Axis.Z >> h.Radius >> h.Turns >> h.TurnHeight >> h.Handedness)
      out.push_back(h);
  }
  return out;
}

// A DXF helix reads into a helix with ezdxf's parameters, and its outline
// follows the spiral the parameters define: the radius growing evenly from
// the start point's to the end radius over the turns, the height by the
// turn height per turn, turning the way the handedness says, from the
// start point to the end after the last turn.
TEST(DxfHelix, OutlineFollowsTheSpiralOfItsParameters) {
  const fs::path file = CorpusDir() / "2007" / "Helix.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "outside sample missing: " << file;
  bool available = false;
  const std::vector<OracleHelix> oracle = EzdxfHelices(file, available);
  if (!available) GTEST_SKIP() << "python3-ezdxf missing";
  ASSERT_EQ(oracle.size(), 1u);
  const OracleHelix& o = oracle[0];
  ASSERT_EQ(o.Axis.Z, 1);  // the sample's axis is the Z axis

  TciDXFConverter conv;
  LoadDXF(conv, ReadAll(file));
  std::vector<TciCADHelix*> helices;
  TciDXFEntity* model = conv.Blocks()->FindEntByName("*MODEL_SPACE");
  for (int i = 0; model && i < model->GetCount(); ++i)
    if (auto* h = dynamic_cast<TciCADHelix*>(model->GetEntity(i))) helices.push_back(h);
  ASSERT_EQ(helices.size(), 1u);
  const TciCADHelix& h = *helices[0];
  EXPECT_NEAR(h.Point.X, o.Base.X, 1e-9);
  EXPECT_NEAR(h.Point.Y, o.Base.Y, 1e-9);
  EXPECT_NEAR(h.Start.X, o.Start.X, 1e-9);
  EXPECT_NEAR(h.Start.Y, o.Start.Y, 1e-9);
  EXPECT_NEAR(h.Radius, o.Radius, 1e-12);
  EXPECT_NEAR(h.Turns, o.Turns, 1e-12);
  EXPECT_NEAR(h.TurnHeight, o.TurnHeight, 1e-12);
  EXPECT_EQ(h.Clockwise, o.Handedness == 0);

  // The spiral: at turn t (0 to Turns) the angle a0 + 2 pi t (against the
  // clock for a right-handed helix), the radius r0 + (R - r0) t / Turns,
  // the height z0 + TurnHeight t.
  const double dx = o.Start.X - o.Base.X, dy = o.Start.Y - o.Base.Y;
  const double r0 = std::hypot(dx, dy), a0 = std::atan2(dy, dx);
  const double turn = o.Handedness == 0 ? -1 : 1;
  const auto& pts = h.PolyPoints;
  ASSERT_GT(pts.size(), std::size_t(16 * o.Turns));
  double t = 0, previous = a0;
  for (const TFPoint& p : pts) {
    const double a = std::atan2(p.Y - o.Base.Y, p.X - o.Base.X);
    t += turn * std::remainder(a - previous, 2 * M_PI) / (2 * M_PI);
    previous = a;
    const double r = r0 + (o.Radius - r0) * t / o.Turns;
    // The outline is a cubic through 16 points a turn: between them it
    // stays within half the rise of a sixteenth of a turn of the spiral,
    // and within half the gap of a sixteenth's chord at the end radius.
    EXPECT_NEAR(std::hypot(p.X - o.Base.X, p.Y - o.Base.Y), r, 0.5 * o.Radius * (1 - std::cos(M_PI / 16)))
        << "turn " << t;
    EXPECT_NEAR(p.Z, o.Start.Z + o.TurnHeight * t, 0.5 * o.TurnHeight / 16) << "turn " << t;
    EXPECT_GE(t, -1e-9);
  }
  EXPECT_NEAR(pts.front().X, o.Start.X, 1e-9);
  EXPECT_NEAR(pts.front().Y, o.Start.Y, 1e-9);
  EXPECT_NEAR(t, o.Turns, 1e-9);
}

// Groups of the spline part are a spline's; from "AcDbHelix" on, 10 is the
// axis point, 11 the start point, 40 the radius, 41 the turns, 42 the turn
// height and 290 the handedness; the helix's own points are not taken as
// spline points.
TEST(DxfHelix, HelixGroupsAfterTheSplinePart) {
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n0\nHELIX\n8\n0\n100\nAcDbEntity\n100\nAcDbSpline\n70\n0\n71\n3\n"
      "72\n0\n73\n1\n74\n0\n10\n99\n20\n99\n30\n0\n"
      "100\nAcDbHelix\n90\n29\n91\n63\n10\n1\n20\n2\n30\n0\n11\n4\n21\n2\n31\n0\n12\n0\n22\n0\n32\n1\n"
      "40\n3\n41\n2\n42\n0.5\n290\n0\n280\n1\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, dxf);
  TciDXFEntity* model = conv.Blocks()->FindEntByName("*MODEL_SPACE");
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->GetCount(), 1);
  auto* h = dynamic_cast<TciCADHelix*>(model->GetEntity(0));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Point.X, 1);
  EXPECT_EQ(h->Point.Y, 2);
  EXPECT_EQ(h->Start.X, 4);
  EXPECT_EQ(h->Radius, 3);
  EXPECT_EQ(h->Turns, 2);
  EXPECT_EQ(h->TurnHeight, 0.5);
  EXPECT_TRUE(h->Clockwise);
  // Two turns of radius 3 about (1, 2), clockwise: no point of the outline
  // is the spline part's (99, 99).
  const auto& pts = h->PolyPoints;
  ASSERT_GT(pts.size(), 32u);
  for (const TFPoint& p : pts) EXPECT_NEAR(std::hypot(p.X - 1, p.Y - 2), 3, 0.5 * 3 * (1 - std::cos(M_PI / 16)));
  EXPECT_NEAR(pts.back().X, 4, 1e-9);
  EXPECT_NEAR(pts.back().Z, 1, 1e-9);
  // Clockwise: every step turns the other way than the angles count.
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double cross = (pts[i - 1].X - 1) * (pts[i].Y - 2) - (pts[i - 1].Y - 2) * (pts[i].X - 1);
    EXPECT_LT(cross, 0) << i;
  }
}

// An insert written by an application the file's last comment names, whose
// extended data names the class "SVG" and a type, is read as the entity
// the registry gives for them: with the insert's values, its block and the
// data its 1070 codes announce. Without the application in the comment it
// stays an insert.
struct TRegisteredInsert : TciDXFInsert {
  std::vector<int> codes;
  std::vector<TFPoint> points;
  int colour = -1;
  void SetExtData(const TciCADExtendedData& d) override {
    for (int i = 0; i < d.GetDataCount(); ++i) {
      codes.push_back(d.GetDataCode(i));
      if (d.GetDataType(i) == edtF3DPoint) {
        TFPoint p;
        d.GetDataPoint(i, p);
        points.push_back(p);
      } else if (d.GetDataType(i) == edtByte) {
        colour = d.GetDataByte(i);
      }
    }
  }
};

TEST(DxfInserts, AnApplicationsInsertBecomesItsRegisteredClass) {
  RegisterEntityClass("SVG", 7, [] { return static_cast<TciDXFEntity*>(new TRegisteredInsert); });
  auto file = [](const char* comment) {
    return std::string("999\n") + comment +
           "\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB1\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
           "11\n1\n21\n1\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB1\n10\n5\n20\n6\n30\n0\n"
           "41\n2\n1001\nqzsvg\n1070\n0\n1000\nsvg\n1070\n70\n1070\n7\n1070\n62\n1070\n3\n1070\n10\n"
           "1010\n1.5\n1020\n2.5\n1030\n3.5\n1005\n1F\n0\nENDSEC\n0\nEOF\n";
  };
  TciDXFConverter conv, plain;
  LoadDXF(conv, file("written by QZSVG 1.0"));
  LoadDXF(plain, file("another writer"));
  UnRegisterEntityClass("SVG", 7);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  auto* r = dynamic_cast<TRegisteredInsert*>(model->GetEntity(0));
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->Point.X, 5);
  EXPECT_DOUBLE_EQ(r->Point.Y, 6);
  EXPECT_DOUBLE_EQ(r->Scale.X, 2);
  ASSERT_NE(r->GetBlock(), nullptr);
  EXPECT_EQ(r->GetBlock()->GetName(), "B1");
  EXPECT_EQ(r->codes, (std::vector<int>{62, 10}));
  EXPECT_EQ(r->colour, 3);
  ASSERT_EQ(r->points.size(), 1u);
  EXPECT_DOUBLE_EQ(r->points[0].X, 1.5);
  EXPECT_DOUBLE_EQ(r->points[0].Y, 2.5);
  EXPECT_DOUBLE_EQ(r->points[0].Z, 3.5);
  TciDXFBlock* other = plain.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(other->GetCount(), 1);
  EXPECT_EQ(dynamic_cast<TRegisteredInsert*>(other->GetEntity(0)), nullptr);
  EXPECT_NE(dynamic_cast<TciDXFInsert*>(other->GetEntity(0)), nullptr);
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// Entities of kinds the model has no class for are counted by their DXF
// name (model space only; paper space and objects are no news), in the
// order first met.
TEST(DxfEntities, KindsWithoutAClassAreCountedAsLeftOut) {
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nXLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nRAY\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nxline\n10\n5\n20\n0\n11\n0\n21\n1\n"
      "0\nMULTILEADER\n67\n1\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nACDBPLACEHOLDER\n0\nENDSEC\n0\nEOF\n";
  TciCADdxfImage image;
  image.LoadFromStream(dxf);
  ASSERT_NE(image.Converter(), nullptr);
  EXPECT_EQ(image.Converter()->LeftOutKinds,
            (std::vector<std::pair<std::string, long>>{{"XLINE", 2}, {"RAY", 1}}));
}

// The DWG reader passes rays and construction lines on by name: a drawing
// holding only one tells it as left out.
TEST(DxfEntities, RaysAndConstructionLinesOfADwgAreCountedAsLeftOut) {
  for (const auto& [file, kind] : {std::pair{"2000/ConstructionLine.dwg", "XLINE"}, std::pair{"2007/ConstructionLine.dwg", "XLINE"},
                                   std::pair{"2000/RAY.dwg", "RAY"}, std::pair{"2010/RAY.dwg", "RAY"}}) {
    SCOPED_TRACE(file);
    const fs::path path = dwgtest::CorpusDir() / file;
    if (!fs::exists(path)) GTEST_SKIP() << "corpus file missing: " << path;
    auto image = CreateCADImageFor(path.string());
    image->LoadFromFile(path.string());
    ASSERT_NE(image->Converter(), nullptr);
    EXPECT_EQ(image->Converter()->LeftOutKinds, (std::vector<std::pair<std::string, long>>{{kind, 1}}));
  }
}

}  // namespace
}  // namespace cadlib
