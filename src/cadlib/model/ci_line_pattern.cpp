#include "cadlib/model/ci_line_pattern.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {

namespace {

/// 2 when a and b are equal within 1e-15, else 1 when b > a, else 0.
int CompareCIFloats(double a, double b) {
  if (std::fabs(a - b) <= 1e-15) return 2;
  return b > a ? 1 : 0;
}

double Length(const TFPoint& d) { return std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z); }
TFPoint Sub(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TFPoint At(const TFPoint& base, const TFPoint& delta, double t) {
  return {base.X + delta.X * t, base.Y + delta.Y * t, base.Z + delta.Z * t};
}
bool Same(const TFPoint& a, const TFPoint& b, double eps) {
  return std::fabs(a.X - b.X) <= eps && std::fabs(a.Y - b.Y) <= eps && std::fabs(a.Z - b.Z) <= eps;
}
bool Exactly(const TFPoint& a, const TFPoint& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

constexpr double kPi = 3.14159265358979323846;

// Places the points through the matrix (when given).
void Transform(TciOutlines& lines, std::size_t from, const TFMatrix* m) {
  if (!m) return;
  for (std::size_t i = from; i < lines.size(); ++i)
    for (TFPoint& p : lines[i]) p = FPointXMat(p, *m);
}

}  // namespace

double GetVectorAngle(const TFPoint& v) {
  if (std::fabs(v.X) < 1e-6) return v.Y >= 0 ? kPi / 2 : 3 * kPi / 2;
  const double t = std::atan(std::fabs(v.Y) / std::fabs(v.X));
  if (v.X >= 0) return v.Y >= 0 ? t : 2 * kPi - t;
  return v.Y >= 0 ? kPi - t : kPi + t;
}

TFPoint AddPt(std::vector<TFPoint>& out, const TFPoint& base, const TFPoint& delta, double t) {
  out.push_back(At(base, delta, t));
  return out.back();
}

TFPoint AddPtEx(std::vector<TFPoint>& out, const TFPoint& base, const TFPoint& delta, const TFPoint& p, double t,
                double scale, double sin, double cos) {
  const TFPoint at = At(base, delta, t);
  out.push_back({at.X + scale * (cos * p.X - sin * p.Y), at.Y + scale * (sin * p.X + cos * p.Y), at.Z + scale * p.Z});
  return out.back();
}

int GetTextPolylines(TciDXFConverter* conv, TciSHXFontList* fonts, const TciDXFText& text, TciOutlines& out,
                    const TFMatrix* matrix) {
  const TciDXFStyle* style = text.GetStyle();
  const bool windowsFont = style && !style->FontName.empty();
  const std::size_t before = out.size();
  if (conv && bUseSHXFonts && !windowsFont) {
    if (!fonts) fonts = conv->GetSHXFonts();
    // Texts are kept decoded: no code page is applied again.
    if (GetSHXLinesEx(text, fonts, conv, 0, out) > 0) {
      Transform(out, before, matrix);
      return 1;
    }
  }
  // The glyphs of the style's face, when they have been loaded.
  if (!style || style->FontName.empty() || text.Text.empty() || !(text.Height > 0)) return 0;
  TciContainerOfTextGlyphs& glyphs = ContainerOfTextGlyphs();
  const int index = glyphs.IndexOf(style->FontName, 0);
  TciTextGlyph* tg = index >= 0 ? glyphs.GetTextGlyph(index) : nullptr;
  if (!tg || tg->Ascent <= 0 || !tg->LoadedW(text.Text, u"")) return 0;
  TList polys;
  tg->GetPolyPolylineW(text.Text, u"", 0, cnstIdentityMat, &polys, nullptr, nullptr);
  // Glyph units: the ascent is the text's height.
  const double k = text.Height / tg->Ascent, sx = k * (text.XScale != 0 ? text.XScale : 1);
  const double a = text.Rotation * kPi / 180, ca = std::cos(a), sa = std::sin(a);
  for (int i = 0; i < polys.Count(); ++i) {
    auto* line = static_cast<TList*>(polys.Get(i));
    std::vector<TFPoint> pts;
    for (int j = 0; j < line->Count(); ++j) {
      const auto* q = static_cast<const TFPoint*>(line->Get(j));
      const double u = q->X * sx, v = q->Y * k;
      pts.push_back({text.Point.X + u * ca - v * sa, text.Point.Y + u * sa + v * ca, text.Point.Z});
    }
    if (pts.size() >= 2) out.push_back(std::move(pts));
    ClearRecordList(line);
    delete line;
  }
  if (out.size() == before) return 0;
  Transform(out, before, matrix);
  return 2;
}

double CIFloor(double x) {
  const double r = std::round(x);
  return CompareCIFloats(x, r) == 1 ? r - 1 : r;
}

void TciLinePattern::AddTick(double dash) {
  TciLTypeElement e;
  e.Dash = dash;
  Elements.push_back(e);
}

void TciLinePattern::Initialize(const std::vector<double>& values) {
  Clear();
  for (double v : values) AddTick(v);
}

void TciLinePattern::CopyElements(const std::vector<TciLTypeElement>& list) {
  // A copy first: the list may be this pattern's own.
  const std::vector<TciLTypeElement> copy = list;
  Elements.insert(Elements.end(), copy.begin(), copy.end());
}

const TciLTypeElement* TciLinePattern::GetElement(int index) const {
  return index >= 0 && std::size_t(index) < Elements.size() ? &Elements[std::size_t(index)] : nullptr;
}

void TciLinePattern::Assign(const TciLinePattern& source) {
  Uniform = source.Uniform;
  CenteredEnds = source.CenteredEnds;
  patternLength_ = source.patternLength_;
  scale_ = source.scale_;
  Elements = source.Elements;
  ClearSimpleElements();
  maxSize_ = 0;
}

void TciLinePattern::SetScale(double value) {
  scale_ = std::fabs(value) < 1e-6 ? 1.0 : std::fabs(value);
}

void TciLinePattern::Loaded(TciDXFConverter* conv, TciSHXFontList* fonts) {
  patternLength_ = 0;
  maxSize_ = 0;
  ClearSimpleElements();
  for (std::size_t i = 0; i < Elements.size(); ++i) {
    const TciLTypeElement& e = Elements[i];
    SimpleElement r;
    r.Length = e.Dash;
    r.Element = i;
    patternLength_ += std::fabs(e.Dash);
    maxSize_ += std::fabs(e.Dash);
    const bool text = (e.Flags & 2) != 0, shape = !text && (e.Flags & 4) && e.Style != 0;
    if (!text && !shape) {
      SimpleElements.push_back(std::move(r));
      continue;
    }
    // The dash comes before the outlines: they stand where it ends.
    if (e.Dash != 0) SimpleElements.push_back(r);
    std::unique_ptr<TciDXFText> ent = text ? std::make_unique<TciDXFText>() : std::make_unique<TciDXFShape>();
    ent->Point = {e.XOffset, e.YOffset, 0};
    ent->Height = e.Scale;
    ent->Rotation = e.Rotation;
    ent->Text = e.Text;
    if (!text) static_cast<TciDXFShape*>(ent.get())->ShapeNumber = e.ShapeNumber;
    if (conv && e.Style != 0) ent->SetStyle(dynamic_cast<TciDXFStyle*>(conv->FindObjByHandle(e.Style)));
    TciOutlines outlines;
    const int kind = GetTextPolylines(conv, fonts, *ent, outlines, nullptr);
    if (kind == 0 || outlines.empty()) continue;
    double left = outlines[0][0].X, right = left, bottom = outlines[0][0].Y, top = bottom;
    for (const auto& line : outlines)
      for (const TFPoint& p : line) {
        left = std::min(left, p.X), right = std::max(right, p.X);
        bottom = std::min(bottom, p.Y), top = std::max(top, p.Y);
      }
    maxSize_ += (right - left) + (top - bottom);
    SimpleElement o;
    o.Kind = uint8_t(kind + ((e.Flags & 1) ? 4 : 0));
    o.Outlines = std::move(outlines);
    o.Length = e.Rotation;
    o.Element = i;
    SimpleElements.push_back(std::move(o));
  }
  // Dots and texts only: drawn solid.
  if (patternLength_ == 0) ClearSimpleElements();
}

void TciLinePattern::DoTextPoints(std::vector<TFPoint>& out, const TciOutlines& outlines, bool absolute, double t,
                                  const TFPoint& delta, const TFPoint& base) const {
  const double angle = absolute ? 0 : GetVectorAngle(delta);
  const double sn = std::sin(angle), cs = std::cos(angle);
  const std::size_t cap = 8 * std::size_t(std::max(iMaxNumDottedLines, 0));
  for (const std::vector<TFPoint>& line : outlines)
    for (std::size_t k = 1; k < line.size(); ++k) {
      AddPtEx(out, base, delta, line[k - 1], t, scale_, sn, cs);
      AddPtEx(out, base, delta, line[k], t, scale_, sn, cs);
      if (out.size() > cap) return;
    }
}

bool TciLinePattern::IsDotted() const {
  return SimpleElements.size() >= 2 && SimpleElements[0].Length == 0 && SimpleElements[1].Length < 0;
}

double TciLinePattern::GetAdditionalPart(double count, double length) const {
  const double a =
      !SimpleElements.empty() && SimpleElements[0].Kind == 0 ? std::fabs(SimpleElements[0].Length) : 0;
  return Uniform ? a : (length - count * patternLength_ + a) * 0.5;
}

bool TciLinePattern::CheckPatterns(double count, double length) const {
  const bool laid = length != 0 && count != 0 && patternLength_ != 0 &&
                    count <= double(iMaxNumDottedLines) && !SimpleElements.empty();
  return !laid;
}

void TciLinePattern::Line(const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& out) const {
  const TFPoint d = Sub(p2, p1);
  double q = 0, r = 0;
  if (patternLength_ != 0) {
    q = Length(d) / scale_;
    if (double(iMaxNumDottedLines) * patternLength_ > q) {
      r = CIFloor(q / patternLength_);
    } else {
      q = 0;
      r = double(iMaxNumDottedLines) + 1;
    }
  }
  if (CheckPatterns(r, q)) {
    if (IsDotted() && r == 0) out.insert(out.end(), {p1, p1, p2, p2});
    else out.insert(out.end(), {p1, p2});
    return;
  }
  const double a = GetAdditionalPart(r, q);
  double pos = 0, j = 0;
  std::size_t i = 0;
  // Each pass moves on by a whole repeat at least: bounded by the repeats.
  for (std::size_t guard = (std::size_t(r) + 2) * (SimpleElements.size() + 1) + 8; guard > 0; --guard) {
    const SimpleElement& rec = SimpleElements[i];
    const double c = rec.Length;
    if (rec.Kind != 0) {
      DoTextPoints(out, rec.Outlines, (rec.Kind & 4) != 0, pos / q, d, p1);
    } else if (c > 0) {
      out.push_back(At(p1, d, pos / q));
      if (j < r || Uniform) pos += pos == 0 ? a : c;
      else pos = q;
      if (pos > q) pos = q;
      out.push_back(At(p1, d, pos / q));
    } else if (c < 0) {
      pos += std::fabs(c) + (pos == 0 ? a : 0);
    } else {
      if (j == r) pos = q;
      const TFPoint p = At(p1, d, pos / q);
      out.insert(out.end(), {p, p});
    }
    if (CompareCIFloats(q, pos) != 0) return;
    if (++i == SimpleElements.size()) {
      i = 0;
      j += 1;
    }
  }
}

void TciLinePattern::Poly(const std::vector<TFPoint>& points, std::vector<TFPoint>& out,
                          bool closed) const {
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (i == 0 || !Same(points[i], points[i + 1], 1e-9)) Line(points[i], points[i + 1], out);
  if (closed && points.size() >= 2 && !Same(points.back(), points.front(), 1e-9))
    Line(points.back(), points.front(), out);
}

void TciLinePattern::CalcParamByCurve(bool closed, double& length, double& add, double& count,
                                      double& ratio) const {
  const double l = patternLength_, s = scale_;
  auto none = [&] {
    ratio = s;
    add = 0;
    count = 0;
    length = 0;
  };
  if (l == 0) return none();
  if (!CenteredEnds) {
    count = CIFloor(length / (s * l));
    if (closed && count != 0) {
      ratio = length / (count * l);
      length = count * l;
    } else {
      ratio = s;
      length = length / s;
    }
    add = GetAdditionalPart(count, length);
  } else if (!closed) {
    count = std::trunc(length / (l * s));
    ratio = s;
    length = length / s;
    const double a =
        !SimpleElements.empty() && SimpleElements[0].Kind == 0 ? std::fabs(SimpleElements[0].Length) : 0;
    add = (a + length - count * l) * 0.5;
  } else {
    const double x = length / (s * l);
    if (x < 1) return none();
    count = std::nearbyint(x);
    if (count <= 1) count = 2;
    ratio = length / count / l;
    length = count * l;
    add = GetAdditionalPart(count, length);
  }
}

void TciLinePattern::Curve(const std::vector<TFPoint>& points, std::vector<TFPoint>& out,
                           bool closed) const {
  if (points.empty()) return;
  const bool adjusted = !Uniform || CenteredEnds;
  std::vector<TFPoint> pts = points;
  if (closed && !Same(pts.back(), pts.front(), 1e-9)) pts.push_back(pts.front());
  // Segment lengths from the end backwards; a segment of no length drops
  // its first point.
  std::vector<double> lens;
  double total = 0;
  bool tooLong = false;
  const double longest = double(iMaxNumDottedLines) * scale_ * patternLength_;
  for (std::size_t k = pts.size() - 1; k-- > 0;) {
    const double len = Length(Sub(pts[k + 1], pts[k]));
    if (len <= 1e-9) {
      pts.erase(pts.begin() + std::ptrdiff_t(k));
      continue;
    }
    lens.insert(lens.begin(), len);
    total += len;
    tooLong = tooLong || len > longest;
  }
  if (total == 0) {
    out.insert(out.end(), {pts.front(), pts.front()});
    return;
  }
  double length = total, add = 0, count = 0, ratio = 1;
  CalcParamByCurve(closed, length, add, count, ratio);
  if (CheckPatterns(count, length) || tooLong) {
    if (IsDotted() && count == 0 && pts.size() >= 2) {
      out.insert(out.end(), {pts.front(), pts.front(), pts.back(), pts.back()});
    } else {
      for (std::size_t k = 0; k + 1 < pts.size(); ++k) out.insert(out.end(), {pts[k], pts[k + 1]});
    }
    return;
  }
  // `length` is now the curve in pattern units; segments are measured
  // through the ratio.
  const std::size_t last = lens.size() - 1;
  std::size_t g = 0, i = 0;
  double h = lens[0] / ratio, pos = 0, done = 0, j = 0;
  bool centring = adjusted;
  auto point = [&](double at) { return At(pts[g], Sub(pts[g + 1], pts[g]), at / h); };
  const std::size_t bound =
      (std::size_t(count) + 2) * (SimpleElements.size() + 1) * 2 + 4 * pts.size() + 16;
  for (std::size_t guard = bound; guard > 0; --guard) {
    const SimpleElement& rec = SimpleElements[i];
    const double c = rec.Length;
    if (rec.Kind != 0) {
      DoTextPoints(out, rec.Outlines, (rec.Kind & 4) != 0, pos / h, Sub(pts[g + 1], pts[g]), pts[g]);
    } else if (c != 0) {
      const bool dash = c > 0;
      const double step = dash ? (centring ? 0 : c) : std::fabs(c);
      if (dash) out.push_back(point(pos));
      pos += step + (centring ? add : 0);
      bool end = false;
      while (pos >= h || (!Uniform && j == count)) {
        if (dash) out.push_back(pts[g + 1]);
        done += h;
        if (done >= length || g == last) {
          end = true;
          break;
        }
        if (dash) out.push_back(pts[g + 1]);
        pos -= h;
        ++g;
        h = lens[g] / ratio;
      }
      if (end) return;
      if (dash) out.push_back(point(pos));
      if (adjusted && j < count) centring = false;
    } else {
      TFPoint p;
      if (j == count && (CenteredEnds || !Uniform)) {
        p = pts.back();
        done = length;
      } else {
        p = point(pos);
      }
      out.insert(out.end(), {p, p});
      if (done >= length) return;
    }
    if (++i == SimpleElements.size()) {
      i = 0;
      j += 1;
      if (adjusted && j == count) centring = true;
    }
  }
}

void TciLinePattern::Vertexes(const std::vector<TFPoint>& points, const std::vector<int>& counts,
                              bool closed, std::vector<TFPoint>& out) const {
  if (Uniform) {
    std::vector<TFPoint> copy;
    for (const TFPoint& p : points)
      if (copy.empty() || !Exactly(copy.back(), p)) copy.push_back(p);
    if (closed && copy.size() > 1 && !Exactly(copy.back(), copy.front()))
      copy.push_back(copy.front());
    Curve(copy, out, CenteredEnds ? closed : false);
    return;
  }
  std::size_t j = 0;
  for (int c : counts) {
    if (j + 1 >= points.size()) break;
    if (j != 0 && Exactly(points[j], points[j + 1])) {
      ++j;
      continue;
    }
    if (c == 1) {
      Line(points[j], points[j + 1], out);
      j += 1;
    } else if (c > 1) {
      const std::size_t end = std::min(points.size(), j + std::size_t(c));
      Curve(std::vector<TFPoint>(points.begin() + std::ptrdiff_t(j),
                                 points.begin() + std::ptrdiff_t(end)),
            out, false);
      j += std::size_t(c);
    }
  }
  if (closed && points.size() > 1 && !Exactly(points.back(), points.front()))
    Line(points.back(), points.front(), out);
}

TciLinePattern LinePatternOf(const TciLines& lines) {
  TciLinePattern p;
  p.SetUniform(lines.Uniform);
  for (double dash : lines.Elements) p.AddTick(dash);
  for (const TciLines::TMark& m : lines.Marks) {
    if (m.Index >= lines.Elements.size()) continue;
    TciLTypeElement& e = p.Elements[m.Index];
    e.Flags = m.Flags;
    e.Scale = m.Scale;
    e.Rotation = m.Rotation;
    e.XOffset = m.XOffset;
    e.YOffset = m.YOffset;
    e.Text = m.Text;
    e.ShapeNumber = m.ShapeNumber;
    e.Style = m.StyleHandle;
  }
  return p;
}

}  // namespace cadlib
