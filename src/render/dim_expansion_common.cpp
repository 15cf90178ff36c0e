#include "render/dim_expansion_common.h"

#include <algorithm>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_working_sizes.h"
#include "render/display_list.h"

namespace qz::expansion {

tgDPoint UnitFromTo(tgDPoint a, tgDPoint b) {
  tgDPoint u{};
  UnitVector(a.x, a.y, b.x, b.y, u.x, u.y);
  return u;
}

tgDPoint Rotated(tgDPoint v, double angle) {
  tgDPoint r{};
  RotateVector(v.x, v.y, r.x, r.y, angle);
  return r;
}

double CurrentPageDimScale(const TMDIChild& window) {
  if (window.CurrentPage < 0 || static_cast<std::size_t>(window.CurrentPage) >= window.Pages.size())
    return 1.0;
  return window.Pages[static_cast<std::size_t>(window.CurrentPage)].DimScale;
}

double PaperHeight(double drawnHeight, double dimScale) {
  // A page scale of 0 (or a damaged negative one) would give an infinite or
  // upside-down height; such a page draws its texts at the drawn height.
  return dimScale > 0 ? drawnHeight / dimScale : drawnHeight;
}

DimSizes SizesOf(const TMDIChild& window) {
  const auto& s = window.DimWorkingSizes;
  return DimSizes{s[DWS_ARROW_LENGTH], s[DWS_ARROW_HALF_WIDTH], s[DWS_DOT_RADIUS],
                  s[DWS_EXTENSION_LENGTH], s[DWS_OVERSHOOT], s[DWS_GAP], s[DWS_TEXT_SHIFT],
                  s[DWS_HALF_CHAR_HEIGHT], s[DWS_CHAR_SIZE], s[DWS_DEVIATION_SIZE],
                  CurrentPageDimScale(window)};
}

void AddLineEntry(TMDIChild& window, tgDPoint a, tgDPoint b) {
  AddDrawBuf(window, DB_LINE, {a.x, a.y, b.x, b.y, 0, 0, 0, 0});
}

void AddCircleEntry(TMDIChild& window, tgDPoint c, double r) {
  AddDrawBuf(window, DB_CIRCLE, {c.x, c.y, r, 0, 0, 0, 0, 0});
}

void AddArcEntry(TMDIChild& window, tgDPoint c, double r, double start, double end) {
  AddDrawBuf(window, DB_ARC, {c.x, c.y, r, start, end, 0, 0, 0});
}

void AddTextEntry(TMDIChild& window, tgDPoint p, double angle, double size, std::string_view text,
                  bool slanted) {
  AddDrawBuf(window, DB_TEXT, {p.x, p.y, angle, size, 0, 0, 0, 0}, text, slanted ? 1 : 0);
}

namespace {

void AddTriangle(TMDIChild& window, int kind, tgDPoint a, tgDPoint b, tgDPoint c) {
  AddDrawBuf(window, kind, {a.x, a.y, b.x, b.y, c.x, c.y, 0, 0});
}

}  // namespace

void AddHead(TMDIChild& window, const DimSizes& z, int code, const HeadFrame& f) {
  const tgDPoint e = f.Tip;
  const tgDPoint base = e + z.ArrowLength * f.Body;
  const tgDPoint c1 = base + z.ArrowHalfWidth * f.Cross;
  const tgDPoint c2 = base - z.ArrowHalfWidth * f.Cross;
  const double half = z.ArrowLength / 2;
  switch (code) {
    case 9:  // open arrow
      AddLineEntry(window, e, c1);
      AddLineEntry(window, e, c2);
      break;
    case 11:  // closed arrow of three lines
      AddLineEntry(window, e, c1);
      AddLineEntry(window, e, c2);
      AddLineEntry(window, c2, c1);
      break;
    case 1: AddTriangle(window, DB_HOLLOW_TRIANGLE, c1, e, c2); break;
    case 6: AddTriangle(window, DB_FILLED_TRIANGLE, c1, e, c2); break;
    case 3:
    case 4: AddDrawBuf(window, DB_HOLLOW_DISC, {e.x, e.y, z.DotRadius, 0, 0, 0, 0, 0}); break;
    case 7: AddDrawBuf(window, DB_FILLED_DISC, {e.x, e.y, z.DotRadius, 0, 0, 0, 0, 0}); break;
    case 10:
      AddLineEntry(window, e + half * Dir(f.StrokeStart), e + half * Dir(f.StrokeStart + kPi));
      break;
    case 12:
    case 13:
      AddTriangle(window, code == 12 ? DB_HOLLOW_TRIANGLE : DB_FILLED_TRIANGLE,
                  e + half * f.Cross, e - half * f.Cross, e + half * f.Apex);
      break;
    default: break;  // 0 and the codes that have no head
  }
}

void AddArrowLine(TMDIChild& window, tgDPoint s, tgDPoint e, int code) {
  tgDPoint u = Distance(s, e) < kGeomTolerance ? tgDPoint{-1, 0} : UnitFromTo(s, e);
  AddLineEntry(window, s, e);
  const tgDPoint t = -u;
  const double phi = std::atan2(u.y, u.x);
  AddHead(window, SizesOf(window), code, HeadFrame{e, t, Left(t), t, phi + kPi / 4});
}

TextAngle ReadableTextAngle(tgDPoint p1, tgDPoint p2) {
  const double alpha = PseudoAngleToRadian(VectorPseudoAngle(p1.x, p1.y, p2.x, p2.y));
  if (alpha > kHalfPi && alpha <= 3 * kHalfPi) return {alpha - kPi, false};
  return {alpha, true};
}

double AddDimensionLine(TMDIChild& window, tgDPoint p1, tgDPoint p2, tgDPoint t, double textWidth,
                        int code1, int code2) {
  const DimSizes z = SizesOf(window);
  if (Distance(p1, t) > Distance(p2, t)) {
    std::swap(p1, p2);
    std::swap(code1, code2);
  }
  const TextAngle ta = ReadableTextAngle(p1, p2);
  const tgDPoint u = UnitFromTo(p1, p2);
  int side = FootSideOfSegment(p1.x, p1.y, p2.x, p2.y, t.x, t.y);
  // The ends belong to the segment within the drawing's tolerance: a text
  // started on an extension line keeps its heads inside, however the foot
  // of that line was rounded (cos of a right angle is not exactly 0).
  if (side != 0) {
    const tgDPoint end = side < 0 ? p1 : p2;
    if (std::fabs((t.x - end.x) * u.x + (t.y - end.y) * u.y) <= kGeomTolerance) side = 0;
  }
  double v = z.ArrowLength;
  if (side == 0) {
    AddLineEntry(window, p1, p2);
  } else if (side < 0) {
    const double d = Distance(p1, t) + (ta.Unturned ? 0.0 : textWidth);
    AddLineEntry(window, p1 - d * u, p2 + z.ExtensionLength * u);
    v = -z.ArrowLength;
  } else {
    const double d = Distance(p2, t) + (ta.Unturned ? 0.0 : textWidth);
    AddLineEntry(window, p1 - z.ExtensionLength * u, p2 + d * u);
    v = -z.ArrowLength;
  }
  const tgDPoint t1 = v > 0 ? u : -u;
  AddHead(window, z, code1, HeadFrame{p1, t1, Left(t1), u, ta.Theta + kPi / 4});
  const tgDPoint t2 = -t1;
  AddHead(window, z, code2, HeadFrame{p2, t2, Left(t2), -u, ta.Theta + kPi / 4});
  return ta.Theta;
}

void AddToleranceTexts(TMDIChild& window, tgDPoint t, double theta, int mainBytes,
                       std::string_view lower, std::string_view upper, bool slanted) {
  const DimSizes z = SizesOf(window);
  const tgDPoint o = t + (0.5 * z.Scale + mainBytes * z.HalfChar) * Dir(theta);
  const tgDPoint up = Dir(theta + kHalfPi);
  if (!lower.empty())
    AddTextEntry(window, o + z.TextShift * up, theta, z.DeviationSize, lower, slanted);
  if (!upper.empty())
    AddTextEntry(window, o + (z.Scale * 0.666 * z.CharSize + z.TextShift) * up, theta,
                 z.DeviationSize, upper, slanted);
}

double DimTextWidth(const TMDIChild& window, std::string_view main, std::string_view lower,
                    std::string_view upper) {
  const DimSizes z = SizesOf(window);
  double w = Bytes(main) * z.HalfChar;
  if (!lower.empty() || !upper.empty()) {
    const int m = std::max(Bytes(lower), Bytes(upper));
    w += z.Scale * m * (0.666 * z.CharSize) / 2 + 0.5;
  }
  return w;
}

void AddMainText(TMDIChild& window, tgDPoint t, double theta, std::string_view main,
                 std::string_view lower, std::string_view upper, bool slanted) {
  const DimSizes z = SizesOf(window);
  AddTextEntry(window, t + z.TextShift * Dir(theta + kHalfPi), theta, z.CharSize, main, slanted);
  if (!lower.empty() || !upper.empty())
    AddToleranceTexts(window, t, theta, Bytes(main), lower, upper, slanted);
}

}  // namespace qz::expansion
