#include "cadlib/model/ci_dictionaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/base/ci_tables.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

using citest::Upper;

// ---------------------------------------------------------------------------
// Page set-ups.

TEST(PlotSettings, ScaleFactorAndOrientation) {
  struct Case {
    const char* what;
    TciPlotPaperUnits units;
    double num, den, width, height;
    TciPlotRotation rot;
    double koef;
    bool landscapePaper, landscape;
  };
  const Case cases[] = {
      {"defaults", ppuMM, 1, 1, 0, 0, prNoRotation, 1, false, false},
      {"inches 1 : 50.8", ppuInches, 1, 50.8, 210, 297, prNoRotation, 2, false, false},
      {"numerator 0", ppuMM, 0, 7, 210, 297, prNoRotation, 1, false, false},
      {"A4 across, quarter turn", ppuMM, 1, 100, 297, 210, pr90DegreesCounterCW, 100, true, false},
      {"A4 across, upside down", ppuMM, 2, 1, 297, 210, prUpsideDown, 0.5, true, true},
      {"A4 upright, clockwise", ppuMM, 1, 1, 210, 297, pr90DegreesCW, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TciDXFPlotSettings p;
    TciPlotSettingsData& d = p.GetPlotData();
    d.PaperUnits = c.units;
    p.SetCustomPrintScale({c.num, c.den});
    d.PaperSizeWH = {c.width, c.height};
    d.Rotation = c.rot;
    EXPECT_DOUBLE_EQ(p.GetCustomPrintScaleKoef(), c.koef);
    EXPECT_EQ(p.GetIsLandscapePaper(), c.landscapePaper);
    EXPECT_EQ(p.GetLandScape(), c.landscape);
  }
  TciDXFPlotSettings upright;
  upright.GetPlotData().PaperSizeWH = {210, 297};
  upright.SetLandScape(true);
  EXPECT_EQ(upright.GetPlotData().Rotation, pr90DegreesCW);
  upright.SetLandScape(false);
  EXPECT_EQ(upright.GetPlotData().Rotation, prNoRotation);
}

TEST(PlotSettings, NameIsThePageSetupNameAndResetTakesTheDefaults) {
  TciDXFPlotSettings p;
  EXPECT_EQ(p.GetPlotData().PrinterName, "none_device");
  EXPECT_DOUBLE_EQ(p.GetPlotData().StdScaleFactor, 1.0);
  EXPECT_EQ(p.GetPlotData().ShadePlotCustomDPI, 100);
  p.SetName("Setup A");
  EXPECT_EQ(p.GetPlotData().PageSetupName, "Setup A");
  p.GetPlotData().MarginLeft = 9;
  // A reset without a record takes the A4 page, not the values a new
  // record starts with.
  p.ResetForDefaultValue(nullptr);
  const TciPlotSettingsData& a4 = p.GetPlotData();
  EXPECT_EQ(a4.PaperSize, "ISO_A4_(297.00_x_210.00_MM)");
  EXPECT_EQ(a4.MarginLeft, 20);
  EXPECT_EQ(a4.MarginTop, 7.5);
  EXPECT_EQ(a4.PaperSizeWH.X, 210);
  EXPECT_EQ(a4.PaperSizeWH.Y, 297);
  EXPECT_EQ(a4.Rotation, pr90DegreesCounterCW);
  EXPECT_EQ(a4.StdScaleType, 0);
  TciPlotSettingsData other;
  other.PaperSize = "ISO_A3";
  p.ResetForDefaultValue(&other);
  EXPECT_EQ(p.GetPlotData().PaperSize, "ISO_A3");
}

TEST(PlotSettings, MarginsTurnWithThePaper) {
  TciDXFPlotSettings p;
  TciPlotSettingsData& d = p.GetPlotData();
  d.MarginLeft = 1, d.MarginTop = 2, d.MarginRight = 3, d.MarginBottom = 4;
  p.SetCustomPrintScale({1, 10});
  struct Case {
    TciPlotRotation rot;
    TF2DRect cad, rotated;
  };
  const Case cases[] = {
      {prNoRotation, {10, 20, 30, 40}, {1, 2, 3, 4}},
      {pr90DegreesCounterCW, {20, 30, 40, 10}, {4, 1, 2, 3}},
      {prUpsideDown, {30, 40, 10, 20}, {3, 4, 1, 2}},
      {pr90DegreesCW, {40, 10, 20, 30}, {2, 3, 4, 1}},
  };
  for (const Case& c : cases) {
    d.Rotation = c.rot;
    const TF2DRect m = p.GetCadMargins(), r = p.GetRotatedMargin();
    EXPECT_DOUBLE_EQ(m.Left, c.cad.Left) << int(c.rot);
    EXPECT_DOUBLE_EQ(m.Top, c.cad.Top) << int(c.rot);
    EXPECT_DOUBLE_EQ(m.Right, c.cad.Right) << int(c.rot);
    EXPECT_DOUBLE_EQ(m.Bottom, c.cad.Bottom) << int(c.rot);
    EXPECT_DOUBLE_EQ(r.Left, c.rotated.Left) << int(c.rot);
    EXPECT_DOUBLE_EQ(r.Top, c.rotated.Top) << int(c.rot);
    EXPECT_DOUBLE_EQ(r.Right, c.rotated.Right) << int(c.rot);
    EXPECT_DOUBLE_EQ(r.Bottom, c.rotated.Bottom) << int(c.rot);
  }
}

TEST(PlotSettings, PaperAndPrintableAreas) {
  TciDXFPlotSettings p;
  TciPlotSettingsData& d = p.GetPlotData();
  d.PaperSizeWH = {200, 100};
  d.MarginLeft = 10, d.MarginBottom = 5, d.MarginRight = 10, d.MarginTop = 5;
  d.PaperImageOrigin = {-50, -20};
  // Margin area: from the start point (50, 20), the paper less the margins.
  TciPointPair m = p.GetMagrinsArea();
  EXPECT_DOUBLE_EQ(m.First.X, 50);
  EXPECT_DOUBLE_EQ(m.First.Y, 20);
  EXPECT_DOUBLE_EQ(m.Second.X, 230);
  EXPECT_DOUBLE_EQ(m.Second.Y, 110);
  TciPointPair paper = p.GetPaperArea();
  EXPECT_DOUBLE_EQ(paper.First.X, 40);
  EXPECT_DOUBLE_EQ(paper.First.Y, 15);
  EXPECT_DOUBLE_EQ(paper.Second.X, 240);
  EXPECT_DOUBLE_EQ(paper.Second.Y, 115);
  // A window partly outside the margin area: only a window plot cuts.
  d.WindowMin = {0, 0};
  d.WindowMax = {100, 60};
  TciPointPair all = p.GetPrintableArea();
  EXPECT_DOUBLE_EQ(all.Second.X, 230);
  d.PlotType = ptWindowSpecified;
  TciPointPair cut = p.GetPrintableArea();
  EXPECT_DOUBLE_EQ(cut.First.X, 50);
  EXPECT_DOUBLE_EQ(cut.First.Y, 60);
  EXPECT_DOUBLE_EQ(cut.Second.X, 100);
  EXPECT_DOUBLE_EQ(cut.Second.Y, 20);
}

TEST(PlotSettings, DefaultsFromExtents) {
  TciDXFPlotSettings p;
  EXPECT_FALSE(p.SetDefaultValueByExtents(BadRect()));
  EXPECT_DOUBLE_EQ(p.GetCustomPrintScaleKoef(), 1);
  EXPECT_EQ(p.GetPlotData().PlotType, ptDrawingExtents);
  EXPECT_TRUE(p.GetPlotData().Flags & (1u << plfUseStandardScale));
  // A box far larger than any paper is scaled down to fit.
  TFRect box;
  box.Left = 100, box.Top = 5000, box.Right = 10100, box.Bottom = 0;
  ASSERT_TRUE(p.SetDefaultValueByExtents(box));
  EXPECT_GT(p.GetCustomPrintScaleKoef(), 1);
  EXPECT_DOUBLE_EQ(p.GetPlotData().PaperImageOrigin.X, -100);
  EXPECT_FALSE(p.GetPlotData().PaperSize.empty());
}

TEST(LayoutPlotSettings, ALayoutUsesItsPageSetUpOnceThePaperHasAnArea) {
  TciDXFConverter conv;
  TciDXFLayout* layout = conv.GetLayout(1);
  ASSERT_TRUE(layout);
  // A new layout's page set-up has the default paper, 0 x 0: not used.
  EXPECT_FALSE(layout->UsingPlotSettings());
  EXPECT_EQ(layout->GetPlotPaperUnits(), ppuMM);
  layout->SetPlotPaperUnits(ppuInches);
  EXPECT_EQ(layout->GetPlotPaperUnits(), ppuInches);
  EXPECT_EQ(layout->GetPlotSettings()->GetPlotData().PaperUnits, ppuInches);

  TciDXFPlotSettings a3;
  a3.SetName("A3 set-up");
  a3.GetPlotData().PaperSizeWH = {420, 297};
  a3.GetPlotData().PaperUnits = ppuMM;
  a3.GetPlotData().MarginRight = 7;
  layout->SetPlotSettings(&a3);
  EXPECT_TRUE(layout->UsingPlotSettings());
  EXPECT_EQ(layout->GetPlotPaperUnits(), ppuMM);
  EXPECT_EQ(layout->GetPlotSettings()->GetPlotData().PageSetupName, "A3 set-up");
  EXPECT_DOUBLE_EQ(layout->GetPlotSettings()->GetPlotData().MarginRight, 7);
  EXPECT_NE(layout->GetPlotSettings(), &a3) << "the values are taken, not the object";
  // Nil changes nothing; the values were copied, so later changes of the
  // source do not reach the layout.
  layout->SetPlotSettings(nullptr);
  a3.GetPlotData().PaperSizeWH = {0, 0};
  EXPECT_TRUE(layout->UsingPlotSettings());
  // A paper with one side of 0 has no area.
  const struct {
    const char* name;
    TF2DPoint paper;
    bool used;
  } rows[] = {{"no width", {0, 297}, false}, {"no height", {420, 0}, false}, {"A4", {210, 297}, true}};
  for (const auto& r : rows) {
    TciDXFPlotSettings ps;
    ps.GetPlotData().PaperSizeWH = r.paper;
    layout->SetPlotSettings(&ps);
    EXPECT_EQ(layout->UsingPlotSettings(), r.used) << r.name;
  }
}

// ezdxf writes two paper layouts of an A4 page of their own: "Named"
// names the page set-up "SetupA", a PLOTSETTINGS object of an A3 page with
// other margins, plot origin, scale, rotation and units; "Unnamed" names a
// set-up the drawing does not hold. It reports the set-up as it reads it
// back: paper, margins, origin, scale, rotation, units.
const char kNamedPageSetupScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2018')
for name in ('Named', 'Unnamed'):
    lay = doc.layouts.new(name)
    lay.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units='mm', offset=(0, 0), rotation=0, scale=1)
    lay.dxf_layout.dxf.page_setup_name = 'SetupA' if name == 'Named' else 'Missing'
psd = doc.rootdict.get_required_dict('ACAD_PLOTSETTINGS')
ps = doc.objects.new_entity('PLOTSETTINGS', dxfattribs={
    'owner': psd.dxf.handle, 'page_setup_name': 'SetupA', 'paper_size': 'ISO_A3_(420.00_x_297.00_MM)',
    'paper_width': 420.0, 'paper_height': 297.0, 'left_margin': 5.0, 'bottom_margin': 6.0,
    'right_margin': 7.0, 'top_margin': 8.0, 'plot_origin_x_offset': 12.5, 'plot_origin_y_offset': 3.25,
    'scale_numerator': 1.0, 'scale_denominator': 50.0, 'plot_rotation': 1, 'plot_paper_units': 0})
psd['SetupA'] = ps
doc.saveas(out)
p = ezdxf.readfile(out).rootdict['ACAD_PLOTSETTINGS']['SetupA'].dxf
open(report, 'w').write(' '.join(repr(float(v)) for v in [
    p.paper_width, p.paper_height, p.left_margin, p.bottom_margin, p.right_margin, p.top_margin,
    p.plot_origin_x_offset, p.plot_origin_y_offset, p.scale_numerator, p.scale_denominator,
    p.plot_rotation, p.plot_paper_units]))
)";

// A layout that names a page set-up of the drawing is set up by it: the
// paper, margins, plot origin, scale, rotation and units ezdxf reads in
// the PLOTSETTINGS object; one naming a set-up the drawing lacks keeps
// its own.
TEST(PlotSettings, ALayoutTakesTheValuesOfThePageSetUpItNames) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kNamedPageSetupScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 12u);
  const double* v = made.numbers.data();
  auto image = citest::Load(made.file);
  TciDXFConverter* conv = image->Converter();
  TciDXFLayout* named = nullptr;
  TciDXFLayout* unnamed = nullptr;
  for (int i = 0; i < conv->LayoutsCount(); ++i) {
    if (conv->GetLayout(i)->GetName() == "Named") named = conv->GetLayout(i);
    if (conv->GetLayout(i)->GetName() == "Unnamed") unnamed = conv->GetLayout(i);
  }
  ASSERT_NE(named, nullptr);
  ASSERT_NE(unnamed, nullptr);
  const TciPlotSettingsData& d = named->GetPlotSettings()->GetPlotData();
  EXPECT_EQ(d.PageSetupName, "SetupA");
  EXPECT_EQ(d.PaperSize, "ISO_A3_(420.00_x_297.00_MM)");
  EXPECT_DOUBLE_EQ(d.PaperSizeWH.X, v[0]);
  EXPECT_DOUBLE_EQ(d.PaperSizeWH.Y, v[1]);
  EXPECT_DOUBLE_EQ(d.MarginLeft, v[2]);
  EXPECT_DOUBLE_EQ(d.MarginBottom, v[3]);
  EXPECT_DOUBLE_EQ(d.MarginRight, v[4]);
  EXPECT_DOUBLE_EQ(d.MarginTop, v[5]);
  EXPECT_DOUBLE_EQ(d.PlotOrigin.X, v[6]);
  EXPECT_DOUBLE_EQ(d.PlotOrigin.Y, v[7]);
  EXPECT_DOUBLE_EQ(d.RealWorldUnits, v[8]);
  EXPECT_DOUBLE_EQ(d.DrawingUnits, v[9]);
  EXPECT_EQ(d.Rotation, GetPlotRotation(int(v[10])));
  EXPECT_EQ(d.PaperUnits, TciPlotPaperUnits(uint8_t(v[11])));
  EXPECT_NE(d.Rotation, GetPlotRotation(0));
  const TciPlotSettingsData& own = unnamed->GetPlotSettings()->GetPlotData();
  EXPECT_EQ(own.PageSetupName, "Missing");
  EXPECT_DOUBLE_EQ(own.PaperSizeWH.X, 297);
  EXPECT_DOUBLE_EQ(own.PaperSizeWH.Y, 210);
  EXPECT_DOUBLE_EQ(own.MarginLeft, 10);
  EXPECT_EQ(own.Rotation, GetPlotRotation(0));
}

TEST(LayoutSpace, LayoutsAre3DUnlessAReaderKnowsBetter) {
  TciDXFLayout alone;
  EXPECT_EQ(alone.CADSpace, cs3D);
  TciDXFConverter conv;
  for (int i = 0; i < conv.LayoutsCount(); ++i) EXPECT_EQ(conv.GetLayout(i)->CADSpace, cs3D) << i;
  // A DXF file's first paper layout is of a kind the file does not tell;
  // the model and the other paper layouts stay 3D.
  const fs::path file = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "example_2000.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "no " << file.string();
  TciDXFConverter read;
  LoadDXF(read, ReadAll(file));
  ASSERT_GE(read.LayoutsCount(), 2);
  EXPECT_EQ(read.GetLayout(0)->CADSpace, cs3D);
  int undefined = 0;
  for (int i = 1; i < read.LayoutsCount(); ++i) undefined += read.GetLayout(i)->CADSpace == csUndefined;
  EXPECT_EQ(undefined, 1);
}

// ---------------------------------------------------------------------------
// A layout's view record.

TEST(LayoutView, StackKeepsItsBaseView) {
  TciDXFLayout layout;
  TciLayoutView* v = layout.GetView();
  ASSERT_EQ(layout.GetView(), v);
  EXPECT_FALSE(v->HasBaseView());
  const TRect zero = v->PopView();
  EXPECT_EQ(zero.Left, 0);
  EXPECT_EQ(zero.Right, 0);
  auto rect = [](int i) {
    TRect r;
    r.Left = i, r.Top = i + 1, r.Right = i + 2, r.Bottom = i + 3;
    return r;
  };
  // 300 views: past 1024 numbers each push drops the second oldest.
  for (int i = 0; i < 300; ++i) v->PushView(rect(i));
  EXPECT_EQ(v->ViewCount(), 257);
  EXPECT_EQ(v->GetView().Bottom, 299 + 3);
  for (int i = 299; i >= 44; --i) {
    const TRect r = v->PopView();
    ASSERT_EQ(r.Left, i);
    ASSERT_EQ(r.Top, i + 1);
    ASSERT_EQ(r.Right, i + 2);
    ASSERT_EQ(r.Bottom, i + 3);
  }
  EXPECT_FALSE(v->HasView());
  // The base view is returned and kept.
  EXPECT_EQ(v->PopView().Left, 0);
  EXPECT_EQ(v->PopView().Left, 0);
  EXPECT_TRUE(v->HasBaseView());
  TFMatrix m = cnstIdentityMat;
  m.M[3][0] = 5;
  v->SetMatrix(m);
  EXPECT_TRUE(v->HasDrawMatrix());
  v->Clear();
  EXPECT_FALSE(v->HasDrawMatrix());
  EXPECT_FALSE(v->HasBaseView());
  EXPECT_EQ(v->DrawMatrix().M[3][0], 0);
}

// ---------------------------------------------------------------------------
// Links and the class registry.

TEST(LinkObject, ResolvesOnceAndKeepsItsObject) {
  TciDXFTable t;
  auto* a = new TciDXFLayer;
  a->SetName("A");
  a->SetHandle(0x20);
  auto* b = new TciDXFLayer;
  b->SetName("B");
  b->SetHandle(0x21);
  t.AddEntity(a);
  t.AddEntity(b);
  TciLinkObject byIndex(lodtIndex, 1);
  EXPECT_EQ(byIndex.GetObject(&t), b);
  t.DeleteEntity(0);  // b moves to index 0
  EXPECT_EQ(byIndex.GetObject(&t), b);
  delete a;
  TciLinkObject byName("b");
  EXPECT_EQ(byName.GetObject(nullptr), nullptr);
  EXPECT_EQ(byName.GetObject(&t), b);
  TciLinkObject byHandle(lodtHandle, 0x99);
  EXPECT_EQ(byHandle.GetObject(&t), nullptr);  // tried again later
  EXPECT_EQ(byHandle.GetName(), "");
  byHandle.SetName("B");
  EXPECT_EQ(byHandle.Kind(), lodtName);
  EXPECT_EQ(byHandle.GetObject(&t), b);
}

TEST(EntityRegistry, FirstRegistrationWinsAndNamesIgnoreCase) {
  TciEntityFactory line = [] { return static_cast<TciDXFEntity*>(new TciDXFLine); };
  TciEntityFactory circle = [] { return static_cast<TciDXFEntity*>(new TciDXFCircle); };
  RegisterEntityClass("QZTEST_KIND", 7, line);
  RegisterEntityClass("qztest_kind", 7, circle);
  RegisterEntityClass("QZTEST_KIND", 8, circle);
  TciDXFConverter conv;
  std::unique_ptr<TciDXFEntity> e(CreateRegEntity("QzTest_Kind", 7, &conv));
  ASSERT_TRUE(e);
  EXPECT_TRUE(IsClass(e->ClassType(), TciDXFLine::StaticClass()));
  EXPECT_EQ(e->GetConverter(), &conv);
  std::unique_ptr<TciDXFEntity> f(CreateRegEntity("QZTEST_KIND", 8, nullptr));
  ASSERT_TRUE(f);
  EXPECT_TRUE(IsClass(f->ClassType(), TciDXFCircle::StaticClass()));
  EXPECT_EQ(CreateRegEntity("QZTEST_KIND", 9, nullptr), nullptr);
  EXPECT_EQ(CreateRegEntity("QZTEST_OTHER", 7, nullptr), nullptr);
  UnRegisterEntityClass("QZTEST_KIND", 7);
  UnRegisterEntityClass("QZTEST_KIND", 8);
  EXPECT_EQ(CreateRegEntity("QZTEST_KIND", 8, nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The OBJECTS section as the DXF reader leaves it.

using citest::Dxf;

using EntryList = std::vector<std::pair<std::string, uint64_t>>;

EntryList Entries(const TciDXFEntity* d) {
  EntryList out;
  for (int i = 0; d && i < d->GetCount(); ++i) out.emplace_back(d->GetEntity(i)->GetName(), d->GetEntity(i)->GetHandle());
  return out;
}


TEST(DxfObjects, RootDictionaryEntriesSoftBeforeHardAndOwnXDictionaryLeftOut) {
  TciDXFConverter conv;
  LoadDXF(conv, Dxf({{0, "DICTIONARY"}, {5, "C"}, {102, "{ACAD_XDICTIONARY"}, {360, "77"}, {102, "}"},
                     {330, "0"}, {100, "AcDbDictionary"}, {3, "A"}, {360, "10"}, {3, "ACAD_GROUP"},
                     {350, "D"}, {3, "ACAD_LAYOUT"}, {350, "1A"}, {350, "1B"}}));
  TciDXFDictionary* root = RootDictionary(&conv);
  ASSERT_TRUE(root);
  EXPECT_EQ(conv.Objects()->GetEntity(0), root);
  EXPECT_EQ(root->GetHandle(), 0xCu);
  // An entry without a name of its own takes the last one read: a second
  // "ACAD_LAYOUT" is refused.
  EXPECT_EQ(Entries(root), (EntryList{{"ACAD_GROUP", 0xD}, {"ACAD_LAYOUT", 0x1A}, {"A", 0x10}}));
  for (int i = 0; i < root->GetCount(); ++i) {
    EXPECT_EQ(root->GetEntity(i)->GetOwner(), root);
    EXPECT_TRUE(IsClass(root->GetEntity(i)->ClassType(), TciDXFDictionaryItem::StaticClass()));
  }
}

TEST(DxfObjects, NamedDictionariesTakeTheirObjectsAndTheRestGoes) {
  TciDXFConverter conv;
  LoadDXF(conv, Dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_GROUP"}, {350, "D"},
                     {3, "ACAD_PLOTSETTINGS"}, {350, "19"}, {3, "AcDbVariableDictionary"}, {350, "5E"},
                     {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {3, "G1"}, {350, "40"},
                     {0, "DICTIONARY"}, {5, "19"}, {330, "C"}, {3, "Half"}, {350, "30"}, {3, "Missing"}, {350, "31"},
                     {0, "DICTIONARY"}, {5, "5E"}, {330, "C"}, {3, "DIMASSOC"}, {350, "5F"}, {3, "HIDETEXT"},
                     {350, "60"},
                     {0, "PLOTSETTINGS"}, {5, "30"}, {330, "19"}, {100, "AcDbPlotSettings"}, {1, "Half"},
                     {4, "ISO_A3_(420.00_x_297.00_MM)"}, {40, "7.5"}, {44, "420"}, {45, "297"}, {73, "1"},
                     {142, "1"}, {143, "2"}, {0, "DICTIONARYVAR"}, {5, "5F"}, {330, "5E"},
                     {100, "DictionaryVariables"}, {280, "0"}, {1, "2"}, {0, "DICTIONARYVAR"}, {5, "60"},
                     {330, "5E"}, {100, "DictionaryVariables"}, {280, "0"}, {1, "1"}}));
  TciDXFSection* objects = conv.Objects();
  TciDXFDictionary* root = RootDictionary(&conv);
  ASSERT_TRUE(root);
  EXPECT_EQ(Entries(root), (EntryList{{"ACAD_GROUP", 0xD}, {"ACAD_PLOTSETTINGS", 0x19}, {"AcDbVariableDictionary", 0x5E}}));
  // The group dictionary (no container keeps it) is gone.
  EXPECT_EQ(objects->FindEntByHandle(0xD, false), nullptr);
  auto* plots = dynamic_cast<TciDXFDictionary*>(objects->FindEntByName("PLOTSETTINGS"));
  ASSERT_TRUE(plots);
  EXPECT_EQ(plots->GetHandle(), 0x19u);
  ASSERT_EQ(Entries(plots), (EntryList{{"Half", 0x30}}));
  auto* half = dynamic_cast<TciDXFPlotSettings*>(plots->GetEntity(0));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->GetOwner(), plots);
  EXPECT_EQ(half->GetPlotData().PaperSize, "ISO_A3_(420.00_x_297.00_MM)");
  EXPECT_DOUBLE_EQ(half->GetPlotData().MarginLeft, 7.5);
  EXPECT_EQ(half->GetPlotData().Rotation, pr90DegreesCounterCW);
  EXPECT_DOUBLE_EQ(half->GetCustomPrintScaleKoef(), 2);
  EXPECT_FALSE(half->GetLandScape());
  auto* vars = dynamic_cast<TciDXFDictionary*>(objects->FindEntByName("AcDbVariableDictionary"));
  ASSERT_TRUE(vars);
  ASSERT_EQ(Entries(vars), (EntryList{{"DIMASSOC", 0x5F}, {"HIDETEXT", 0x60}}));
  EXPECT_EQ(static_cast<TciDXFDictionaryVar*>(vars->GetEntity(0))->GetValue(), "2");
  EXPECT_EQ(static_cast<TciDXFDictionaryVar*>(vars->GetEntity(1))->GetValue(), "1");
  // The converter's own containers stay, after the kept dictionaries.
  EXPECT_NE(objects->FindEntByName("LAYOUTS"), nullptr);
  EXPECT_NE(objects->FindEntByName("MLINESTYLES"), nullptr);
  EXPECT_EQ(objects->GetCount(), 3 + 3);
}

TEST(DxfObjects, FileWithoutObjectsGetsAnEmptyRoot) {
  TciDXFConverter conv;
  LoadDXF(conv, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
  TciDXFDictionary* root = RootDictionary(&conv);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetCount(), 0);
  EXPECT_NE(root->GetHandle(), 0u);
}

TEST(DxfObjects, LayoutTakesItsPageSetup) {
  TciDXFConverter conv;
  const std::string dxf =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n"
      "0\nBLOCK_RECORD\n5\n1B\n2\n*Paper_Space\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nLAYOUT\n5\n22\n330\n1A\n100\nAcDbPlotSettings\n1\nMy setup\n4\nA4\n40\n7.5\n"
      "41\n3\n44\n210\n45\n297\n72\n0\n100\nAcDbLayout\n1\nSheet A\n70\n1\n71\n1\n13\n1\n23\n2\n33\n3\n330\n1B\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadDXF(conv, dxf);
  TciDXFLayout* sheet = nullptr;
  for (int i = 0; i < conv.LayoutsCount(); ++i)
    if (conv.GetLayout(i)->GetName() == "Sheet A") sheet = conv.GetLayout(i);
  ASSERT_TRUE(sheet);
  const TciPlotSettingsData& d = sheet->GetPlotSettings()->GetPlotData();
  EXPECT_EQ(d.PageSetupName, "My setup");
  EXPECT_EQ(d.PaperSize, "A4");
  EXPECT_DOUBLE_EQ(d.MarginLeft, 7.5);
  EXPECT_DOUBLE_EQ(d.MarginBottom, 3);
  EXPECT_EQ(d.PaperUnits, ppuInches);
  EXPECT_DOUBLE_EQ(d.PaperSizeWH.Y, 297);
}

std::vector<uint64_t> ChildHandles(const TciDXFEntity* g) {
  std::vector<uint64_t> out;
  for (int i = 0; g && i < g->GetCount(); ++i) out.push_back(g->GetEntity(i)->GetHandle());
  return out;
}

TEST(DxfObjects, DrawOrderTablesReorderTheirBlock) {
  auto line = [](const char* h) {
    return std::string("0\nLINE\n5\n") + h + "\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  };
  const std::string head =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
      line("3E") + line("3F") + line("40") + line("41") + "0\nENDSEC\n";
  // The file's own example: A (3E) takes the place of 40, B (3F) the place
  // of 41.
  TciDXFConverter conv;
  LoadDXF(conv, head + "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n"
                       "0\nSORTENTSTABLE\n5\n50\n102\n{ACAD_REACTORS\n330\n51\n102\n}\n330\n51\n"
                       "100\nAcDbSortentsTable\n330\n1F\n331\n3E\n5\n40\n331\n3F\n5\n41\n0\nENDSEC\n0\nEOF\n");
  TciDXFSection* sortents = dynamic_cast<TciDXFSection*>(conv.Objects()->FindEntByName("SORTENTS"));
  ASSERT_TRUE(sortents);
  ASSERT_EQ(sortents->GetCount(), 1);
  auto* t = dynamic_cast<TciDXFSortEntsTable*>(sortents->GetEntity(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetHandle(), 0x50u);
  EXPECT_EQ(t->EntityHandles, (std::vector<uint64_t>{0x3E, 0x3F}));
  EXPECT_EQ(t->SortHandles, (std::vector<uint64_t>{0x40, 0x41}));
  ASSERT_TRUE(t->Block);
  EXPECT_EQ(GetPaperIndex(t->Block->GetName()), 0);
  EXPECT_EQ(ChildHandles(t->Block), (std::vector<uint64_t>{0x40, 0x3E, 0x41, 0x3F}));
  // Without a table the file's order stays and no SORTENTS remains.
  TciDXFConverter plain;
  LoadDXF(plain, head + "0\nEOF\n");
  EXPECT_EQ(plain.Objects()->FindEntByName("SORTENTS"), nullptr);
  EXPECT_EQ(ChildHandles(plain.BlockByName("*MODEL_SPACE")), (std::vector<uint64_t>{0x3E, 0x3F, 0x40, 0x41}));
}

TEST(DxfObjects, DictionariesSurviveTheXmlRoundTrip) {
  TciDXFConverter conv;
  LoadDXF(conv, Dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_GROUP"}, {350, "D"},
                     {3, "AcDbVariableDictionary"}, {350, "5E"}, {0, "DICTIONARY"}, {5, "5E"}, {330, "C"},
                     {3, "DIMASSOC"}, {350, "5F"}, {0, "DICTIONARYVAR"}, {5, "5F"}, {330, "5E"}, {1, "2"}}));
  const std::string xml = conv.SaveToXML();
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
  TciDXFDictionary* root = RootDictionary(&back);
  ASSERT_TRUE(root);
  EXPECT_EQ(Entries(root), (EntryList{{"ACAD_GROUP", 0xD}, {"AcDbVariableDictionary", 0x5E}}));
  auto* vars = dynamic_cast<TciDXFDictionary*>(back.Objects()->FindEntByName("AcDbVariableDictionary"));
  ASSERT_TRUE(vars);
  ASSERT_EQ(vars->GetCount(), 1);
  auto* v = dynamic_cast<TciDXFDictionaryVar*>(vars->GetEntity(0));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->GetName(), "DIMASSOC");
  EXPECT_EQ(v->GetValue(), "2");
}

// ---------------------------------------------------------------------------
// Outside samples: an independent scan of the text groups.

struct Group {
  int code;
  std::string text;  // strings and handles
  double number;     // numbers (also of text files)
};

struct ScanObject {
  std::string type;
  uint64_t handle = 0;
  std::vector<Group> groups;
};

// The groups of a text DXF.
std::vector<Group> TextGroups(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string l = text.substr(at, nl - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    at = nl + 1;
  }
  std::vector<Group> out;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    out.push_back({std::atoi(lines[i].c_str()), lines[i + 1], std::strtod(lines[i + 1].c_str(), nullptr)});
  return out;
}

// The groups of a binary DXF (two-byte codes), value kinds by the code
// ranges of the format's reference; an unknown code ends the scan.
std::vector<Group> BinaryGroups(const std::string& d, std::size_t from = 22) {
  std::vector<Group> out;
  std::size_t at = from;
  auto in = [](int c, int lo, int hi) { return c >= lo && c <= hi; };
  while (at + 2 <= d.size()) {
    const int c = uint8_t(d[at]) | uint8_t(d[at + 1]) << 8;
    at += 2;
    Group g{c, std::string(), 0};
    auto fixed = [&](std::size_t n) {
      if (at + n > d.size()) return false;
      uint64_t v = 0;
      for (std::size_t i = 0; i < n; ++i) v |= uint64_t(uint8_t(d[at + i])) << (8 * i);
      if (n == 8 && (in(c, 10, 59) || in(c, 110, 149) || in(c, 210, 239) || in(c, 460, 469) || in(c, 1010, 1059))) {
        std::memcpy(&g.number, &v, 8);
      } else if (n == 2) {
        g.number = int16_t(v);
      } else if (n == 4) {
        g.number = int32_t(v);
      } else {
        g.number = double(v);
      }
      at += n;
      return true;
    };
    if (in(c, 0, 9) || in(c, 100, 109) || in(c, 300, 309) || in(c, 320, 369) || in(c, 390, 399) ||
        in(c, 410, 419) || in(c, 430, 439) || in(c, 470, 481) || c == 999 || (in(c, 1000, 1009) && c != 1004)) {
      const std::size_t z = d.find('\0', at);
      if (z == std::string::npos) break;
      g.text = d.substr(at, z - at);
      at = z + 1;
    } else if (in(c, 310, 319) || c == 1004) {
      if (at >= d.size()) break;
      at += 1 + uint8_t(d[at]);
    } else if (in(c, 10, 59) || in(c, 110, 149) || in(c, 210, 239) || in(c, 460, 469) || in(c, 1010, 1059) ||
               in(c, 160, 169)) {
      if (!fixed(8)) break;
    } else if (in(c, 60, 79) || in(c, 170, 179) || in(c, 270, 289) || in(c, 370, 389) || in(c, 400, 409) ||
               in(c, 1060, 1070)) {
      if (!fixed(2)) break;
    } else if (in(c, 90, 99) || in(c, 420, 429) || in(c, 440, 459) || c == 1071) {
      if (!fixed(4)) break;
    } else if (in(c, 290, 299)) {
      if (!fixed(1)) break;
    } else {
      break;
    }
    out.push_back(g);
  }
  return out;
}

// The objects of the OBJECTS section, with their groups.
std::vector<ScanObject> ScanObjects(const std::vector<Group>& groups) {
  std::vector<ScanObject> out;
  bool inObjects = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    if (g.code == 0 && g.text == "ENDSEC") inObjects = false;
    if (g.code == 2 && g.text == "OBJECTS" && i > 0 && groups[i - 1].text == "SECTION") {
      inObjects = true;
      continue;
    }
    if (!inObjects) continue;
    if (g.code == 0) {
      out.push_back({g.text, 0, {}});
    } else if (!out.empty()) {
      if (g.code == 5) out.back().handle = std::stoull(g.text, nullptr, 16);
      out.back().groups.push_back(g);
    }
  }
  return out;
}

// A dictionary's entries as the file gives them: soft-owned, then
// hard-owned outside braces.
EntryList ScanEntries(const ScanObject& d) {
  EntryList soft, hard;
  std::string name;
  bool braces = false;
  for (const Group& g : d.groups) {
    if (g.code == 102) braces = !g.text.empty() && g.text[0] == '{';
    else if (g.code == 3) name = g.text;
    else if (g.code == 350) soft.emplace_back(name, std::stoull(g.text, nullptr, 16));
    else if (g.code == 360 && !braces) hard.emplace_back(name, std::stoull(g.text, nullptr, 16));
  }
  soft.insert(soft.end(), hard.begin(), hard.end());
  return soft;
}

const ScanObject* ScanByHandle(const std::vector<ScanObject>& objs, uint64_t h) {
  for (const ScanObject& o : objs)
    if (o.handle == h) return &o;
  return nullptr;
}

// A corpus file read, its objects scanned independently and loaded into
// `conv`; false when the reader refuses the file (the reader's own tests
// see to those).
struct ScannedSample {
  bool binary = false;
  std::vector<ScanObject> objs;
  const ScanObject* root = nullptr;  // the file's first dictionary
};

bool ScanAndLoad(const fs::path& p, TciDXFConverter& conv, ScannedSample& out) {
  const std::string text = ReadAll(p);
  out.binary = text.compare(0, 18, "AutoCAD Binary DXF") == 0;
  out.objs = ScanObjects(out.binary ? BinaryGroups(text) : TextGroups(text));
  out.root = nullptr;
  for (const ScanObject& o : out.objs)
    if (o.type == "DICTIONARY") {
      out.root = &o;
      break;
    }
  try {
    LoadDXF(conv, text);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::vector<fs::path> DxfFiles() {
  std::vector<fs::path> out;
  if (!fs::exists(CorpusDir())) return out;
  for (const auto& e : fs::recursive_directory_iterator(CorpusDir()))
    if (e.is_regular_file() && (e.path().extension() == ".dxf" || e.path().extension() == ".dxfb"))
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The draw-order tables of a drawing: block name -> (entity, sort) pairs.
std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> SortTables(TciDXFConverter& conv) {
  std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> out;
  TciDXFEntity* s = conv.Objects()->FindEntByName("SORTENTS");
  for (int i = 0; s && i < s->GetCount(); ++i)
    if (auto* t = dynamic_cast<TciDXFSortEntsTable*>(s->GetEntity(i))) {
      auto& pairs = out[t->Block ? Upper(t->Block->GetName()) : std::string("-")];
      for (std::size_t k = 0; k < t->EntityHandles.size() && k < t->SortHandles.size(); ++k)
        if (t->EntityHandles[k] != 0) pairs.emplace_back(t->EntityHandles[k], t->SortHandles[k]);
    }
  // Pairs of no entity (handle 0) move nothing; writers keep or drop them.
  for (auto& [block, pairs] : out) std::sort(pairs.begin(), pairs.end());  // writers differ in the order
  return out;
}

// Each block a table sorts is in the order of its entities' sort handles
// (an entity's own handle where it has no pair).
void ExpectSortedBlocks(TciDXFConverter& conv) {
  TciDXFEntity* s = conv.Objects()->FindEntByName("SORTENTS");
  for (int i = 0; s && i < s->GetCount(); ++i) {
    auto* t = dynamic_cast<TciDXFSortEntsTable*>(s->GetEntity(i));
    if (!t || !t->Block) continue;
    std::map<uint64_t, uint64_t> key;
    for (std::size_t k = 0; k < t->EntityHandles.size() && k < t->SortHandles.size(); ++k)
      key.emplace(t->EntityHandles[k], t->SortHandles[k]);
    uint64_t last = 0;
    for (uint64_t h : ChildHandles(t->Block)) {
      auto it = key.find(h);
      const uint64_t k = it == key.end() ? h : it->second;
      EXPECT_LE(last, k) << t->Block->GetName() << " entity " << std::hex << h;
      last = k;
    }
  }
}

TEST(DxfObjectsCorpus, DictionariesEqualAnIndependentScan) {
  int files = 0, kept = 0, layouts = 0, binaries = 0, sorted = 0;
  for (const fs::path& p : DxfFiles()) {
    TciDXFConverter conv;
    ScannedSample sample;
    if (!ScanAndLoad(p, conv, sample)) continue;
    SCOPED_TRACE(p.string());
    const std::vector<ScanObject>& objs = sample.objs;
    const ScanObject* root = sample.root;
    ++files;
    binaries += sample.binary;
    TciDXFDictionary* model = RootDictionary(&conv);
    ASSERT_TRUE(model);
    if (!root) {
      EXPECT_EQ(model->GetCount(), 0);
      continue;
    }
    const EntryList want = ScanEntries(*root);
    EXPECT_EQ(Entries(model), want);
    // The kept dictionaries: entries naming objects the model keeps. R14
    // writes "ACDBVARIABLEDICTIONARY": entry names compare ignoring case.
    for (const auto& [entry, name] : {std::pair<std::string, std::string>{"ACAD_PLOTSETTINGS", "PLOTSETTINGS"},
                                      {"AcDbVariableDictionary", "AcDbVariableDictionary"}}) {
      const std::string wanted = Upper(entry);
      auto it = std::find_if(want.begin(), want.end(), [&wanted](const auto& e) { return Upper(e.first) == wanted; });
      const ScanObject* d = it == want.end() ? nullptr : ScanByHandle(objs, it->second);
      TciDXFEntity* got = conv.Objects()->FindEntByName(name);
      if (!d || d->type != "DICTIONARY") {
        EXPECT_EQ(got, nullptr) << name;
        continue;
      }
      ASSERT_TRUE(got) << name;
      EXPECT_EQ(got->GetHandle(), d->handle);
      EntryList members;
      for (const auto& e : ScanEntries(*d)) {
        const ScanObject* o = ScanByHandle(objs, e.second);
        if (o && (o->type == "PLOTSETTINGS" || o->type == "DICTIONARYVAR" || o->type == "DICTIONARY"))
          members.push_back(e);
      }
      EXPECT_EQ(Entries(got), members) << name;
      for (int i = 0; i < got->GetCount(); ++i) {
        auto* var = dynamic_cast<TciDXFDictionaryVar*>(got->GetEntity(i));
        const ScanObject* o = ScanByHandle(objs, got->GetEntity(i)->GetHandle());
        if (!var || !o) continue;
        std::string value;
        for (const Group& g : o->groups)
          if (g.code == 1) value = g.text;
        EXPECT_EQ(var->GetValue(), value) << var->GetName();
        ++kept;
      }
      kept += got->GetCount() > 0;
    }
    // Draw-order tables: the file's pairs, applied to their blocks.
    std::vector<std::pair<uint64_t, uint64_t>> pairs, gotPairs;
    for (const ScanObject& o : objs) {
      if (o.type != "SORTENTSTABLE") continue;
      bool inTable = false;
      for (const Group& g : o.groups) {
        if (g.code == 100) inTable = g.text == "AcDbSortentsTable";
        else if (g.code == 331) pairs.emplace_back(std::stoull(g.text, nullptr, 16), 0);
        else if (g.code == 5 && inTable && !pairs.empty()) pairs.back().second = std::stoull(g.text, nullptr, 16);
      }
    }
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const auto& q) { return q.first == 0; }), pairs.end());
    for (const auto& [block, list] : SortTables(conv)) gotPairs.insert(gotPairs.end(), list.begin(), list.end());
    std::sort(pairs.begin(), pairs.end());
    std::sort(gotPairs.begin(), gotPairs.end());
    EXPECT_EQ(gotPairs, pairs);
    sorted += !pairs.empty();
    ExpectSortedBlocks(conv);
    // Each layout's page set-up: paper, margins and scale.
    for (const ScanObject& o : objs) {
      if (o.type != "LAYOUT") continue;
      std::string layoutName, paper;
      bool plot = false;
      std::map<int, double> reals;
      for (const Group& g : o.groups) {
        const int c = g.code;
        if (c == 100) plot = g.text == "AcDbPlotSettings";
        else if (c == 1 && !plot) layoutName = g.text;
        else if (c == 4 && plot) paper = g.text;
        else if (plot && ((c >= 40 && c <= 47) || c == 142 || c == 143)) reals[c] = g.number;
      }
      TciDXFLayout* l = nullptr;
      for (int i = 0; i < conv.LayoutsCount(); ++i)
        if (conv.GetLayout(i)->GetName() == layoutName) l = conv.GetLayout(i);
      if (!l) continue;
      const TciPlotSettingsData& d = l->GetPlotSettings()->GetPlotData();
      EXPECT_EQ(d.PaperSize, paper) << layoutName;
      const std::map<int, double> got = {{40, d.MarginLeft},     {41, d.MarginBottom},   {42, d.MarginRight},
                                         {43, d.MarginTop},      {44, d.PaperSizeWH.X},  {45, d.PaperSizeWH.Y},
                                         {46, d.PlotOrigin.X},   {47, d.PlotOrigin.Y},   {142, d.RealWorldUnits},
                                         {143, d.DrawingUnits}};
      for (const auto& [c, v] : reals) EXPECT_DOUBLE_EQ(got.at(c), v) << layoutName << " group " << c;
      ++layouts;
    }
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
  EXPECT_GT(binaries, 0);
  EXPECT_GT(sorted, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(layouts, 0);
}

TEST(DxfObjectsCorpus, ImageSettingsAndLayoutUcsEqualAnIndependentScan) {
  int rasters = 0, wipeouts = 0, layouts = 0;
  for (const fs::path& p : DxfFiles()) {
    TciDXFConverter conv;
    ScannedSample sample;
    if (!ScanAndLoad(p, conv, sample)) continue;
    SCOPED_TRACE(p.string());
    const std::vector<ScanObject>& objs = sample.objs;
    const ScanObject* root = sample.root;
    // The settings objects the root names: frame (70), quality (71) and
    // units (72); without one the defaults hold (frames shown).
    const EntryList entries = root ? ScanEntries(*root) : EntryList{};
    auto named = [&](const char* entry, const char* type) -> const ScanObject* {
      for (const auto& e : entries)
        if (e.first == entry)
          if (const ScanObject* o = ScanByHandle(objs, e.second); o && o->type == type) return o;
      return nullptr;
    };
    auto groupOf = [](const ScanObject* o, int code, int def) {
      int v = def;
      for (const Group& g : o->groups)
        if (g.code == code) v = int(g.number);
      return v;
    };
    const ScanObject* raster = named("ACAD_IMAGE_VARS", "RASTERVARIABLES");
    auto* gotRaster = dynamic_cast<TciCADRasterVariables*>(conv.Objects()->FindEntByName("RASTERVARIABLES"));
    EXPECT_EQ(gotRaster != nullptr, raster != nullptr);
    if (raster && gotRaster) {
      EXPECT_EQ(gotRaster->GetHandle(), raster->handle);
      EXPECT_EQ(gotRaster->DisplayFrame, groupOf(raster, 70, 1) == 1 ? 1 : 0);
      EXPECT_EQ(gotRaster->HighQuality, groupOf(raster, 71, 0) == 1 ? 1 : 0);
      EXPECT_EQ(gotRaster->Units, groupOf(raster, 72, 0));
      ++rasters;
    }
    EXPECT_EQ(conv.GetDisplayImageFrame(), !raster || groupOf(raster, 70, 1) == 1);
    const ScanObject* wipeout = named("ACAD_WIPEOUT_VARS", "WIPEOUTVARIABLES");
    auto* gotWipeout = dynamic_cast<TciCADWipeoutVariables*>(conv.Objects()->FindEntByName("WIPEOUTVARIABLES"));
    EXPECT_EQ(gotWipeout != nullptr, wipeout != nullptr);
    if (wipeout && gotWipeout) {
      EXPECT_EQ(gotWipeout->GetHandle(), wipeout->handle);
      ++wipeouts;
    }
    EXPECT_EQ(conv.GetHideWipeouts(), wipeout && groupOf(wipeout, 70, 1) != 1);
    // Each layout's UCS: origin (13), X (16) and Y (17) directions of its
    // own part.
    for (const ScanObject& o : objs) {
      if (o.type != "LAYOUT") continue;
      std::string layoutName;
      bool inLayout = false;
      std::map<int, double> ucs;
      uint64_t handle = o.handle;
      for (const Group& g : o.groups) {
        if (g.code == 100) inLayout = g.text == "AcDbLayout";
        else if (inLayout && g.code == 1) layoutName = g.text;
        else if (inLayout && g.code >= 13 && g.code <= 37 && (g.code % 10 == 3 || g.code % 10 == 6 || g.code % 10 == 7))
          ucs[g.code] = g.number;
      }
      TciDXFLayout* l = nullptr;
      for (int i = 0; i < conv.LayoutsCount(); ++i)
        if (conv.GetLayout(i)->GetHandle() == handle) l = conv.GetLayout(i);
      if (!l) continue;
      const std::map<int, double> got = {{13, l->UCSOrigin.X}, {23, l->UCSOrigin.Y}, {33, l->UCSOrigin.Z},
                                         {16, l->UCSXDir.X},   {26, l->UCSXDir.Y},   {36, l->UCSXDir.Z},
                                         {17, l->UCSYDir.X},   {27, l->UCSYDir.Y},   {37, l->UCSYDir.Z}};
      for (const auto& [c, v] : got) {
        const auto it = ucs.find(c);
        EXPECT_DOUBLE_EQ(v, it == ucs.end() ? 0.0 : it->second) << layoutName << " group " << c;
      }
      layouts += !ucs.empty();
    }
  }
  if (layouts == 0 && rasters == 0) GTEST_SKIP() << "no DXF samples";
  EXPECT_GT(rasters, 0);
  EXPECT_GT(wipeouts, 0);
  EXPECT_GT(layouts, 0);
}

TEST(ImageSettings, DefaultsAndSettingMakesTheObject) {
  TciDXFConverter conv;
  EXPECT_TRUE(conv.GetDisplayImageFrame());
  EXPECT_FALSE(conv.GetHideWipeouts());
  conv.SetDisplayImageFrame(false);
  conv.SetHideWipeouts(true);
  EXPECT_FALSE(conv.GetDisplayImageFrame());
  EXPECT_TRUE(conv.GetHideWipeouts());
  auto* raster = dynamic_cast<TciCADRasterVariables*>(conv.Objects()->FindEntByName("RASTERVARIABLES"));
  auto* wipeout = dynamic_cast<TciCADWipeoutVariables*>(conv.Objects()->FindEntByName("WIPEOUTVARIABLES"));
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(wipeout, nullptr);
  EXPECT_NE(raster->GetHandle(), 0u);
  EXPECT_EQ(wipeout->DisplayFrame, 0);
  // Setting again changes the same objects.
  conv.SetHideWipeouts(false);
  EXPECT_EQ(conv.Objects()->FindEntByName("WIPEOUTVARIABLES"), wipeout);
  EXPECT_EQ(wipeout->DisplayFrame, 1);
}

// The line of an XML text that holds `what`; empty when none does.
std::string NodeLine(const std::string& xml, const std::string& what) {
  const std::size_t at = xml.find(what);
  if (at == std::string::npos) return std::string();
  const std::size_t from = xml.rfind('\n', at) + 1, to = xml.find('\n', at);
  return xml.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The image and wipeout settings of the corpus keep their values through
// the XML form, and the text written again is the same.
TEST(DxfObjectsCorpus, ImageSettingsSurviveTheXmlRoundTrip) {
  int rasters = 0, wipeouts = 0;
  for (const fs::path& p : DxfFiles()) {
    TciDXFConverter conv;
    ScannedSample sample;
    if (!ScanAndLoad(p, conv, sample)) continue;
    const ScanObject *raster = nullptr, *wipeout = nullptr;
    for (const ScanObject& o : sample.objs) {
      if (o.type == "RASTERVARIABLES" && !raster) raster = &o;
      if (o.type == "WIPEOUTVARIABLES" && !wipeout) wipeout = &o;
    }
    if (!raster && !wipeout) continue;
    SCOPED_TRACE(p.string());
    auto groupOf = [](const ScanObject* o, int code, int def) {
      int v = def;
      for (const Group& g : o->groups)
        if (g.code == code) v = int(g.number);
      return v;
    };
    const std::string xml = conv.SaveToXML();
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
    if (raster) {
      auto* got = dynamic_cast<TciCADRasterVariables*>(back.Objects()->FindEntByName("RASTERVARIABLES"));
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->GetHandle(), raster->handle);
      EXPECT_EQ(got->DisplayFrame, groupOf(raster, 70, 1) == 1 ? 1 : 0);
      EXPECT_EQ(got->HighQuality, groupOf(raster, 71, 0) == 1 ? 1 : 0);
      EXPECT_EQ(got->Units, groupOf(raster, 72, 0));
      ++rasters;
    }
    if (wipeout) {
      auto* got = dynamic_cast<TciCADWipeoutVariables*>(back.Objects()->FindEntByName("WIPEOUTVARIABLES"));
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->GetHandle(), wipeout->handle);
      EXPECT_EQ(back.GetHideWipeouts(), groupOf(wipeout, 70, 1) != 1);
      wipeouts += groupOf(wipeout, 70, 1) != 1;  // the hidden frames, which only the XML form keeps
    }
    // Written again, the settings' nodes are the same (other kinds of the
    // corpus have no XML form yet).
    const std::string again = back.SaveToXML();
    for (const char* n : {"Name=\"RASTERVARIABLES\"", "Name=\"WIPEOUTVARIABLES\""})
      EXPECT_EQ(NodeLine(again, n), NodeLine(xml, n)) << n;
  }
  if (rasters == 0) GTEST_SKIP() << "no DXF samples";
  EXPECT_GT(wipeouts, 0);
}

// Every kind of value of the settings, and values the reading refuses.
TEST(ImageSettings, XmlFormKeepsEveryValue) {
  struct TCase {
    bool frame, hideWipeouts;
    uint8_t quality;
    int32_t units;
  };
  for (const TCase& c : {TCase{true, false, 0, 0}, TCase{false, true, 1, 5}, TCase{false, false, 1, -1},
                         TCase{true, true, 0, 2147483647}}) {
    SCOPED_TRACE(c.units);
    TciDXFConverter conv;
    conv.SetDisplayImageFrame(c.frame);
    conv.SetHideWipeouts(c.hideWipeouts);
    auto* raster = dynamic_cast<TciCADRasterVariables*>(conv.Objects()->FindEntByName("RASTERVARIABLES"));
    ASSERT_NE(raster, nullptr);
    raster->HighQuality = c.quality;
    raster->Units = c.units;
    const std::string xml = conv.SaveToXML();
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
    auto* got = dynamic_cast<TciCADRasterVariables*>(back.Objects()->FindEntByName("RASTERVARIABLES"));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(back.GetDisplayImageFrame(), c.frame);
    EXPECT_EQ(back.GetHideWipeouts(), c.hideWipeouts);
    EXPECT_EQ(got->HighQuality, c.quality);
    EXPECT_EQ(got->Units, c.units);
    EXPECT_EQ(back.SaveToXML(), xml);
  }

  // A quality other than 1 is draft, as in the files; a value that is no
  // number drops the object; a frame flag other than 0 or 1 is reported.
  TciDXFConverter conv;
  conv.SetDisplayImageFrame(true);
  const std::string xml = conv.SaveToXML();
  auto replaced = [&](const std::string& attribute, const std::string& value) {
    std::string text = xml;
    const std::size_t node = text.find("RASTERVARIABLES");
    const std::size_t at = text.find(attribute + "=\"", node);
    EXPECT_NE(at, std::string::npos) << attribute;
    if (at == std::string::npos) return text;
    const std::size_t from = at + attribute.size() + 2;
    return text.replace(from, text.find('"', from) - from, value);
  };
  struct TBad {
    const char* attribute;
    const char* value;
    bool kept;
    const char* report;
  };
  for (const TBad& b : {TBad{"Mode", "7", true, ""}, TBad{"InsUnits", "x", false, ""},
                        TBad{"InsUnits", "99999999999", false, ""}, TBad{"Visible", "2", true, "Unsupported"}}) {
    SCOPED_TRACE(std::string(b.attribute) + "=" + b.value);
    TciDXFConverter back;
    TciNode report;
    ASSERT_TRUE(back.LoadFromXML(replaced(b.attribute, b.value), &report));
    auto* got = dynamic_cast<TciCADRasterVariables*>(back.Objects()->FindEntByName("RASTERVARIABLES"));
    EXPECT_EQ(got != nullptr, b.kept);
    if (got) {
      EXPECT_EQ(got->HighQuality, 0);
      EXPECT_EQ(got->DisplayFrame, 1);
    }
    std::string r;
    report.SaveToStream(r);
    if (*b.report) {
      EXPECT_NE(r.find(b.report), std::string::npos) << r;
    }
  }
}

// The handles of the BLOCK_RECORD entries of a file's groups, and the one
// named as the model space (0 for none).
struct TRecordScan {
  std::set<uint64_t> handles;
  uint64_t model = 0;
};

TRecordScan ScanBlockRecords(const std::vector<Group>& groups) {
  TRecordScan scan;
  bool inRecord = false;
  std::string name;
  uint64_t handle = 0;
  for (const Group& g : groups) {
    if (g.code == 0) {
      if (inRecord) {
        scan.handles.insert(handle);
        if (Upper(name) == "*MODEL_SPACE") scan.model = handle;
      }
      inRecord = g.text == "BLOCK_RECORD";
      name.clear();
      handle = 0;
      if (g.text == "ENDSEC" && !scan.handles.empty()) break;
    } else if (inRecord && g.code == 5) {
      handle = std::stoull(g.text, nullptr, 16);
    } else if (inRecord && g.code == 2) {
      name = g.text;
    }
  }
  return scan;
}

// The block records of a drawing have the handles of the scanned ones;
// the model space has the record so named, and each layout's space block
// the record its LAYOUT object names (the 330 of its own part). Counts the
// model spaces and layouts checked.
void ExpectRecordsAsScanned(TciDXFConverter& conv, const std::vector<Group>& groups, const TRecordScan& scan,
                            int& models, int& spaces) {
  std::set<uint64_t> got;
  for (int i = 0; i < conv.Blocks()->GetCount(); ++i)
    if (auto* b = dynamic_cast<TciDXFBlock*>(conv.Blocks()->GetEntity(i)))
      if (uint64_t h = b->GetBlockRecord()->GetHandle()) got.insert(h);
  // Every scanned record is there; records of blocks the library made
  // (arrow blocks) are numbered after the file's.
  std::set<uint64_t> extra;
  for (uint64_t h : got)
    if (!scan.handles.count(h)) extra.insert(h);
  for (uint64_t h : scan.handles) EXPECT_TRUE(got.count(h)) << h;
  if (!extra.empty() && !scan.handles.empty()) {
    EXPECT_GT(*extra.begin(), *scan.handles.rbegin());
  }
  // One file names its model space only in extended data: the model space
  // is then a block of the drawing's own.
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_NE(model, nullptr);
  if (scan.model) {
    EXPECT_EQ(model->GetBlockRecord()->GetHandle(), scan.model);
    ++models;
  }
  for (const ScanObject& o : ScanObjects(groups)) {
    if (o.type != "LAYOUT") continue;
    uint64_t record = 0;
    bool own = false;
    for (const Group& g : o.groups) {
      if (g.code == 100) own = g.text == "AcDbLayout";
      else if (own && g.code == 330) record = std::stoull(g.text, nullptr, 16);
    }
    for (int i = 0; i < conv.LayoutsCount(); ++i) {
      TciDXFLayout* l = conv.GetLayout(i);
      if (!l || l->GetHandle() != o.handle || !l->GetPaperSpaceBlock()) continue;
      EXPECT_EQ(l->GetPaperSpaceBlock()->GetBlockRecord()->GetHandle(), record) << l->GetName();
      ++spaces;
    }
  }
}

// The block records of the corpus take the handles of the file's
// BLOCK_RECORD entries, the space blocks' too.
TEST(DxfObjectsCorpus, BlockRecordsTakeTheFileHandles) {
  int files = 0, spaces = 0, models = 0;
  for (const fs::path& p : DxfFiles()) {
    const std::string text = ReadAll(p);
    const bool binary = text.compare(0, 18, "AutoCAD Binary DXF") == 0;
    const std::vector<Group> groups = binary ? BinaryGroups(text) : TextGroups(text);
    const TRecordScan scan = ScanBlockRecords(groups);
    if (scan.handles.empty()) continue;  // a file without block records (R12)
    TciDXFConverter conv;
    try {
      LoadDXF(conv, text);
    } catch (const std::exception&) {
      continue;
    }
    SCOPED_TRACE(p.string());
    ++files;
    ExpectRecordsAsScanned(conv, groups, scan, models, spaces);
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
  EXPECT_GT(spaces, files);
  EXPECT_GT(models, files / 2);
}

// The variables of a drawing by name.
std::map<std::string, std::string> Variables(TciDXFConverter& conv) {
  std::map<std::string, std::string> out;
  TciDXFEntity* d = conv.Objects()->FindEntByName("AcDbVariableDictionary");
  for (int i = 0; d && i < d->GetCount(); ++i)
    if (auto* v = dynamic_cast<TciDXFDictionaryVar*>(d->GetEntity(i))) out[v->GetName()] = v->GetValue();
  return out;
}

std::vector<fs::path> NewerDwgFiles() {
  std::vector<fs::path> out;
  if (!fs::exists(CorpusDir())) return out;
  for (const auto& e : fs::recursive_directory_iterator(CorpusDir())) {
    if (e.path().extension() != ".dwg") continue;
    std::ifstream in(e.path(), std::ios::binary);
    char head[6] = {};
    in.read(head, 6);
    TciDWGVersion v = acR09;
    if (GetDWGVersion(std::string(head, 6), v) == 0 && v >= acR13) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The DWG reader reads layouts and multiline styles apart from the
// dictionaries: the layout and multiline-style dictionaries it reads name
// exactly those objects, each under its own handle.
TEST(DwgObjectsCorpus, DictionariesNameTheObjectsReadApart) {
  int files = 0, layouts = 0, variables = 0;
  for (const fs::path& p : NewerDwgFiles()) {
    std::string groups;
    try {
      groups = DwgToBinaryDxf(ReadAll(p));
    } catch (const std::exception&) {
      continue;  // the reader's own tests look after files that fail
    }
    SCOPED_TRACE(p.string());
    // The scan starts at the OBJECTS section (what comes before is not
    // this test's business).
    const std::size_t from = groups.find(std::string("\0\0SECTION\0\x02\0OBJECTS\0", 20));
    ASSERT_NE(from, std::string::npos);
    const std::vector<ScanObject> objs = ScanObjects(BinaryGroups(groups, from));
    ASSERT_FALSE(objs.empty());
    ASSERT_EQ(objs[0].type, "DICTIONARY");  // the root first
    const EntryList root = ScanEntries(objs[0]);
    // Multiline styles are named in capitals in their objects, not always
    // in their dictionary: names compare in capitals.
    auto named = [&](const std::string& kind) {
      std::map<std::string, uint64_t> out;
      for (const ScanObject& o : objs)
        if (o.type == kind) {
          std::string name;
          for (const Group& g : o.groups)
            if ((kind == "LAYOUT" && g.code == 1) || (kind == "MLINESTYLE" && g.code == 2)) name = g.text;
          out[Upper(name)] = o.handle;
        }
      return out;
    };
    auto dictionary = [&](const std::string& entry) {
      std::map<std::string, uint64_t> out;
      for (const auto& [n, h] : root) {
        const ScanObject* d = n == entry ? ScanByHandle(objs, h) : nullptr;
        if (!d) continue;
        for (const auto& [m, k] : ScanEntries(*d)) out[Upper(m)] = k;
      }
      return out;
    };
    const auto layoutObjects = named("LAYOUT");
    if (!layoutObjects.empty()) {
      EXPECT_EQ(dictionary("ACAD_LAYOUT"), layoutObjects);
    }
    const auto styles = named("MLINESTYLE");
    if (!styles.empty()) {
      EXPECT_EQ(dictionary("ACAD_MLINESTYLE"), styles);
    }
    for (const auto& [n, h] : dictionary("AcDbVariableDictionary")) {
      const ScanObject* o = ScanByHandle(objs, h);
      ASSERT_TRUE(o) << n;
      EXPECT_EQ(o->type, "DICTIONARYVAR") << n;
      ++variables;
    }
    // The model keeps the root whole.
    TciDXFConverter conv;
    LoadDWG(conv, ReadAll(p));
    EXPECT_EQ(Entries(RootDictionary(&conv)), root);
    layouts += int(layoutObjects.size());
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DWG samples";
  EXPECT_GT(layouts, files);
  EXPECT_GT(variables, 0);
}

// The twins of the corpus were written again by a later program, which
// added objects of its own and made some anew under new handles: the
// variables both files hold have the same values (that writer renamed
// some styles in letter case only, and filled variables the DWG leaves
// empty), and the page set-ups of the paper layouts both hold under one
// handle the same paper.
TEST(DwgObjectsCorpus, VariablesAndDrawOrderAgreeWithTheDxfTwin) {
  int shared = 0, sortTables = 0;
  for (const fs::path& p : NewerDwgFiles()) {
    fs::path twin = p;
    twin.replace_extension(".dxf");
    if (!fs::exists(twin)) continue;
    SCOPED_TRACE(p.string());
    TciDXFConverter a, b;
    LoadDWG(a, ReadAll(p));
    LoadDXF(b, ReadAll(twin));
    EXPECT_EQ(SortTables(a), SortTables(b));
    ExpectSortedBlocks(a);
    sortTables += int(SortTables(a).size());
    const auto x = Variables(a), y = Variables(b);
    for (const auto& [n, v] : x) {
      auto it = y.find(n);
      if (it == y.end() || v.empty()) continue;
      EXPECT_EQ(Upper(v), Upper(it->second)) << n;
      ++shared;
    }
  }
  if (shared == 0) GTEST_SKIP() << "no DWG and DXF pairs with variables";
  EXPECT_GT(sortTables, 0);
}

// DWG drawings likewise, against the groups the DWG reader hands on: its
// blocks carry their records' handles, and the records now keep them too.
TEST(DwgObjectsCorpus, BlockRecordsTakeTheFileHandles) {
  int files = 0, spaces = 0, models = 0;
  for (const fs::path& p : NewerDwgFiles()) {
    const std::string data = ReadAll(p);
    std::string groups;
    try {
      groups = DwgToBinaryDxf(data);
    } catch (const std::exception&) {
      continue;  // the reader's own tests look after files that fail
    }
    SCOPED_TRACE(p.string());
    const std::size_t from = groups.find(std::string("\0\0SECTION\0\x02\0TABLES\0", 19));
    ASSERT_NE(from, std::string::npos);
    const std::vector<Group> scanned = BinaryGroups(groups, from);
    const TRecordScan scan = ScanBlockRecords(scanned);
    ASSERT_FALSE(scan.handles.empty());
    TciDXFConverter conv;
    LoadDWG(conv, data);
    ++files;
    ExpectRecordsAsScanned(conv, scanned, scan, models, spaces);
    // Of a block and its record of one handle, the register finds the
    // block.
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    EXPECT_EQ(conv.FindObjByHandle(model->GetBlockRecord()->GetHandle()), model);
  }
  if (files == 0) GTEST_SKIP() << "no DWG samples";
  EXPECT_GT(spaces, files);
  EXPECT_EQ(models, files);
}

// A dictionary variable's copy takes the name and value; an item's copy
// passes the source's value through its own setter.
TEST(DictionaryEntries, CopiesTakeNameAndValue) {
  TciDXFDictionaryVar var;
  var.SetName("LASTSAVEDBY");
  var.SetValue("planner");
  TciDXFDictionaryVar copy;
  copy.AssignEntity(var);
  EXPECT_EQ(copy.GetName(), "LASTSAVEDBY");
  EXPECT_EQ(copy.GetValue(), "planner");
  struct TValued : TciDXFDictionaryItem {
    std::string v;
    std::string GetValue() const override { return v; }
    void SetValue(const std::string& s) override { v = s; }
  } source, target;
  source.SetName("SETTING");
  source.v = "42";
  source.SetColorCAD(MakeColorCAD(acIndexColor, 2));
  target.AssignEntity(source);
  EXPECT_EQ(target.GetName(), "SETTING");
  EXPECT_EQ(target.v, "42");
  EXPECT_EQ(target.GetColorCAD().Color, 2u);
}

}  // namespace
}  // namespace cadlib
