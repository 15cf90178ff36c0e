#include "cadlib/xml/ci_xml_values.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>

#include "cadlib/base/ci_types.h"
#include "cadlib/xml/ci_xml.h"
#include "cadlib/xml/ci_xml_text.h"

namespace cadlib {
namespace {

TEST(XmlValues, NumbersWrittenAndRead) {
  struct W { double v; const char* text; } written[] = {
      {1.5, "1.5"}, {100, "100"}, {-0.00002, "-2E-5"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
      {1e15, "1E15"}, {123456789012345.0, "123456789012345"}, {0, "0"}, {-3.25, "-3.25"},
      {1.0 / 3, "0.333333333333333"}, {2.5e-300, "2.5E-300"}};
  for (const W& w : written) EXPECT_EQ(ValToStr(w.v), w.text) << w.text;
  char old = SetDecimalSeparator(',');
  EXPECT_EQ(ValToStr(1.5), "1.5");
  EXPECT_DOUBLE_EQ(StrToVal("2.25"), 2.25);
  EXPECT_EQ(GetDecimalSeparator(), ',');
  SetDecimalSeparator(old);

  struct R { const char* text; double v; } read[] = {
      {"12.5mm", 12.5}, {"1e5", 100000}, {"1e+5", 1}, {"1,5", 1}, {"-.5", -0.5}, {" 7", 7},
      {"", 0}, {"-", 0}, {"abc", 0}, {"1.2.3", 1.2}, {"2E-3", 0.002}, {"5e", 5}};
  for (const R& r : read) EXPECT_DOUBLE_EQ(ParseNumberPrefix(r.text), r.v) << r.text;
}

TEST(XmlValues, PointsRectanglesVersions) {
  TFPoint p = StrToFPoint("1.5,2");
  EXPECT_EQ(p.X, 1.5); EXPECT_EQ(p.Y, 2); EXPECT_EQ(p.Z, 0);
  p = StrToFPoint(",7");
  EXPECT_EQ(p.X, 0); EXPECT_EQ(p.Y, 7);
  p = StrToFPoint("");
  EXPECT_EQ(p.X, 0);
  EXPECT_EQ(FPointToStr({1, 2, 0}), "1,2");
  EXPECT_EQ(FPointToStr({1, 2, 3}), "1,2,3");

  TFRect r = StrToFRect("1,2,3,4", false);
  EXPECT_EQ(r.Left, 1); EXPECT_EQ(r.Top, 2); EXPECT_EQ(r.Z1, 0);
  EXPECT_EQ(r.Right, 3); EXPECT_EQ(r.Bottom, 4);
  r = StrToFRect("1,2,3,4", true);
  EXPECT_EQ(r.Z1, 3); EXPECT_EQ(r.Right, 4); EXPECT_EQ(r.Bottom, 0);
  EXPECT_EQ(FRectToStr({1, 2, 0, 3, 4, 0}, true), "1,2,0,3,4,0");
  EXPECT_EQ(F2DRectToStr({1, 2, 3, 4}), "1,2,3,4");
  TRect ir = StrToRect("1,,3,x");
  EXPECT_EQ(ir.Left, 1); EXPECT_EQ(ir.Top, 0); EXPECT_EQ(ir.Right, 3); EXPECT_EQ(ir.Bottom, 0);
  TciVersion v = StrToVersion("6.20");
  EXPECT_EQ(v.Major, 6); EXPECT_EQ(v.Minor, 20);
  EXPECT_EQ(VersionToStr(v), "6.20");

  std::vector<TFPoint> pts;
  EXPECT_EQ(StrToPointsList("1,2,3,4", false, [&](const TFPoint& q) { pts.push_back(q); }, ','), 2);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].X, 3); EXPECT_EQ(pts[1].Y, 4);
  pts.clear();
  EXPECT_EQ(StrToPointsList("1,2,,3,4", false, [&](const TFPoint& q) { pts.push_back(q); }, ','), 1);
  EXPECT_EQ(PointsListToStr(false, 2, [](int i) { return TFPoint{double(i), 1.5, 0}; }, ','),
            "0,1.5,1,1.5");
  std::vector<float> singles;
  std::string s = SingleListToStr(2, [](int i) { return float(i + 1); }, ',');
  EXPECT_EQ(s, "1, 2, ");
  EXPECT_EQ(StrToSingleList(s, [&](float f) { singles.push_back(f); }, ','), 2);
  EXPECT_EQ(singles, (std::vector<float>{1, 2}));
}

TEST(XmlValues, HandlesAndColours) {
  EXPECT_EQ(StrToHandle("#1A"), 26u);
  EXPECT_EQ(StrToHandle("1A"), 26u);
  EXPECT_EQ(StrToHandle("7"), 0u);
  EXPECT_EQ(StrToHandle("$FFFFFFFF"), ~uint64_t(0));
  EXPECT_EQ(HandleToStr(0), "$0");
  EXPECT_THROW(StrToHandle("zz"), EConvertError);
  EXPECT_THROW(StrHexToInt("$123456789"), EConvertError);
  EXPECT_EQ(PointerToStr(reinterpret_cast<void*>(uintptr_t(0xAB))), "$000000AB");

  for (const char* red : {"Red", "clRed", "#f00", "#FF0000", "rgb(255, 0, 0)"})
    EXPECT_EQ(StrToColor(red), 0x0000FFu) << red;
  EXPECT_EQ(StrToColor("nosuchcolour"), 0u);
  EXPECT_EQ(StrToColor("none"), cnstXMLColorNone);
  EXPECT_EQ(StrToColor("  navy;"), 0x800000u);
  EXPECT_EQ(ColorHexToStr(0x0000FF), "#FF0000");
  EXPECT_EQ(ColorHexToStr(0xFF0000), "#FF");

  // Every named colour has the value the SVG/CSS keyword has (Qt knows them).
  int count = 0;
  const auto* colors = XMLNamedColors(count);
  EXPECT_EQ(count, 137);
  for (int i = 0; i < count; ++i) {
    std::string name = colors[i].first;
    if (name == "none") continue;
    QColor q = QColor::fromString(QString::fromLatin1(name.c_str()));
    ASSERT_TRUE(q.isValid()) << name;
    EXPECT_EQ(colors[i].second, uint32_t(q.rgb() & 0xFFFFFF)) << name;
    uint32_t low = uint32_t(q.red()) | uint32_t(q.green()) << 8 | uint32_t(q.blue()) << 16;
    EXPECT_EQ(StrToColor(name), low) << name;
  }
  for (const char* missing : {"cyan", "magenta", "bisque", "lightgray", "grey"})
    EXPECT_EQ(StrToColor(missing), 0u) << missing;
}

TEST(XmlValues, UnitsAndTags) {
  struct U { const char* t; TciUnitsOfMeasurements u; } units[] = {
      {" 12px ", umPX}, {"50%", umPR}, {"3em", umEM}, {"1.5", umUndefined}, {"Model", umM},
      {"2mm", umMM}, {"1in", umIN}, {"", umUndefined}, {" \t", umUndefined}};
  for (const U& u : units) EXPECT_EQ(GetUnitsMeasurements(u.t), u.u) << u.t;
  EXPECT_EQ(GetTagIdByName("Stroke-Width"), idStrokeWidth);
  EXPECT_EQ(GetTagIdByName("opacity"), idOpacity);
  EXPECT_EQ(GetTagIdByName("nosuch"), idUndefined);
  TciNode n;
  n.AddAttribNV("stroke-width", "2");
  EXPECT_EQ(n.GetAttributeByTagID(idStrokeWidth)->GetValueAsInt(), 2);
}

TEST(XmlText, Base64) {
  EXPECT_EQ(StrEncodeBase64("Man"), "TWFuDQo=\r\n");
  EXPECT_EQ(StrDecodeBase64("TWFuDQo="), "Man\r\n");
  std::string b57(57, 'a'), b58(58, 'a');
  std::string e57 = EncodeBase64(b57), e58 = EncodeBase64(b58);
  EXPECT_EQ(e57.size(), 78u);
  EXPECT_EQ(e57.substr(76), "\r\n");
  EXPECT_EQ(e58.size(), 82u);
  EXPECT_EQ(e58.substr(78), "YQ==");
  for (const char* t : {"TWFu", "TW Fu", "TW\nFu"}) EXPECT_EQ(DecodeBase64(t), "Man") << t;
  EXPECT_EQ(DecodeBase64("TWE="), "Ma");
  EXPECT_EQ(DecodeBase64("T").size(), 1u);
  std::vector<std::string> lines = {"TW", "Fu"};
  EXPECT_EQ(DecodeBase64("ignored", &lines), "Man");
  std::string all;
  for (int i = 0; i < 2000; ++i) all += char(i * 7);
  EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);  // across 510-byte blocks and lines
}

TEST(XmlText, Utf8AndReferences) {
  char16_t buf[10];
  EXPECT_EQ(Utf8ToUni(buf, 10, "\xE3\x81\x82", 3), 2);
  EXPECT_EQ(buf[0], u'\u3042');
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(Utf8ToUni(buf, 10, "\xC3\x41", 2), -1);
  EXPECT_EQ(Utf8ToUni(buf, 10, "\xE3\x81", 2), -1);
  EXPECT_EQ(Utf8ToUni(nullptr, 0, "a\xC3\xA9", 3), 3);
  EXPECT_EQ(Utf8ToUni(nullptr, 0, "\xF0\x9F\x98\x80", 4), -1);
  EXPECT_EQ(Utf8ToUni(buf, 2, "abc", 3), 2);  // room for one character and the 0
  EXPECT_EQ(Utf8ToUni(buf, 10, nullptr, 3), 0);

  EXPECT_EQ(ReplaceWebCodes("a&amp;lt;b"), "a<b");
  EXPECT_EQ(ReplaceAnsiCodes("a b"), "a&nbsp;b");
  EXPECT_EQ(ReplaceWebCodes("&AMP;"), "&AMP;");
  EXPECT_EQ(ReplaceAnsiCodes("5\xB0<"), "5&deg;&lt;");

  int cp = 0;
  EXPECT_TRUE(GetCodePageByName("Shift_JIS", cp));
  EXPECT_EQ(cp, 932);
  EXPECT_FALSE(GetCodePageByName("nothing", cp));
  EXPECT_EQ(cp, -1);
  std::string name;
  EXPECT_TRUE(GetNameByCodePage(1252, name));
  EXPECT_EQ(name, "Windows-1252");
  EXPECT_FALSE(GetNameByCodePage(28591, name));
}

TEST(XmlText, NodeReferencesAndLists) {
  auto* node = new TciNode;
  node->SetTextAsStr("y");
  std::string ref = GetHandleByNode(node);
  ASSERT_GE(ref.size(), 4u);
  EXPECT_EQ(ref.front(), '\x01');
  std::string inner = ref.substr(1, ref.size() - 2);
  EXPECT_TRUE(IsHandleOfNode(inner));
  EXPECT_EQ(GetNodeByHandle(inner), node);
  EXPECT_EQ(GetFullText({"x", inner, "z"}), "xyz");
  delete node;
  EXPECT_EQ(GetNodeByHandle(inner), nullptr);  // a destroyed node is not found
  EXPECT_EQ(GetNodeByHandle("\x02zz"), nullptr);

  std::vector<std::string> items = SetStringsText("a  b", ' ');
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], "b");
  EXPECT_EQ(SetStringsText("a,,b", ',').size(), 3u);
  EXPECT_EQ(SetStringsLineBreak("", ';'), ';');
  EXPECT_EQ(SetStringsLineBreak("a;b", ';'), ';');
  EXPECT_EQ(SetStringsLineBreak("a,b", ';'), ',');
  EXPECT_EQ(SetStringsLineBreak("a b", ';'), ' ');
  EXPECT_EQ(SetStringsLineBreak("a b", ','), ' ');
}

}  // namespace
}  // namespace cadlib
