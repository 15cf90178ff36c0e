#pragma once
// A drawing with one element of every kind, on two pages, for round trips.
#include "document/mdi_child.h"
#include "platform/text_cp932.h"

namespace qz {

inline void FillSampleDrawing(TMDIChild& d) {
  DrawingSpec::SetFieldText(d.Header.Title, sizeof d.Header.Title, platform::Jp("試験図面"));
  DrawingSpec::SetFieldText(d.Header.Author, sizeof d.Header.Author, "author");
  DrawingSpec::SetFieldText(d.Header.Memo, sizeof d.Header.Memo, "memo line");
  d.Header.CreateDate = 45000.25;
  d.Header.UpdateDate = 45001.5;
  d.Pages[0].Name = "First";
  d.Pages[0].FrameFile = "A3.WK8";
  d.Pages[0].FrameX = 5, d.Pages[0].FrameY = 6, d.Pages[0].DrawScale = 2, d.Pages[0].DimScale = 0.5;
  d.AddPage(platform::Jp("二頁"));
  d.Pages[1].Paper = 4, d.Pages[1].Orientation = 1;
  d.CurrentPage = 1;
  d.AddLayer("Second layer");

  d.CurrentPage = 0, d.CurrentLayer = 0;
  d.AddPoint(1, 1.5, -2.5, 0);
  const int line = d.AddLine(2, 3, 2, 10, 10, 20, 10, 0);
  d.Elements[static_cast<std::size_t>(line)].Group = 37;
  d.AddCircle(3, 0, 1, 50, 50, 5, 0);
  d.AddArc(4, 1, 3, 0, 0, 7, 0.5, 2.5, 0);
  d.AddSymbol(3, 4, 0.25, 2, "BOLT.QS7", 0);
  d.AddEllipse(5, 0, 1, 1, 2, 0.3, 40, 20, 0, 3, 0);
  const tgDPoint pts[3] = {{0, 0}, {10, 5}, {20, 0}};
  d.AddCurve(6, 0, 1, pts, 3, 1, 0);
  d.AddHatch(7, 0, 1, {{0, 0, 1, 1}, {2, 2, 3, 3}}, 0);
  DimGeometry g;
  for (int i = 0; i < 8; ++i) g.Values[i] = i + 0.5, g.Flags[i] = static_cast<std::uint8_t>(i % 3);
  d.AddLinearDim(8, 1, g, "100", "-0.1", "+0.2", 0);
  d.AddDiameterDim(8, 1, g, "D", "", "", 0);
  d.AddLeaderDim(8, 1, g, "L", "", "", 0);
  d.AddRadiusDim(8, 1, g, "R5", "", "", 0);
  d.AddChamferDim(8, 1, g, "C1", "", "", 0);
  d.AddAngleDim(8, 1, g, "30", "", "", 0);
  d.AddCoordinateDim(8, 1, g, "Y1", "X1", 0);
  d.AddBaselineDim(8, 1, g, "B", "", "", 0);
  d.AddRunningDim(8, 1, g, "R", "", "", 0);
  d.CurrentPage = 1, d.CurrentLayer = 1;
  d.AddText(9, 1, 2, 0.1, 2.5, platform::Jp("文字"), "", 1, 0);
  d.AddLeaderText(9, 1, {1, 2, 3, 4}, "note", 9, 0, 0);
  d.AddArrow(10, 1, {1, 2, 3, 4}, 6, 0);
  d.AddArrow2(10, 1, {1, 2, 3, 4, 5, 6}, 6, 0);
  d.AddArrow3(10, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 6, 0);
  d.AddBalloon(11, 1, {1, 2, 3, 4, 5}, "7", 9, 0, 0);
  d.AddGeometricTolerance(11, 1, {1, 2, 3, 4, 5, 6}, "0.1", 9, 0, 0);
  d.AddMultiText(12, 10, 20, 0, 5, "a\r\n\r\nbc", "", 2, 0, 0);
  d.AddRoughnessMark(13, 1, 2, {1, 2, 3, 4, 5, 6}, 0);
  d.AddFinishMark(13, 1, 1, {1, 2, 3, 4, 5, 6}, 0);
  d.AddImage(0, 0, 100, 50, 300, 1000, 500, "pic.jpg", 0);
  d.CurrentPage = 0, d.CurrentLayer = 0;
}

}  // namespace qz
