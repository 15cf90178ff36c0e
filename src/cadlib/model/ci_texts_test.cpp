// Single-line texts laid out as multi-line texts: under- and overline
// switches in a plain text.
#include "cadlib/model/ci_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_model_routines.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

TEST(TextAsMText, UnderAndOverlineSwitchesMakeAMultiLineText) {
  struct Case {
    const char* text;
    const char* contents;  // null: stays a plain text
  };
  const Case cases[] = {
      {"plain", nullptr},
      {"100%", nullptr},
      {"%%d and %%p", nullptr},
      {"%%uAB%%u CD", "\\LAB\\l CD"},
      {"x %%Uy", "x \\Ly"},
      {"%%u1%%U2%%u3", "\\L1\\l2\\L3"},
      {"%%oTop%%O %%uUnder", "\\OTop\\o \\LUnder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TciDXFText t;
    t.Text = c.text;
    t.Height = 2.5;
    EXPECT_EQ(TciDXFText::NeedsMText(t.Text), c.contents != nullptr);
    const auto m = t.ToMText(t.Text);
    if (!c.contents) {
      EXPECT_EQ(m, nullptr);
      continue;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Text, c.contents);
    EXPECT_EQ(m->Attach, 10);
    EXPECT_DOUBLE_EQ(m->Height, 2.5);
  }
}

// A diameter sign ("\U+2205", "\U+00D8", or the "%%c" that stands for the
// first) makes a text of a drawing being imported a multi-line text; in a
// drawing that is only viewed it stays a plain text.
TEST(TextAsMText, ADiameterSignOfAnImportedDrawingMakesAMultiLineText) {
  const struct {
    const char* text;
    bool mtext;
  } cases[] = {{"\\U+2205 20", true}, {"\\u+00d8 20", true}, {"%%C20", true}, {"\\U+2300 20", false}, {"20", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TciDXFConverter conv;
    TciDXFText t;
    t.SetConverter(&conv);
    t.Text = c.text;
    t.Height = 2.5;
    conv.ImportMode = imImport;
    const auto m = t.ToMText(t.Text);
    EXPECT_EQ(m != nullptr, c.mtext);
    if (m) {
      EXPECT_EQ(m->Attach, 10);
    }
    conv.ImportMode = imView;
    EXPECT_EQ(t.ToMText(t.Text), nullptr);
    t.SetConverter(nullptr);
  }
}

// A reader's text value takes the process-wide macros ("NAME=value",
// names in any case); the "%%" codes stay for the drawing to read.
TEST(Texts, ATextValueTakesTheMacros) {
  const std::vector<std::string> kept = MacroStrings();
  MacroStrings() = {"PART=A-17", "=nothing", "no equals sign"};
  TciCADdxfImage image;
  image.LoadFromStream("0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n2\n1\npart %%c20 Part\n"
                       "0\nENDSEC\n0\nEOF\n");
  MacroStrings() = kept;
  TciDXFText* t = nullptr;
  TciDXFLayout* layout = image.Converter()->GetLayout(0);
  TciDXFBlock* model = layout ? layout->GetPaperSpaceBlock() : nullptr;
  for (int i = 0; model && i < model->GetCount(); ++i)
    if (auto* x = dynamic_cast<TciDXFText*>(model->GetEntity(i))) t = x;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Text, "A-17 %%c20 A-17");
}

TEST(TextAsMText, PlacementAndLooksCarryOver) {
  // A style no table owns: its last holder (the text) frees it.
  auto* style = new TciDXFStyle;
  style->SetName("NARROW");
  style->WidthFactor = 0.8;
  TciDXFText t;
  t.SetStyle(style);
  t.Text = "%%uX";
  t.Point = {1, 2, 0};
  t.Rotation = 30;
  t.Generation = 6;  // backward and upside down: half a turn
  t.XScale = 0.5;
  t.Oblique = 15;
  t.SetColorCAD(MakeColorCAD(acIndexColor, 3));
  auto m = t.ToMText(t.Text);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->StyleName, "NARROW");
  EXPECT_DOUBLE_EQ(m->Rotation, 210);
  EXPECT_EQ(m->Text, "\\W0.5;\\Q15;\\LX");
  EXPECT_EQ(m->GetColorCAD().Color, 3u);
  EXPECT_DOUBLE_EQ(m->Point.X, 1);
  EXPECT_DOUBLE_EQ(m->Point.Y, 2);
  // The style's own width factor needs no code.
  t.XScale = 0.8;
  t.Oblique = 0;
  EXPECT_EQ(t.ToMText(t.Text)->Text, "\\LX");
  // In a plane of its own the point is carried into world coordinates.
  t.SetExtrusion({0, 0, -1});
  EXPECT_DOUBLE_EQ(t.ToMText(t.Text)->Point.X, -1);
  t.SetStyle(nullptr);
}

TEST(TextAsMText, AttachmentTenPutsThePointHalfAHeightBelowTheMiddle) {
  // One line, measured without fonts: a third of the height below the
  // base line, so the block is 4/3 high and its middle 2/3 below its top;
  // the point lies half a height lower, and the base line 1/6 above it.
  TciDXFText t;
  t.Text = "%%uAB%%u";
  t.Height = 3;
  t.Measure(TciMTextFormat{}, EstimateRunMetrics);
  ASSERT_TRUE(t.IsMeasured());
  auto m = t.ToMText(t.Text);
  TciMTextFormat base;
  base.Height = 3;
  m->Layout(base, EstimateRunMetrics);
  ASSERT_EQ(m->GetLayout().Runs.size(), 1u);
  const TciMTextPlacedRun& r = m->GetLayout().Runs[0];
  EXPECT_EQ(r.Text, "AB");
  EXPECT_NEAR(r.Y, 3.0 / 6, 1e-9);
  EXPECT_NEAR(r.X, 0, 1e-9);
  EXPECT_TRUE(r.Format.Style & mvBit(fmUnderline));
  // The text's box is the multi-line text's.
  const TFRect box = t.GetBox(), inner = m->GetBox();
  EXPECT_DOUBLE_EQ(box.Bottom, inner.Bottom);
  EXPECT_DOUBLE_EQ(box.Top, inner.Top);
  EXPECT_NEAR(box.Bottom, 0.5 - 1, 1e-9);
}

// A style applied gives the text its slant and width; a new value of a
// text in a drawing drops the old measurement, so the next measuring sizes
// the new value; the same value, or a text of no drawing, changes nothing.
TEST(Texts, AppliedStyleAndNewValueOfAText) {
  // A style no table owns: its last holder (the text) frees it.
  auto* style = new TciDXFStyle;
  style->ObliqueAngle = 15;
  style->WidthFactor = 0.75;
  TciDXFText t;
  t.ApplyStyle(nullptr);
  EXPECT_EQ(t.GetStyle(), nullptr);
  EXPECT_DOUBLE_EQ(t.XScale, 1);
  t.ApplyStyle(style);
  EXPECT_EQ(t.GetStyle(), style);
  EXPECT_DOUBLE_EQ(t.Oblique, 15);
  EXPECT_DOUBLE_EQ(t.XScale, 0.75);
  t.SetStyle(nullptr);

  TciDXFText loose;
  loose.Text = "AB";
  loose.DoNewText("XYZ");
  EXPECT_EQ(loose.Text, "AB");

  TciDXFConverter conv;
  auto* d = new TciDXFText;
  d->Text = "AB";
  d->Height = 2;
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(d);
  d->Measure(TciMTextFormat{}, EstimateRunMetrics);
  ASSERT_TRUE(d->IsMeasured());
  const double narrow = d->GetBox().Right - d->GetBox().Left;
  d->DoNewText("AB");
  EXPECT_TRUE(d->IsMeasured());
  d->DoNewText("ABCDEF");
  EXPECT_EQ(d->Text, "ABCDEF");
  EXPECT_FALSE(d->IsMeasured());
  d->Measure(TciMTextFormat{}, EstimateRunMetrics);
  EXPECT_GT(d->GetBox().Right - d->GetBox().Left, 2 * narrow);
}

TciDXFTolerance* AddTolerance(TciDXFConverter& c) {
  auto* t = new TciDXFTolerance;
  t->Text = "{\\Fgdt;j}%%v0.1";
  t->DimStyleName = "FRAMES";
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(t);
  return t;
}

TEST(Texts, ObliqueAnglesFoldIntoHalfATurnAndNinetyIsNone) {
  // The shear repeats every half turn; 90 degrees would be a shear without
  // end. The setter, the XML reader and the DXF reader fold alike.
  struct Case {
    double given, kept;
  } cases[] = {{-30, 150}, {90, 0}, {270, 0}, {100, 100}, {15, 15}, {0, 0}, {-180, 0}, {455, 95},
               // Kept in single precision; what only rounds to 90 or 180
               // is no shear either.
               {30.1, double(30.1f)}, {90.000000001, 0}, {179.9999999999, 0}};
  for (const Case& c : cases) {
    TciDXFText t;
    t.SetOblique(c.given);
    EXPECT_DOUBLE_EQ(t.Oblique, c.kept) << c.given;

    TciDXFConverter x;
    ASSERT_TRUE(x.LoadFromXML("<Drawing><cstText Text=\"a\" ObliqueAngle=\"" + std::to_string(c.given) + "\"/></Drawing>",
                              nullptr));
    ASSERT_EQ(x.GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(static_cast<TciDXFText*>(x.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0))->Oblique, c.kept)
        << c.given;

    TciDXFConverter d;
    LoadDXF(d, "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\na\n51\n" +
                   std::to_string(c.given) + "\n0\nENDSEC\n0\nEOF\n");
    TciDXFEntity* model = d.Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetCount(), 1);
    EXPECT_DOUBLE_EQ(static_cast<TciDXFText*>(model->GetEntity(0))->Oblique, c.kept) << c.given;
  }
}

TEST(Tolerances, HeightFromTheStyleTimesTheOverallScale) {
  TciDXFConverter c;
  TciDXFDimensionStyle* s = c.DimensionStyleByName("STANDARD");
  ASSERT_NE(s, nullptr);
  // The tolerance names "FRAMES", which the table does not hold: STANDARD.
  s->SetTXT(2.5);
  s->SetScale(1);
  TciDXFTolerance* t = AddTolerance(c);
  t->SetDimScaleOverall(2);
  t->Loaded(&c);
  EXPECT_EQ(t->GetDimStyle(), s);
  EXPECT_EQ(t->Height, 2.5);  // the style's height, unscaled
  EXPECT_EQ(t->StyleName, "STANDARD");
  EXPECT_DOUBLE_EQ(ToleranceFormat(&c, *t).Height, 5);
  t->Loaded(&c);  // loading again scales nothing twice
  EXPECT_EQ(t->Height, 2.5);
  EXPECT_DOUBLE_EQ(ToleranceFormat(&c, *t).Height, 5);

  // Without an overall scale of its own the style's DIMSCALE stands for it.
  TciDXFTolerance* u = AddTolerance(c);
  s->SetScale(4);
  u->Loaded(&c);
  EXPECT_FALSE(u->HasDimScaleOverall());
  EXPECT_EQ(u->GetDimScaleOverall(), 1);
  EXPECT_DOUBLE_EQ(ToleranceFormat(&c, *u).Height, 10);
}

TEST(Tolerances, GapOverrideFallsBackToTheStyle) {
  TciDXFConverter c;
  TciDXFDimensionStyle* s = c.DimensionStyleByName("STANDARD");
  s->SetGAP(0.625);
  TciDXFTolerance t;
  EXPECT_EQ(t.GetGap(), 0);  // no style, no gap
  t.SetDimStyle(s);
  EXPECT_EQ(t.GetGap(), 0.625);
  t.SetGap(0.25);
  EXPECT_TRUE(t.HasGap());
  EXPECT_EQ(t.GetGap(), 0.25);
  t.SetGap(-0.5);
  EXPECT_EQ(t.GetGap(), -0.5);
  for (double none : {0.0, 1e-6, -1e-6}) {
    t.SetGap(0.25);
    t.SetGap(none);
    EXPECT_FALSE(t.HasGap()) << none;
    EXPECT_EQ(t.GetGap(), 0.625) << none;
  }
}

TEST(Tolerances, CopyXmlAndDstyleData) {
  TciDXFConverter c;
  TciDXFDimensionStyle* s = c.DimensionStyleByName("STANDARD");
  TciDXFTolerance* t = AddTolerance(c);
  t->Point = {1, 2, 0};
  t->Height = 0.5;
  t->SetDimlineColor(MakeColorCAD(acIndexColor, 3));
  t->SetDimScaleOverall(1.5f);
  t->SetGap(0.2);
  t->Loaded(&c);

  TciDXFTolerance copy;
  copy.AssignEntity(*t);
  EXPECT_EQ(copy.Text, t->Text);
  EXPECT_EQ(copy.Point.Y, 2);
  EXPECT_EQ(copy.GetDimStyle(), s);
  EXPECT_EQ(copy.GetDimlineColor().Color, 3u);
  EXPECT_EQ(copy.GetDimScaleOverall(), 1.5f);
  EXPECT_EQ(copy.GetGap(), 0.2);
  t->SetGap(0.7);  // the copy's gap is its own
  EXPECT_EQ(copy.GetGap(), 0.2);
  TciDXFTolerance none;
  copy.AssignEntity(none);
  EXPECT_FALSE(copy.HasGap());
  EXPECT_EQ(copy.GetDimStyle(), nullptr);

  TciNode root;
  TciNode* node = t->ToXML(&root, 0);
  ASSERT_NE(node, nullptr);
  std::string xml;
  root.SaveToStream(xml);
  EXPECT_NE(xml.find("DimScaleOverall=\"1.5\""), std::string::npos) << xml;
  TciDXFTolerance back;
  back.FromXML(node, nullptr);
  EXPECT_EQ(back.GetDimScaleOverall(), 1.5f);
  EXPECT_EQ(back.Height, 0.5);
  EXPECT_EQ(back.Text, t->Text);
  EXPECT_EQ(back.StyleName, "STANDARD");
  EXPECT_EQ(back.Point.X, 1);

  // DSTYLE: colour, text style by handle, overall scale, height.
  TciDXFStyle* standard = c.StyleByName("STANDARD");
  ASSERT_NE(standard, nullptr);
  standard->SetHandle(0x11);
  TciCADExtendedData d;
  ASSERT_TRUE(t->GetExtData(d));
  ASSERT_EQ(d.GetDataCount(), 12);
  EXPECT_EQ(d.GetDataString(0), "ACAD");
  EXPECT_EQ(d.GetDataString(1), "DSTYLE");
  EXPECT_EQ(d.GetDataString(2), "{");
  const int codes[] = {176, 340, 40, 140};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.GetDataInt16(3 + 2 * i), codes[i]) << i;
  EXPECT_EQ(d.GetDataInt16(4), 3);
  EXPECT_EQ(d.GetDataInt64(6), 0x11);
  EXPECT_EQ(d.GetDataCode(6), 1005);
  EXPECT_DOUBLE_EQ(d.GetDataDouble(8), 1.5);
  EXPECT_DOUBLE_EQ(d.GetDataDouble(10), 0.5);
  EXPECT_EQ(d.GetDataString(11), "}");

  // A text style without a handle is left out.
  standard->SetHandle(0);
  TciCADExtendedData e;
  ASSERT_TRUE(t->GetExtData(e));
  EXPECT_EQ(e.GetDataCount(), 10);
  EXPECT_EQ(e.GetDataInt16(5), 40);
}

}  // namespace
}  // namespace cadlib

namespace cadlib {

// A single-line text's escapes read in one pass with its "%%" codes: a
// wrong hexadecimal digit counts as 0, a "\M+" code takes the page of its
// kind, a decoded character never starts a code, and an escape cut short
// by the end is dropped with it. Multi-line runs (no escapes asked) keep
// them as text.
TEST(Texts, EscapesOfSingleLineTextsReadInOnePass) {
  struct Case {
    const char16_t* text;
    uint8_t codes;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"A\\U+00B1B", tcEscapes, u"A\u00B1B"},
      {u"a\\u+00b1\\U+2205", tcEscapes, u"a\u00B1\u2205"},
      {u"\\U+00G1", tcEscapes, u"\u0001"},                 // G counts as 0
      {u"\\M+193FA\\M+2A440", tcEscapes, u"\u65E5\u4E00"},  // page 932, page 950
      {u"\\U+0025%d", tcEscapes, u"%%d"},                   // "%" decoded, not a code
      {u"AB\\U+00B", tcEscapes, u"AB"},
      {u"AB\\M+193F", tcEscapes, u"AB"},
      {u"A\\U+00B1B", 0, u"A\\U+00B1B"},
      {u"%%127%%179%%220%%176", tcEscapes | tcCheckUnicode, u"??U\u00B0"},
      {u"%%127", tcEscapes, u"\u007F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(ReplaceTextCodes(c.text, c.codes), std::u16string(c.shown));
  }
  EXPECT_TRUE(HasTextEscapes("x\\m+193FA"));
  EXPECT_FALSE(HasTextEscapes("x\\U00B1"));
}

}  // namespace cadlib
