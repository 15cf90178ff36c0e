#include "render/print_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <numbers>

#include "document/mdi_child.h"
#include "files/title_frame_file.h"
#include "platform/bitmap.h"
#include "platform/paths.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/file_cache.h"
#include "render/screen_pen.h"
#include "document/curve_spans.h"
#include "render/screen_primitives.h"

namespace qz {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Half a unit away from zero (the sheet point of ToSheet already carries one).
double HalfAway(double v) { return v >= 0 ? v + 0.5 : v - 0.5; }

int Trunc(double v) {
  // Coordinates far outside any sheet are held where integers reach.
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

std::string UpperExt(std::string_view path) {
  std::string ext = platform::ExtractFileExt(path);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

PrintSettings::PrintSettings() {
  for (int i = 0; i < 29; ++i) Palette[static_cast<std::size_t>(i)] = PaletteColor(i);
}

platform::TSize SheetSizeOf(int paper, int portrait) {
  static constexpr int kLong[5] = {11890, 8410, 5940, 4200, 2970};
  static constexpr int kShort[5] = {8410, 5940, 4200, 2970, 2100};
  const int p = paper >= 0 && paper <= 4 ? paper : 4;
  return portrait ? platform::TSize{kShort[p], kLong[p]} : platform::TSize{kLong[p], kShort[p]};
}

PrintRenderer::PrintRenderer(TMDIChild& window, TQZLine& line, const PrintSettings& settings)
    : window_(window), line_(line), settings_(settings) {}

double PrintRenderer::AngleStep(double r) {
  double deg = 0.125;
  if (r < 16) deg = 10;
  else if (r < 3200) deg = 2;
  else if (r < 6400) deg = 1;
  else if (r < 12800) deg = 0.5;
  else if (r < 25600) deg = 0.25;
  return deg * kPi / 180.0;
}

void PrintRenderer::ToSheet(double x, double y, double& X, double& Y) const {
  const tgPage& page = window_.Pages[static_cast<std::size_t>(window_.CurrentPage)];
  const double s = PageScale / MmPerUnit;
  double x0 = (x - page.FrameX) * s;
  double y0 = -(y - page.FrameY) * s + SheetHeight;
  x0 = HalfAway(x0);
  y0 = HalfAway(y0);
  X = x0 + settings_.MoveX * 0.1 / MmPerUnit;
  Y = y0 - settings_.MoveY * 0.1 / MmPerUnit;
}

int PrintRenderer::PrintOutcode(double X, double Y) const {
  int code = 0;
  if (X > ClipRight) code = 2;
  else if (X < ClipLeft) code = 1;
  if (Y < ClipTop) code += 4;
  if (Y > ClipBottom) code += 8;
  return code;
}

void PrintRenderer::SetPrintPen(int pen, int lineType, int width, bool dimension) {
  window_.PenColor = pen;
  window_.PenLineType = lineType;
  window_.PenWidth = width;
  const int f = dimension ? settings_.DimWidthFac : settings_.WidthFac;
  line_.SetPenWidth(width * (f + 1));
  platform::TColor colour = settings_.Palette[0];
  if (settings_.ColorPrint && pen >= 0 && pen < 29 && pen != 7) colour = settings_.Palette[static_cast<std::size_t>(pen)];
  Cv().Pen.Color = colour;
  static constexpr int kStyle[6] = {1, 3, 2, 4, 5, 6};
  if (lineType >= 0 && lineType <= 5) line_.SetLineStyle(kStyle[lineType]);
}

bool PrintRenderer::SheetLine(double x1, double y1, double x2, double y2) {
  int c1 = PrintOutcode(x1, y1), c2 = PrintOutcode(x2, y2);
  for (int guard = 0; guard < 8; ++guard) {
    if ((c1 | c2) == 0) {
      line_.MoveTo(Trunc(x1), Trunc(y1));
      line_.LineTo(Trunc(x2), Trunc(y2));
      return true;
    }
    if (c1 & c2) return false;
    if (c2 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (c2 & 1) {
      y2 = y1 + (y2 - y1) * (ClipLeft - x1) / (x2 - x1);
      x2 = ClipLeft;
    } else if (c2 & 2) {
      y2 = y1 + (y2 - y1) * (ClipRight - x1) / (x2 - x1);
      x2 = ClipRight;
    } else if (c2 & 4) {
      x2 = x1 + (x2 - x1) * (ClipTop - y1) / (y2 - y1);
      y2 = ClipTop;
    } else if (c2 & 8) {
      x2 = x1 + (x2 - x1) * (ClipBottom - y1) / (y2 - y1);
      y2 = ClipBottom;
    }
    c2 = PrintOutcode(x2, y2);
  }
  return false;
}

bool PrintRenderer::PrintPolyStep(double X, double Y, bool start) {
  if (start) {
    lastX_ = X;
    lastY_ = Y;
    line_.MoveTo(Trunc(X), Trunc(Y));
  }
  const int c1 = PrintOutcode(lastX_, lastY_), c2 = PrintOutcode(X, Y);
  double x1 = lastX_, y1 = lastY_, x2 = X, y2 = Y;
  lastX_ = X;
  lastY_ = Y;
  if (c1 & c2) {
    line_.MoveTo(Trunc(X), Trunc(Y));
    return false;
  }
  if ((c1 | c2) != 0) {
    // A step reaching beyond the sheet is cut to it (Liang-Barsky), so that
    // no coordinate far outside the page reaches the device.
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - ClipLeft, ClipRight - x1, y1 - ClipTop, ClipBottom - y1};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) t0 = 2;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
    if (!(t0 <= t1)) {
      line_.MoveTo(Trunc(X), Trunc(Y));
      return false;
    }
    if (c1 != 0) line_.MoveTo(Trunc(x1 + t0 * dx), Trunc(y1 + t0 * dy));
    line_.LineTo(Trunc(x1 + t1 * dx), Trunc(y1 + t1 * dy));
    return true;
  }
  line_.LineTo(Trunc(X), Trunc(Y));
  return true;
}

bool PrintRenderer::SheetCircle(double cx, double cy, double r) {
  if (cx + r < ClipLeft || cx - r > ClipRight || cy + r < ClipTop || cy - r > ClipBottom) return false;
  const double step = AngleStep(r);
  PrintPolyStep(cx + r, cy, true);
  bool drew = false;
  for (int i = 1;; ++i) {
    const double t = i * step;
    if (t >= kTwoPi) break;
    drew |= PrintPolyStep(cx + r * std::cos(t), cy - r * std::sin(t), false);
  }
  drew |= PrintPolyStep(cx + r * std::cos(kTwoPi), cy - r * std::sin(kTwoPi), false);
  return drew;
}

bool PrintRenderer::SheetArc(double cx, double cy, double r, double sa, double ea) {
  auto quadrant = [](double a) {
    if (a < 0) a += kTwoPi;
    return static_cast<int>(a * 2 / kPi + 1);
  };
  const int qs = std::clamp(quadrant(sa), 1, 4);
  const int qe = std::min(quadrant(ea), 4);
  double left = std::min(cx + r * std::cos(sa), cx + r * std::cos(ea));
  double right = std::max(cx + r * std::cos(sa), cx + r * std::cos(ea));
  double top = std::min(cy - r * std::sin(sa), cy - r * std::sin(ea));
  double bottom = std::max(cy - r * std::sin(sa), cy - r * std::sin(ea));
  // Which axis extremes the arc passes: R right, T top, L left, B bottom.
  static constexpr const char* kTable[4][4] = {
      {"RTLB", "T", "TL", "TLB"}, {"LRB", "RTLB", "L", "LB"}, {"RB", "RBT", "RTLB", "B"}, {"R", "RT", "RTL", "RTLB"}};
  for (const char* p = kTable[qs - 1][std::max(qe, 1) - 1]; *p; ++p) {
    switch (*p) {
      case 'R': right = cx + r; break;
      case 'L': left = cx - r; break;
      case 'T': top = cy - r; break;
      case 'B': bottom = cy + r; break;
    }
  }
  if (right < ClipLeft || left > ClipRight || bottom < ClipTop || top > ClipBottom) return false;
  const double step = AngleStep(r);
  PrintPolyStep(cx + r * std::cos(sa), cy - r * std::sin(sa), true);
  bool drew = false;
  // A damaged range of more than a turn draws one turn and then its end.
  const long long maxSteps = static_cast<long long>(kTwoPi / step) + 2;
  for (long long i = 1; i <= maxSteps; ++i) {
    const double t = sa + static_cast<double>(i) * step;
    if (!(t < ea)) break;
    drew |= PrintPolyStep(cx + r * std::cos(t), cy - r * std::sin(t), false);
  }
  drew |= PrintPolyStep(cx + r * std::cos(ea), cy - r * std::sin(ea), false);
  return drew;
}

bool PrintRenderer::PrintSegment(double x1, double y1, double x2, double y2) {
  double X1, Y1, X2, Y2;
  ToSheet(x1, y1, X1, Y1);
  ToSheet(x2, y2, X2, Y2);
  return SheetLine(X1, Y1, X2, Y2);
}

bool PrintRenderer::PrintCircle(double cx, double cy, double r) {
  double X, Y;
  ToSheet(cx, cy, X, Y);
  return SheetCircle(X, Y, r * PageScale / MmPerUnit);
}

bool PrintRenderer::PrintArc(double cx, double cy, double r, double sa, double ea) {
  double X, Y;
  ToSheet(cx, cy, X, Y);
  return SheetArc(X, Y, r * PageScale / MmPerUnit, sa, ea);
}

void PrintRenderer::PrintEllipse(double cx, double cy, double rot, double major, double minor, double sa,
                                 double ea) {
  const double a = major / 2, b = minor / 2;
  // A chord over a parameter step h strays at most a h^2 / 8 from the
  // ellipse (a its major half-axis in sheet units): the step keeps that
  // under a quarter of a unit, at most 5 degrees and at least a turn in
  // 20,000 steps.
  const double big = std::max(std::fabs(a), std::fabs(b)) * PageScale / MmPerUnit;
  const double step = big > 0 ? std::clamp(std::sqrt(2 / big), kTwoPi / 20000, 5 * kPi / 180) : 5 * kPi / 180;
  auto point = [&](double t, bool start) {
    double x, y;
    if (rot != 0) {
      x = cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot);
      y = cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot);
    } else {
      x = cx + a * std::cos(t);
      y = cy + b * std::sin(t);
    }
    double X, Y;
    ToSheet(x, y, X, Y);
    PrintPolyStep(X, Y, start);
  };
  point(sa, true);
  double t = sa;
  for (int guard = 0; guard < 100000; ++guard) {
    if (t + step > ea + 0.00005) {
      point(ea, false);
      break;
    }
    t += step;
    point(t, false);
  }
}

void PrintRenderer::PrintCurve(int block, int count, bool closed) {
  if (block < 0 || static_cast<std::size_t>(block) >= window_.CurveBlocks.size() || count < 2) return;
  const int n = std::min(count, kMaxCurvePoints);
  const tgP100& pts = window_.CurveBlocks[static_cast<std::size_t>(block)];
  std::vector<tgDPoint> s(static_cast<std::size_t>(n) + 4);
  for (int i = 0; i < n; ++i) ToSheet(pts.p[i].x, pts.p[i].y, s[static_cast<std::size_t>(i) + 2].x, s[static_cast<std::size_t>(i) + 2].y);
  // s[2..n+1] are the points; two of padding at each end.
  if (closed) {
    s[0] = s[static_cast<std::size_t>(n)];
    s[1] = s[static_cast<std::size_t>(n) + 1];
    s[static_cast<std::size_t>(n) + 2] = s[2];
    s[static_cast<std::size_t>(n) + 3] = s[3 < static_cast<std::size_t>(n) + 2 ? 3 : 2];
  } else {
    s[1] = s[2];
    s[static_cast<std::size_t>(n) + 2] = s[static_cast<std::size_t>(n) + 1];
  }
  PrintPolyStep(s[2].x, s[2].y, true);
  const int spans = closed ? n : n - 1;
  for (int i = 0; i < spans; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) + 1;
    const auto b = CurveSpanControls(s[k], s[k + 1], s[k + 2], s[k + 3]);
    for (int j = 1; j <= 20; ++j) {
      const tgDPoint p = BezierPoint(b, 0.05 * j);
      PrintPolyStep(p.x, p.y, false);
    }
  }
}

void PrintRenderer::SetTextFont(int height, double angle, bool slant, std::string_view font) {
  platform::TFont& f = Cv().Font;
  f.Height = std::clamp(height, 1, 1000);
  if (angle < 0) angle += kTwoPi;
  f.Escapement = static_cast<int>(angle * 180 / kPi * 10);
  f.Bold = false;
  f.Italic = slant;
  f.Underline = f.StrikeOut = false;
  f.Charset = platform::SHIFTJIS_CHARSET;
  f.FixedPitch = true;
  f.Name = std::string(font.empty() ? std::string_view(settings_.Font) : font.substr(0, 31));
  f.Color = settings_.ColorPrint ? Cv().Pen.Color : platform::clBlack;
  Cv().Brush.Style = platform::TBrushStyle::bsClear;
}

void PrintRenderer::PrintText(double x, double y, double angle, double size, bool slant, std::string_view text) {
  double X, Y;
  ToSheet(x, y, X, Y);
  if (PrintOutcode(x, y) & PrintOutcode(X, Y)) return;
  const tgPage& page = window_.Pages[static_cast<std::size_t>(window_.CurrentPage)];
  SetTextFont(static_cast<int>(page.DimScale * PageScale * size / MmPerUnit), angle, slant, {});
  Cv().TextOut(Trunc(X), Trunc(Y), text);
}

void PrintRenderer::DrawChars(double X, double Y, double angle, double h, std::string_view text, bool alongX,
                              double m) {
  const double ca = alongX ? 1 : std::cos(angle), sa = alongX ? 0 : std::sin(angle);
  for (std::size_t i = 0; i < text.size();) {
    const bool two = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const std::size_t len = two ? 2 : 1;
    Cv().TextOut(Trunc(HalfAway(X)), Trunc(HalfAway(Y)), text.substr(i, len));
    const double d = alongX ? (two ? m : m / 2) : (two ? 2 * h : h);
    X += d * ca;
    Y -= d * sa;
    i += len;
  }
}

void PrintRenderer::PrintTextElement(double x, double y, double angle, double size, bool slant,
                                     std::string_view text, std::string_view font) {
  double X, Y;
  ToSheet(x, y, X, Y);
  const tgPage& page = window_.Pages[static_cast<std::size_t>(window_.CurrentPage)];
  const double sz = size * PageScale * page.DimScale;
  const int height = std::max(1, static_cast<int>(sz / MmPerUnit));
  if (text.empty()) return;
  // Left out only when the text's box (half its height per byte wide, on
  // the sheet whose Y runs down) lies wholly off one side of the paper: a
  // text standing on the paper's edge prints what reaches the paper.
  const double h = sz / MmPerUnit, w = 0.5 * h * static_cast<double>(text.size());
  const double ca = std::cos(angle), sa = std::sin(angle);
  int outside = ~0;
  for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{w, 0.0}, std::pair{w, h}, std::pair{0.0, h}})
    outside &= PrintOutcode(X + u * ca - v * sa, Y - u * sa - v * ca);
  if (outside != 0) return;
  SetTextFont(height, angle, slant, font);
  DrawChars(X, Y, angle, sz * 0.5 / MmPerUnit, text, false, 0);
}

void PrintRenderer::PrintMultiText(double x, double y, double size, std::string_view text, std::string_view font,
                                   int longest, int lines, int align, bool slant) {
  const tgPage& page = window_.Pages[static_cast<std::size_t>(window_.CurrentPage)];
  const double g = page.DimScale * PageScale * size;
  const double m = g / MmPerUnit;
  SetTextFont(static_cast<int>(g / MmPerUnit), 0, slant, font);
  double X, Y;
  ToSheet(x, y, X, Y);
  // Only the lines the text holds are drawn, however many the element claims.
  std::size_t pos = 0;
  for (int i = 0; i < lines && pos <= text.size(); ++i) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view ln = text.substr(pos, std::min<std::size_t>(end - pos, 1023));
    double shift = 0;
    const double diff = static_cast<double>(longest) - static_cast<double>(ln.size());
    if (align == 1) shift = 0.25 * m * diff;
    else if (align == 2) shift = 0.5 * m * diff;
    if (shift < 0) shift = 0;
    DrawChars(X + shift, Y + m * (i + 1), 0, 0, ln, true, m);
    if (end >= text.size()) break;
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

void PrintRenderer::PrintDrawBuf(bool dimension) {
  platform::Canvas& cv = Cv();
  const int count = DrawBufCount(window_);
  for (int i = 0; i < count; ++i) {
    const tgDrawBuf& e = DrawBufEntry(window_, i);
    SetPrintPen(e.Color, e.LineType, e.Width, dimension);
    const auto& d = e.D;
    switch (e.Kind) {
      case DB_LINE: PrintSegment(d[0], d[1], d[2], d[3]); break;
      case DB_CIRCLE: PrintCircle(d[0], d[1], d[2]); break;
      case DB_ARC: PrintArc(d[0], d[1], d[2], d[3], d[4]); break;
      case DB_HOLLOW_TRIANGLE:
      case DB_FILLED_TRIANGLE: {
        platform::TPoint p[3];
        bool allOut = true;
        for (int k = 0; k < 3; ++k) {
          double X, Y;
          ToSheet(d[static_cast<std::size_t>(2 * k)], d[static_cast<std::size_t>(2 * k + 1)], X, Y);
          allOut = allOut && PrintOutcode(X, Y) != 0;
          p[k] = {Trunc(X), Trunc(Y)};
        }
        if (allOut) break;
        cv.Brush.Style = platform::TBrushStyle::bsSolid;
        cv.Brush.Color = e.Kind == DB_HOLLOW_TRIANGLE ? platform::clWhite : cv.Pen.Color;
        cv.Polygon(p);
        break;
      }
      case DB_HOLLOW_DISC:
      case DB_FILLED_DISC: {
        if (!(d[2] > 0)) break;
        double X, Y;
        ToSheet(d[0], d[1], X, Y);
        const double r = d[2] * PageScale / MmPerUnit;
        if (X + r < ClipLeft || X - r > ClipRight || Y + r < ClipTop || Y - r > ClipBottom) break;
        cv.Brush.Style = platform::TBrushStyle::bsSolid;
        cv.Brush.Color = e.Kind == DB_HOLLOW_DISC ? platform::clWhite : cv.Pen.Color;
        cv.Ellipse(Trunc(X - r), Trunc(Y - r), Trunc(X + r), Trunc(Y + r));
        break;
      }
      case DB_TEXT: PrintText(d[0], d[1], d[2], d[3], e.Flag != 0, e.Text); break;
      default: break;
    }
  }
}

void PrintRenderer::PrintImage(double x1, double y1, double x2, double y2, int pixelWidth, int pixelHeight,
                               std::string_view path) {
  double X1, Y1, X2, Y2;
  ToSheet(x1, y1, X1, Y1);
  ToSheet(x2, y2, X2, Y2);
  const std::string ext = UpperExt(path);
  if (ext != ".BMP" && ext != ".JPG" && ext != ".JPEG") return;
  std::shared_ptr<const platform::Bitmap> pic = CachedPicture(path);
  if (!pic || pic->Empty()) {
    // A picture that cannot be read prints its frame and its path.
    SetPrintPen(0, 0, 1, false);
    SheetLine(X1, Y2, X2, Y2);
    SheetLine(X2, Y2, X2, Y1);
    SheetLine(X2, Y1, X1, Y1);
    SheetLine(X1, Y1, X1, Y2);
    SetTextFont(std::max(1, static_cast<int>((Y1 - Y2) / 20)), 0, false, {});
    Cv().TextOut(Trunc(X1), Trunc(Y1), path);
    return;
  }
  const platform::TRect dest{Trunc(X1), Trunc(Y2), Trunc(X2), Trunc(Y1)};
  Cv().CopyRect(dest, *pic, platform::TRect{0, 0, pixelWidth, pixelHeight}, true);
}

void PrintRenderer::PrintElement(const tgDrawBase& e) {
  TMDIChild& w = window_;
  const std::string s1 = w.ElementString(e.Str1), s2 = w.ElementString(e.Str2), s3 = w.ElementString(e.Str3);
  switch (e.Kind) {
    case 1: PrintSegment(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2); break;
    case 2: PrintCircle(e.Arc.Cx, e.Arc.Cy, e.Arc.R); break;
    case 3: PrintArc(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle); break;
    case 4:
      ExpandSymbol(w, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale, s1, false);
      PrintDrawBuf(false);
      break;
    case 5:
      PrintEllipse(e.Ellipse.Cx, e.Ellipse.Cy, e.Ellipse.Rotation, e.Ellipse.LengthX, e.Ellipse.LengthY,
                   e.Ellipse.StartParam, e.Ellipse.EndParam);
      break;
    case 6: PrintCurve(e.Curve.Block, e.Curve.Count, e.Curve.Closed != 0); break;
    case 7:
      if (e.Hatch.Block >= 0 && static_cast<std::size_t>(e.Hatch.Block) < w.HatchBlocks.size())
        for (const tgP2& sgm : w.HatchBlocks[static_cast<std::size_t>(e.Hatch.Block)])
          PrintSegment(sgm.x1, sgm.y1, sgm.x2, sgm.y2);
      break;
    case 32:
      PrintTextElement(e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size, e.Text.Slant != 0, s1, s2);
      break;
    case 39:
      PrintMultiText(e.MultiText.X, e.MultiText.Y, e.MultiText.Size, s1, s2, e.MultiText.LongestLine,
                     e.MultiText.LineCount, e.MultiText.Align, e.MultiText.Slant != 0);
      break;
    case 64:
      PrintImage(e.Image.X1, e.Image.Y1, e.Image.X2, e.Image.Y2, e.Image.WidthPx, e.Image.HeightPx, s1);
      break;
    default:
      if ((e.Kind >= 16 && e.Kind <= 25) || (e.Kind >= 33 && e.Kind <= 38) || e.Kind == 48 || e.Kind == 49) {
        if (ExpandElement(w, e)) PrintDrawBuf(true);
      }
      break;
  }
}

void PrintRenderer::PrintPage(bool currentPageOnly) {
  TMDIChild& w = window_;
  if (w.CurrentPage < 0 || static_cast<std::size_t>(w.CurrentPage) >= w.Pages.size()) return;
  const tgPage& page = w.Pages[static_cast<std::size_t>(w.CurrentPage)];
  std::vector<TitleFrameItem> frame;
  if (!page.FrameFile.empty() && ReadTitleFrame(page.FrameFile, frame)) {
    for (const TitleFrameItem& raw : frame) {
      const TitleFrameItem it = PlaceFrameItem(raw, page);
      SetPrintPen(settings_.ColorPrint ? PAL_TITLE : 0, it.LineType, it.Width, false);
      switch (it.Kind) {
        case 1: PrintSegment(it.D[0], it.D[1], it.D[2], it.D[3]); break;
        case 2: PrintCircle(it.D[0], it.D[1], it.D[2]); break;
        case 3: PrintArc(it.D[0], it.D[1], it.D[2], it.D[3], it.D[4]); break;
        case 32:
          if (it.Text.empty()) break;
          if (it.Font.empty())
            PrintText(it.D[0], it.D[1], it.D[2], it.D[3], it.Slant != 0, it.Text);
          else
            PrintTextElement(it.D[0], it.D[1], it.D[2], it.D[3], it.Slant != 0, it.Text, it.Font);
          break;
        default: break;
      }
    }
  }
  for (std::int32_t i = 0; i < w.ElementCount; ++i) {
    if (!Prints(i, currentPageOnly)) continue;
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    SetPrintPen(e.Color, e.LineType, e.Width, false);
    PrintElement(e);
  }
}

bool PrintRenderer::Prints(std::int32_t index, bool currentPageOnly) const {
  const TMDIChild& w = window_;
  if (index < 0 || index >= w.ElementCount || w.IsDeleted(index)) return false;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  if (currentPageOnly && e.Page != w.CurrentPage) return false;
  if (e.Page < 0 || static_cast<std::size_t>(e.Page) >= w.Pages.size()) return false;
  const tgPage& ep = w.Pages[static_cast<std::size_t>(e.Page)];
  if (!ep.Shown || e.Layer < 0 || static_cast<std::size_t>(e.Layer) >= ep.Layers.size() ||
      !ep.Layers[static_cast<std::size_t>(e.Layer)].Shown)
    return false;
  if (e.LineType == 6) return false;
  if (settings_.DimHidden && e.Kind >= 16 && e.Kind <= 25) return false;
  if (settings_.TextHidden && e.Kind >= 32 && e.Kind <= 38) return false;
  return true;
}

}  // namespace qz
