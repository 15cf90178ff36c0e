#include <gtest/gtest.h>

#include "document/document_test_fixture.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

using ElementDump = DocumentTest;

TEST_F(ElementDump, LinesByKind) {
  for (int k = 0; k < 12; ++k) doc().AppendElement();
  doc().AddLayer("");
  doc().CurrentLayer = 1;
  doc().AddLine(0, 0, 1, 0, 0, 10.5, -2, 0);  // index 12
  doc().CurrentLayer = 0;
  doc().AddPage("");
  doc().CurrentPage = 1;
  const int circle = doc().AddCircle(0, 0, 1, 1, 2, 5, 0);
  doc().SetDeleted(circle, true);
  doc().CurrentPage = 0;
  doc().AddMultiText(0, 0, 0, 0, 3, "m", "", 0, 0, 0);
  tgDPoint pts[3] = {{1, 2}, {3, 4}, {5, 6}};
  const int curve = doc().AddCurve(0, 0, 1, pts, 3, 0, 0);
  doc().SetDeleted(curve, true);
  doc().AddHatch(0, 0, 1, {{0, 0, 1, 1}}, 0);
  doc().AddArc(0, 0, 1, 0, 0, 1, 0, 1.5, 0);

  doc().DumpElementList();
  EXPECT_EQ(editor_tab_shown, 1);
  ASSERT_EQ(editor.size(), 22u);
  EXPECT_EQ(editor[0], "ID:0000 P0 L0 POINT X0.00 Y0.00") << "a fresh slot is a zero point";
  EXPECT_EQ(editor[12], "ID:0012 P0 L1 LINE X10.00 Y10.00 X210.50 Y2-2.00");
  EXPECT_EQ(editor[13], "ID:0013 P1 L0 CIRCLE X1.00 Y2.00 R25.00 *");
  EXPECT_EQ(editor[14], "ID:0014 P0 L0 ");
  EXPECT_EQ(editor[15], "ID:0015 P0 L0 SPLINE *");
  EXPECT_EQ(editor[16], "   X1.00 Y2.00");
  EXPECT_EQ(editor[18], "   X5.00 Y6.00");
  EXPECT_EQ(editor[19], "ID:0016 P0 L0 HATCH");
  EXPECT_EQ(editor[20], "   X10.00 Y10.00 X21.00 Y21.00");
  EXPECT_EQ(editor[21], "ID:0017 P0 L0 ARC X0.00 Y0.00 R21.00 SA0.00 EA1.50");
}

TEST_F(ElementDump, FiveDigitIndexAndStoredNumbers) {
  for (int k = 0; k < 12346; ++k) doc().AppendElement();
  el(12345).Page = 9;  // no such page: written as stored
  el(12345).Kind = EK_DIM_RUNNING;
  const auto lines = doc().ElementDumpLines();
  EXPECT_EQ(lines[12345], "ID:12345 P9 L0 ");
}

TEST_F(ElementDump, PageList) {
  doc().Caption = "/home/u/a.ra8";
  DrawingSpec::SetFieldText(doc().Header.Title, sizeof doc().Header.Title, "T");
  doc().Header.CreateDate = 45292.0;  // 2024-01-01
  for (int k = 0; k < 24; ++k) doc().AddPage("");
  doc().Pages[0].Paper = 4;
  doc().Pages[0].Orientation = 1;
  doc().Pages[1].Paper = 3;
  doc().Pages[1].Orientation = 0;
  doc().Pages[1].FrameFile = "A3.WK8";
  doc().ListPages();
  const auto& l = editor;
  using platform::Jp;
  EXPECT_EQ(l[0], Jp("ＱＺＣＡＤページリスト /home/u/a.ra8"));
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], Jp("題名 : T"));
  EXPECT_EQ(l[3], Jp("作者 : "));
  EXPECT_EQ(l[4], Jp("作成日 : 2024/01/01"));
  EXPECT_EQ(l[5], Jp("更新日 : ")) << "a date never set shows nothing";
  EXPECT_EQ(l[7], Jp("番号 用紙  倍率    寸法    ページ名                             図枠名"));
  EXPECT_EQ(l[8], std::string(80, '-'));
  EXPECT_EQ(l[9], "000  A4R   1.000   1.000   Page0" + std::string(31, ' ') + " ");
  EXPECT_EQ(l[10], "001  A3    1.000   1.000   Page1" + std::string(31, ' ') + " A3.WK8");
  // 25 pages: hyphen lines after pages 9 and 19 only.
  EXPECT_EQ(l[19], std::string(80, '-'));
  EXPECT_EQ(l[30], std::string(80, '-'));
  ASSERT_EQ(l.size(), 9u + 25u + 2u);
  EXPECT_NE(l.back(), std::string(80, '-'));
}

TEST_F(ElementDump, PageListCopesWithLongNamesAndExtremeScales) {
  doc().Pages[0].Name = std::string(300, 'n');
  doc().Pages[0].DrawScale = 1e300;
  const auto lines = doc().PageListLines();
  EXPECT_NE(lines[9].find(std::string(300, 'n')), std::string::npos);
}

}  // namespace
}  // namespace qz
