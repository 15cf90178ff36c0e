// The element adders: one per kind. Each takes a slot, fills the header and
// the kind's body, keeps the kind's texts in the string table and, when
// asked, draws the new element.
#include <algorithm>
#include <cstring>
#include <new>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"

namespace qz {
namespace {

constexpr double kMinLineLength = 0.001;

// Texts a note refuses: empty, or exactly 1-5 half-width or 1-5 full-width blanks.
bool IsRefusedNoteText(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() <= 5 && text.find_first_not_of(' ') == std::string_view::npos) return true;
  if (text.size() % 2 == 0 && text.size() <= 10) {
    for (std::size_t i = 0; i < text.size(); i += 2)
      if (text[i] != '\x81' || text[i + 1] != '\x40') return false;
    return true;
  }
  return false;
}

// The font a note keeps: -1 (standard font) when the main window's font box
// shows the settings' standard font.
bool StandardFontChosen() {
  const std::string chosen = MainState().FontComboBoxValue;
  const std::string standard = Settings().FontCombo;
  return chosen == standard;
}

}  // namespace

std::int32_t TMDIChild::BeginElement(std::uint8_t kind, int color, int lineType, int width) {
  const std::int32_t index = AppendElement();
  if (index < 0) return -1;
  tgDrawBase& e = Elements[static_cast<std::size_t>(index)];
  e.Kind = kind;
  e.Page = static_cast<std::int16_t>(CurrentPage);
  e.Layer = static_cast<std::int16_t>(CurrentLayer);
  e.Group = 0;
  e.Color = static_cast<std::uint8_t>(color);
  e.LineType = static_cast<std::uint8_t>(lineType);
  e.Width = static_cast<std::uint8_t>(width);
  e.Str1 = e.Str2 = e.Str3 = -1;
  e.Trapped = 0;
  SetDeleted(index, false);
  return index;
}

void TMDIChild::FinishElement(std::int32_t index, std::uint8_t draw) {
  if (draw && Hooks.DrawNewElement)
    Elements[static_cast<std::size_t>(index)].Shown = Hooks.DrawNewElement(*this, index) ? 1 : 0;
}

std::int32_t TMDIChild::AddPoint(int color, double x, double y, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_POINT, color, 0, 1);
  if (i < 0) return -1;
  Elements[i].Point = {x, y};
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddLine(int color, int lineType, int width, double x1, double y1,
                                double x2, double y2, std::uint8_t draw) {
  if (PointDistance(x1, y1, x2, y2) < kMinLineLength) return -1;
  const std::int32_t i = BeginElement(EK_LINE, color, lineType, width);
  if (i < 0) return -1;
  Elements[i].Line = {x1, y1, x2, y2};
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddCircle(int color, int lineType, int width, double cx, double cy,
                                  double r, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_CIRCLE, color, lineType, width);
  if (i < 0) return -1;
  Elements[i].Arc = {cx, cy, r, 0.0, kTwoPi};
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddArc(int color, int lineType, int width, double cx, double cy, double r,
                               double startAngle, double endAngle, std::uint8_t draw) {
  NormalizeArcAngles(startAngle, endAngle);
  const std::int32_t i = BeginElement(EK_ARC, color, lineType, width);
  if (i < 0) return -1;
  Elements[i].Arc = {cx, cy, r, startAngle, endAngle};
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddSymbol(double x, double y, double angle, double scale,
                                  std::string_view name, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_SYMBOL, 0, 0, 0);
  if (i < 0) return -1;
  Elements[i].Str1 = AppendString(name);
  Elements[i].Symbol = {x, y, angle, scale};
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddEllipse(int color, int lineType, int width, double cx, double cy,
                                   double rotation, double lengthX, double lengthY,
                                   double startParam, double endParam, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_ELLIPSE, color, lineType, width);
  if (i < 0) return -1;
  Elements[i].Ellipse = {cx, cy, rotation, lengthX, lengthY, startParam, endParam};
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddCurve(int color, int lineType, int width, const tgDPoint* points,
                                 int count, std::uint8_t closed, std::uint8_t draw) {
  // The block holds 100 points: other counts would read or write past it.
  if (points == nullptr || count < 1 || count > kMaxCurvePoints) return -1;
  const std::int32_t i = BeginElement(EK_CURVE, color, lineType, width);
  if (i < 0) return -1;
  tgP100 block{};
  std::copy(points, points + count, block.p);
  CurveBlocks.push_back(block);
  tgDrawBase& e = Elements[i];
  e.Curve.Block = static_cast<std::int32_t>(CurveBlocks.size() - 1);
  e.Curve.Count = count;
  e.Curve.Closed = closed;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddHatch(int color, int lineType, int width, const tgP2Array& segments,
                                 std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_HATCH, color, lineType, width);
  if (i < 0) return -1;
  HatchBlocks.push_back(segments);
  tgDrawBase& e = Elements[i];
  e.Hatch.Block = static_cast<std::int32_t>(HatchBlocks.size() - 1);
  e.Hatch.Count = static_cast<std::int32_t>(segments.size());
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddDimension(std::uint8_t kind, int nDoubles, int nFlags, int color,
                                     int width, const DimGeometry& g, std::string_view s1,
                                     std::string_view s2, std::string_view s3,
                                     std::uint8_t draw) {
  const std::int32_t i = BeginElement(kind, color, 0, width);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(s1);
  e.Str2 = AppendString(s2);
  e.Str3 = AppendString(s3);
  for (int k = 0; k < nDoubles; ++k) e.D[k] = g.Values[k];
  for (int k = 0; k < nFlags; ++k) e.Body[nDoubles * 8 + k] = g.Flags[k];
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddLinearDim(int color, int width, const DimGeometry& g,
                                     std::string_view text, std::string_view lower,
                                     std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_LINEAR, 7, 6, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddDiameterDim(int color, int width, const DimGeometry& g,
                                       std::string_view text, std::string_view lower,
                                       std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_DIAMETER, 5, 3, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddLeaderDim(int color, int width, const DimGeometry& g,
                                     std::string_view text, std::string_view lower,
                                     std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_LEADER, 5, 3, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddRadiusDim(int color, int width, const DimGeometry& g,
                                     std::string_view text, std::string_view lower,
                                     std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_RADIUS, 6, 3, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddChamferDim(int color, int width, const DimGeometry& g,
                                      std::string_view text, std::string_view lower,
                                      std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_CHAMFER, 6, 2, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddAngleDim(int color, int width, const DimGeometry& g,
                                    std::string_view text, std::string_view lower,
                                    std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_ANGLE, 8, 5, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddCoordinateDim(int color, int width, const DimGeometry& g,
                                         std::string_view yLabel, std::string_view xLabel,
                                         std::uint8_t draw) {
  return AddDimension(EK_DIM_COORDINATE, 4, 2, color, width, g, {}, yLabel, xLabel, draw);
}
std::int32_t TMDIChild::AddBaselineDim(int color, int width, const DimGeometry& g,
                                       std::string_view text, std::string_view lower,
                                       std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_BASELINE, 6, 1, color, width, g, text, lower, upper, draw);
}
std::int32_t TMDIChild::AddRunningDim(int color, int width, const DimGeometry& g,
                                      std::string_view text, std::string_view lower,
                                      std::string_view upper, std::uint8_t draw) {
  return AddDimension(EK_DIM_RUNNING, 6, 1, color, width, g, text, lower, upper, draw);
}

std::int32_t TMDIChild::AddText(int color, double x, double y, double angle, double size,
                                std::string_view text, std::string_view font, std::uint8_t slant,
                                std::uint8_t draw) {
  if (IsRefusedNoteText(text)) return -1;
  const std::int32_t i = BeginElement(EK_TEXT, color, 0, 0);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(text);
  e.Str2 = StandardFontChosen() ? -1 : AppendString(font);
  e.Text.X = x;
  e.Text.Y = y;
  e.Text.Angle = angle;
  e.Text.Size = size;
  e.Text.Slant = slant;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddLeaderText(int color, int width, const std::array<double, 4>& v,
                                      std::string_view text, std::uint8_t arrow,
                                      std::uint8_t slant, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_LEADER_TEXT, color, 0, width);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(text);
  std::copy(v.begin(), v.end(), e.LeaderText.V);
  e.LeaderText.Arrow = arrow;
  e.LeaderText.Slant = slant;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddArrow(int color, int width, const std::array<double, 4>& v,
                                 std::uint8_t arrow, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_ARROW, color, 0, width);
  if (i < 0) return -1;
  std::copy(v.begin(), v.end(), Elements[i].Arrow.V);
  Elements[i].Arrow.Arrow = arrow;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddArrow2(int color, int width, const std::array<double, 6>& v,
                                  std::uint8_t arrow, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_ARROW2, color, 0, width);
  if (i < 0) return -1;
  std::copy(v.begin(), v.end(), Elements[i].Arrow.V);
  Elements[i].Arrow.Arrow = arrow;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddArrow3(int color, int width, const std::array<double, 8>& v,
                                  std::uint8_t arrow, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_ARROW3, color, 0, width);
  if (i < 0) return -1;
  std::copy(v.begin(), v.end(), Elements[i].Arrow.V);
  Elements[i].Arrow.Arrow = arrow;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddBalloon(int color, int width, const std::array<double, 5>& v,
                                   std::string_view text, std::uint8_t arrow, std::uint8_t slant,
                                   std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_BALLOON, color, 0, width);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(text);
  std::copy(v.begin(), v.end(), e.Balloon.V);
  e.Balloon.Arrow = arrow;
  e.Balloon.Slant = slant;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddGeometricTolerance(int color, int width,
                                              const std::array<double, 6>& v,
                                              std::string_view text, std::uint8_t arrow,
                                              std::uint8_t slant, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_GEOM_TOLERANCE, color, 0, width);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(text);
  std::copy(v.begin(), v.end(), e.GeomTolerance.V);
  const int imageIndex = Hooks.ToleranceButtonImageIndex ? Hooks.ToleranceButtonImageIndex() : 20;
  e.GeomTolerance.Symbol = static_cast<std::uint8_t>(imageIndex - 20);
  e.GeomTolerance.Arrow = arrow;
  e.GeomTolerance.Slant = slant;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddMultiText(int color, double x, double y, double angle, double size,
                                     std::string_view text, std::string_view font,
                                     std::uint8_t align, std::uint8_t slant, std::uint8_t draw) {
  if (IsRefusedNoteText(text)) return -1;
  // Lines end at CR LF, CR or LF.
  std::int32_t lines = 1, longest = 0, current = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r' || text[k] == '\n') {
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
      longest = std::max(longest, current);
      current = 0;
      ++lines;
    } else {
      ++current;
    }
  }
  longest = std::max(longest, current);

  const std::int32_t i = BeginElement(EK_MULTI_TEXT, color, 0, 0);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(text);
  e.Str2 = StandardFontChosen() ? -1 : AppendString(font);
  e.MultiText.X = x;
  e.MultiText.Y = y;
  e.MultiText.Angle = angle;
  e.MultiText.Size = size;
  e.MultiText.SizeAtCreation = size;
  e.MultiText.LongestLine = longest;
  e.MultiText.LineCount = lines;
  e.MultiText.Align = align;
  e.MultiText.Slant = slant;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddRoughnessMark(int color, int width, std::uint8_t markType,
                                         const std::array<double, 6>& v, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_ROUGHNESS_MARK, color, 0, width);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  std::copy(v.begin(), v.end(), e.D);
  e.Mark.Factor = 1.0;
  e.Mark.MarkType = markType;
  e.Mark.Byte89 = 0;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddFinishMark(int color, int width, std::uint8_t markType,
                                      const std::array<double, 6>& v, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_FINISH_MARK, color, 0, width);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  std::vector<std::string> texts;
  if (Hooks.FinishMarkTexts) texts = Hooks.FinishMarkTexts();
  texts.resize(3);
  e.Str1 = AppendString(texts[0]);
  e.Str2 = AppendString(texts[1]);
  e.Str3 = AppendString(texts[2]);
  std::copy(v.begin(), v.end(), e.D);
  e.Mark.Factor = 1.0;
  e.Mark.MarkType = markType;
  e.Mark.Byte89 = 0;
  FinishElement(i, draw);
  return i;
}

std::int32_t TMDIChild::AddImage(double x1, double y1, double x2, double y2, std::int32_t dpi,
                                 std::int32_t widthPx, std::int32_t heightPx,
                                 std::string_view path, std::uint8_t draw) {
  const std::int32_t i = BeginElement(EK_IMAGE, 26, 0, 1);
  if (i < 0) return -1;
  tgDrawBase& e = Elements[i];
  e.Str1 = AppendString(path);
  e.Image = {x1, y1, x2, y2, dpi, widthPx, heightPx};
  FinishElement(i, draw);
  return i;
}

}  // namespace qz
