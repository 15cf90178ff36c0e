#include "cadlib/ci_dimensions.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "cadlib/ci_acad_tables.h"
#include "cadlib/ci_block_records.h"
#include "cadlib/ci_colors.h"
#include "cadlib/ci_dwg_codes.h"
#include "cadlib/ci_text.h"
#include "cadlib/ci_text_measure.h"
#include "cadlib/ci_model_text.h"
#include "cadlib/ci_xml.h"

namespace cadlib {

const char* const cnstDimLineEndBlock = "ciCLOSEDFILEDLINE";

namespace {

constexpr double kPi = 3.14159265358979323846;

TFPoint Add(const TFPoint& a, const TFPoint& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TFPoint Sub(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TFPoint Mul(const TFPoint& a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }
double Dot(const TFPoint& a, const TFPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
double Dist(const TFPoint& a, const TFPoint& b) { return std::sqrt(Dot(Sub(a, b), Sub(a, b))); }
TFPoint Unit(const TFPoint& v) {
  const double l = std::sqrt(Dot(v, v));
  return l > 0 ? Mul(v, 1 / l) : TFPoint{};
}
/// Direction of a 2D vector in degrees, [0, 360); 0 for a null vector.
double Degrees(const TFPoint& v) {
  if (std::fabs(v.X) < 1e-12 && std::fabs(v.Y) < 1e-12) return 0;
  double a = std::atan2(v.Y, v.X) * 180 / kPi;
  if (a < 0) a += 360;
  return a >= 360 ? a - 360 : a;
}

bool NameHasInternalMark(const std::string& name) { return name.find("ciDim") != std::string::npos; }

/// The block whose record has this handle: among the records, else
/// among the blocks (a drawing without BLOCK_RECORD table); null for none.
TciDXFBlock* BlockByRecordHandle(TciDXFConverter* conv, double handle) {
  if (!conv || !(handle >= 1) || handle > 1.8e19) return nullptr;
  const uint64_t h = uint64_t(handle);
  if (TciDXFBlockRecords* recs = conv->BlockRecords(false))
    if (TciDXFEntity* r = recs->FindEntByHandle(h, false)) return conv->BlockByName(r->GetName());
  TciDXFSection* blocks = conv->Blocks();
  for (int i = 0; blocks && i < blocks->GetCount(); ++i)
    if (auto* b = dynamic_cast<TciDXFBlock*>(blocks->GetEntity(i)); b && b->GetBlockRecord()->GetHandle() == h)
      return b;
  return nullptr;
}

/// The DSTYLE value of one code, written as an override.
void ApplyOverride(TciDXFDimensionProperties* p, TciDXFConverter* conv, int code, double v) {
  const bool on = v != 0;
  const auto weight = [](double w) { return w > 0 ? w / 100.0 : w; };
  const auto color = [](double c) { return MakeColorCAD(acIndexColor, uint32_t(int32_t(c))); };
  switch (code) {
    case 40: p->SetScale(v); break;
    case 41: p->SetASZ(std::fabs(v)); break;  // a size: the sign means nothing
    case 42: p->SetEXO(v); break;
    case 44: p->SetEXE(v); break;
    case 73: p->SetDIMTIH(on); break;
    case 74: p->SetDIMTOH(on); break;
    case 75: p->SetDIMSE1(on); break;
    case 76: p->SetDIMSE2(on); break;
    case 77: p->SetTAD(int32_t(v)); break;
    case 140: p->SetTXT(v); break;
    case 141: p->SetCEN(v); break;
    case 144: p->SetLFAC(v); break;
    case 147: p->SetGAP(v); break;
    case 173: p->SetDIMSAH(on); break;
    case 174: p->SetTIX(int32_t(v)); break;
    case 176: p->SetCLRD(color(v)); break;
    case 177: p->SetCLRE(color(v)); break;
    case 178: p->SetCLRT(color(v)); break;
    case 271: p->SetDEC(int32_t(v)); break;
    case 281: p->SetDIMSD1(on); break;
    case 282: p->SetDIMSD2(on); break;
    case 371: p->SetLWD(weight(v)); break;
    case 372: p->SetLWE(weight(v)); break;
    case 341:
    case 342:
    case 343:
    case 344: {
      // Arrow blocks by the handle of their block record.
      TciDXFBlock* b = BlockByRecordHandle(conv, v);
      const TciDimNameVal slot = code == 341   ? vnDIMLRBLK
                                 : code == 342 ? vnDIMBLK
                                 : code == 343 ? vnDIMBLK1
                                               : vnDIMBLK2;
      // Handle 0 is "no block"; a handle the drawing does not hold
      // changes nothing.
      if (b || v == 0) p->SetBlocks(slot, b);
      break;
    }
    case 340: {
      // The text style by its handle; 0 for none.
      TciDXFTable* styles = conv && v >= 1 && v <= 1.8e19 ? conv->Table("STYLE", false) : nullptr;
      auto* st = styles ? dynamic_cast<TciDXFStyle*>(styles->FindEntByHandle(uint64_t(v), false)) : nullptr;
      if (st || v == 0) p->SetTXSTY(st);
      break;
    }
    default: break;
  }
}

/// One generation: the working values and the block being filled.
class TGenerator {
 public:
  TGenerator(TciDXFDimension* d, TciDXFConverter* conv, TciDXFBlock* block,
             TciDXFDimensionStyle* style, const TciRunMeasurer& measure)
      : d_(d), conv_(conv), block_(block), st_(style), measure_(measure) {
    double scale = st_->GetScale();
    if (!(scale > 0)) scale = 1;
    gap_ = std::fabs(st_->GetGAP()) * scale;
    asz_ = st_->GetASZ() * scale;
    exo_ = st_->GetEXO() * scale;
    exe_ = st_->GetEXE() * scale;
    txt_ = st_->GetTXT() * scale;
  }

  void Run() {
    // The drawing is made in the dimension's plane, at the definition
    // point's elevation.
    const double z = d_->DefPoint.Z;
    const TFPoint l1{d_->DefPoint3.X, d_->DefPoint3.Y, z}, l2{d_->DefPoint4.X, d_->DefPoint4.Y, z},
        def = d_->DefPoint;
    AddDefPoints(d_->DefPoint3, d_->DefPoint4);
    // The dimension line runs through the definition point; each extension
    // line starts DIMEXO off its origin and passes the line by DIMEXE.
    TFPoint dir, footB = def;
    if (Dist(def, l2) > 1e-6) {
      dir = Unit(Sub(def, l2));
      footB = Add(l1, Mul(dir, Dot(Sub(def, l1), dir)));
    } else {
      // The second origin lies on the dimension line: the line runs along
      // the rotation (rotated kinds) or the origins (aligned), and the
      // extension lines have no length.
      TFPoint along = d_->DimType() == 0
                          ? TFPoint{std::cos(d_->RotationAngle * kPi / 180),
                                    std::sin(d_->RotationAngle * kPi / 180), 0}
                          : Unit(Sub(l2, l1));
      footB = Add(def, Mul(along, Dot(Sub(l1, def), along)));
      const TFPoint off = Sub(footB, l1);
      dir = Dot(off, off) > 1e-18 ? Unit(Mul(off, -1)) : TFPoint{};
    }
    const TFPoint startA = def, startB = footB;
    const bool hasExt = Dot(dir, dir) > 0;
    TciDXFLine* extA = nullptr;
    TciDXFLine* extB = nullptr;
    if (hasExt) {
      if (!st_->GetDIMSE1()) extA = Line(Add(l2, Mul(dir, exo_)), Add(def, Mul(dir, exe_)));
      if (!st_->GetDIMSE2()) extB = Line(Add(l1, Mul(dir, exo_)), Add(footB, Mul(dir, exe_)));
      for (TciDXFLine* l : {extA, extB})
        if (l) {
          l->SetColorCAD(st_->GetCLRE());
          l->SetLineWeight(st_->GetLWE());
        }
    }

    const double length = Dist(startA, startB);
    const TFPoint lineDir = length > 0 ? Unit(Sub(startA, startB)) : TFPoint{1, 0, 0};
    // The text: centred on the dimension line, or at the user's place.
    const std::string value = DimensionText(d_, st_, length);
    const TciMTextFormat format = FormatOfStyle(st_->GetTXSTY(), txt_);
    const double textW = TextWidth(value, format), textH = txt_;
    // An SHX text keeps a gap clear on either side of it.
    const double boxW = textW + (format.TrueType ? 0 : 2 * gap_);
    double rot = 0;
    if (std::fabs(d_->TextRotation) > 1e-6) {
      rot = d_->TextRotation;
    } else if (st_->GetTextAlign() != 0) {
      rot = Degrees(lineDir);
      if (rot > 90 + 1e-9 && rot <= 270 + 1e-9) rot -= 180;
      if (rot < 0) rot += 360;
    }
    const bool userPlace = (d_->GetFlags() & 128) != 0;
    const TFPoint mid = Mul(Add(startA, startB), 0.5);
    TFPoint textPoint = mid;
    const int tad = st_->GetTAD();
    const bool lifted = tad == pvAbove || tad == pvOutSide;
    // Lifted off the line, on the side of the extension lines' ends.
    TFPoint up = hasExt ? dir : TFPoint{-lineDir.Y, lineDir.X, 0};
    if (tad == pvAbove && up.Y < -1e-9) up = Mul(up, -1);
    if (userPlace) {
      textPoint = d_->TextPoint;
    } else if (lifted) {
      textPoint = Add(textPoint, Mul(up, gap_ + textH / 2));
    }

    // The fit. The length of the dimension line a centred text covers:
    // its box cut by the line, at the angle between the two.
    const double phi = (Degrees(lineDir) - rot) * kPi / 180;
    const double c = std::fabs(std::cos(phi)), s = std::fabs(std::sin(phi));
    double covered = boxW;
    if (c > 1e-9 && s > 1e-9) covered = std::min(boxW / c, textH / s);
    else if (c <= 1e-9) covered = textH;
    // An aligned dimension whose text the user placed (flags 129) fits by
    // where that text stands against the line.
    const bool aligned129 = (d_->GetFlags() & ~(32 | 64)) == 129;
    std::vector<double> hits;  // along the line from startB
    if (aligned129) hits = TextBoxHits(textPoint, rot, boxW, textH, startB, lineDir, length);
    const int mode = aligned129 ? FitMode129(length, covered, hits, textPoint, startB, lineDir)
                                : FitMode(length, covered, userPlace, textPoint, startA, startB);
    const bool arrowsOutside = mode >= 3;
    // A user-placed aligned text across the line (arrows inside or out)
    // is lifted off it by DIMTAD: along the extension lines, by the
    // farthest corner of its box from the line; the line stays whole.
    const bool lift129 = aligned129 && lifted && hits.size() == 2 && (mode == 1 || mode == 3);
    if (lift129) textPoint = Lift129(textPoint, rot, boxW, textH, tad, hasExt ? dir : TFPoint{-lineDir.Y, lineDir.X, 0}, startB,
                                      lineDir, length);
    // Modes 2 and 4 move a text that has no room outside, beside the end
    // at the definition point; a text the user placed stays.
    const bool textOutside =
        !userPlace && (mode == 2 || (mode == 4 && gap_ > length - (2 * gap_ + covered)));
    const bool textOnLine = !userPlace && !lifted && !textOutside;
    // The dimension line: whole, or broken round a text that sits on it.
    const TciColorCAD clrd = st_->GetCLRD();
    const double lwd = st_->GetLWD();
    auto dimLine = [&](const TFPoint& a, const TFPoint& b) {
      if (TciDXFLine* l = Line(a, b)) {
        l->SetColorCAD(clrd);
        l->SetLineWeight(lwd);
      }
    };
    const bool sd1 = st_->GetDIMSD1(), sd2 = st_->GetDIMSD2();
    if (mode == 1 && textOnLine) {
      const double half = covered / 2;
      if (!sd1) dimLine(startA, Add(mid, Mul(lineDir, half)));
      if (!sd2) dimLine(startB, Sub(mid, Mul(lineDir, half)));
    } else if (mode == 1 && hits.size() == 2 && !lift129) {
      // Broken where the user's text crosses it.
      if (!sd1) dimLine(startA, Add(startB, Mul(lineDir, hits[1])));
      if (!sd2) dimLine(startB, Add(startB, Mul(lineDir, hits[0])));
    } else if (!sd1 && !sd2) {
      dimLine(startB, startA);
    } else if (!sd1 || !sd2) {
      dimLine(sd1 ? startB : startA, mid);
    }
    if (arrowsOutside) {
      // Short stems beyond the arrows.
      if (!sd1) dimLine(startA, Add(startA, Mul(lineDir, 2 * asz_)));
      if (!sd2) dimLine(startB, Sub(startB, Mul(lineDir, 2 * asz_)));
    }
    if (aligned129 && (mode == 2 || mode == 4))
      JoinUserText(textPoint, rot, boxW, textH, startA, startB, lineDir, length, mode == 4 ? 2 * asz_ : 0,
                   sd1, sd2);
    if (textOutside) {
      rot = 0;
      textPoint = TextOutside(startA, startB, mode == 2 ? asz_ : 2 * asz_, mode == 2 && !sd1, !sd1,
                              textW, clrd, lwd);
      if (lifted) textPoint = Add(textPoint, {0, gap_ + textH / 2, 0});
    }

    AddText(value, textPoint, rot, textH);

    // Arrows: position 1 is the end nearer the first origin.
    const bool aFirst = Dist(startA, l1) < Dist(startB, l1);
    const TFPoint p1 = aFirst ? startA : startB, p2 = aFirst ? startB : startA;
    const bool vis1 = !(aFirst ? sd1 : sd2), vis2 = !(aFirst ? sd2 : sd1);
    double angle = Degrees(Sub(p1, p2));
    if (arrowsOutside) angle += 180;
    const bool sah = st_->GetDIMSAH();
    if (vis1) Arrow(sah ? st_->GetDIMBLK1() : st_->GetDIMBLK(), st_->GetDimArrowType1(), p1, angle);
    if (vis2) Arrow(sah ? st_->GetDIMBLK2() : st_->GetDIMBLK(), st_->GetDimArrowType2(), p2, angle + 180);
    if (!userPlace) {
      TciDXFBlock* ends = LineEndBlock();
      if (vis1) Insert(ends, p1, angle + 180, exe_);
      if (vis2) Insert(ends, p2, angle + 180, exe_);
    }
  }

 private:
  template <class T>
  T* Make() {
    auto* e = new T;
    e->SetConverter(conv_);
    e->SetColorCAD(cnstColorCADByBlock);
    return e;
  }
  template <class T>
  T* Put(T* e) {
    if (block_->AddEntity(e) < 0) {
      delete e;
      return nullptr;
    }
    return e;
  }
  TciDXFLine* Line(const TFPoint& a, const TFPoint& b) {
    auto* l = Make<TciDXFLine>();
    l->Point = a;
    l->Point1 = b;
    return Put(l);
  }
  void AddDefPoints(const TFPoint& l1, const TFPoint& l2) {
    TciDXFLayer* layer = conv_->LayerByName("DEFPOINTS");
    // The definition points are marks, never figures of PDMODE.
    const int32_t mode = conv_->HeadVars.PointDisplayMode;
    conv_->HeadVars.PointDisplayMode = 0;
    struct Restore {
      TciDXFConverter* c;
      int32_t m;
      ~Restore() { c->HeadVars.PointDisplayMode = m; }
    } restore{conv_, mode};
    for (const TFPoint& p : {l2, l1}) {
      auto* pt = Make<TciDXFPoint>();
      pt->Point = p;
      pt->SetLayer(layer);
      if (Put(pt)) conv_->Loads(pt);
    }
  }
  /// The text's advance in its style's font; without a measurer a
  /// character cell of 0.7 of the height stands for each character.
  double TextWidth(const std::string& s, const TciMTextFormat& format) const {
    if (measure_) {
      const double xs = format.XScale > 0 ? format.XScale : 1;
      return measure_(format, s).Advance * txt_ * xs;
    }
    return double(s.size()) * txt_ * 0.7;
  }
  /// How the text and the arrows share the dimension line of length `D`
  /// when the text covers `T` of it: 1 both inside, 2 the text outside,
  /// 3 the arrows outside, 4 both outside (when the text has no room).
  int FitMode(double D, double T, bool userPlace, const TFPoint& textPoint, const TFPoint& a,
              const TFPoint& b) const {
    int mode;
    if (2 * asz_ + T + 4 * gap_ < D) mode = 1;
    else if (4 * asz_ > D || D <= 1) mode = 3 * asz_ >= D ? 4 : 2;
    else mode = 3;
    if (userPlace && mode == 1 && D > 0) {
      // A text the user put beside the dimension line leaves its arrows
      // inside, the line whole.
      const TFPoint along = Unit(Sub(a, b));
      const double t = Dot(Sub(textPoint, b), along);
      if (!(t > 0 && t < D)) mode = 2;
    }
    return mode;
  }
  /// Where the dimension line from `b` (direction `dir`, length `D`)
  /// crosses the box of a text centred on `at` (turned by `rot` degrees):
  /// at most two distances from `b`, in order.
  static std::vector<double> TextBoxHits(const TFPoint& at, double rot, double w, double h, const TFPoint& b,
                                         const TFPoint& dir, double D) {
    std::vector<double> out;
    const std::array<TFPoint, 4> corners = BoxCorners(at, rot, w, h);
    for (std::size_t i = 0; i < 4 && out.size() < 2; ++i) {
      const TFPoint &p = corners[i], &q = corners[(i + 1) % 4];
      // b + dir t = p + (q - p) u
      const TFPoint e = Sub(q, p), f = Sub(p, b);
      const double den = dir.X * e.Y - dir.Y * e.X;
      if (std::fabs(den) < 1e-12) continue;
      const double t = (f.X * e.Y - f.Y * e.X) / den, u = (f.X * dir.Y - f.Y * dir.X) / den;
      if (t < -1e-6 || t > D + 1e-6 || u < -1e-6 || u > 1.000001) continue;
      if (std::any_of(out.begin(), out.end(), [t](double o) { return std::fabs(o - t) < 1e-9; })) continue;
      out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::array<TFPoint, 4> BoxCorners(const TFPoint& at, double rot, double w, double h) {
    const double a = rot * kPi / 180, c = std::cos(a), s = std::sin(a);
    std::array<TFPoint, 4> out;
    const double xs[] = {-w / 2, w / 2, w / 2, -w / 2}, ys[] = {h / 2, h / 2, -h / 2, -h / 2};
    for (std::size_t i = 0; i < 4; ++i)
      out[i] = {at.X + xs[i] * c - ys[i] * s, at.Y + xs[i] * s + ys[i] * c, at.Z};
    return out;
  }
  /// The fit of a user-placed aligned text. A text across the line keeps
  /// its arrows inside when each end lies more than an arrow size from the
  /// text (1, the line broken round it), else they go outside (3); a text
  /// beside the line within its ends is weighed the same way by the part
  /// of the line it stands over; a text beyond an end leaves the arrows
  /// inside (2) unless three arrows reach the line's length (4).
  int FitMode129(double D, double T, const std::vector<double>& hits, const TFPoint& textPoint,
                 const TFPoint& b, const TFPoint& dir) const {
    if (hits.size() == 2) return hits[0] > asz_ && D - hits[1] > asz_ ? 1 : 3;
    const double along = Dot(Sub(textPoint, b), dir);
    if (along > 0 && along < D) return along - T / 2 > asz_ && D - (along + T / 2) > asz_ ? 1 : 3;
    return 3 * asz_ >= D ? 4 : 2;
  }
  /// The middle of a user-placed text at `at` lifted along `dir` off the
  /// line through `b` (direction `along`, length `D`): for DIMTAD
  /// "outside" towards `dir`, for "above" towards the side where `dir`
  /// leads above the line (left of an upright line); by the largest
  /// distance of a corner of the text's box from the line.
  static TFPoint Lift129(const TFPoint& at, double rot, double w, double h, int tad, const TFPoint& dir,
                         const TFPoint& b, const TFPoint& along, double D) {
    double side = 1;
    if (tad == pvAbove) {
      const TFPoint probe = Add(at, Mul(dir, D > 1e-6 ? D : 1024));
      if (std::fabs(along.X) <= 1e-6) {
        if (probe.X > b.X + 1e-6) side = -1;
      } else if (probe.Y < b.Y + (probe.X - b.X) * along.Y / along.X - 1e-6) {
        side = -1;
      }
    }
    double lift = 0;
    for (const TFPoint& c : BoxCorners(at, rot, w, h)) {
      const TFPoint rel = Sub(c, b);
      lift = std::max(lift, std::fabs(rel.X * along.Y - rel.Y * along.X));
    }
    return Add(at, Mul(dir, side * lift));
  }
  /// A user-placed text beyond an end of the line (modes 2 and 4): the
  /// line goes on from that end (past a stem of `stem`) to the foot of the
  /// text's middle, and from there a line runs to the text's box when the
  /// text stands off the line. Both take the end's visibility.
  void JoinUserText(const TFPoint& at, double rot, double w, double h, const TFPoint& a, const TFPoint& b,
                    const TFPoint& dir, double D, double stem, bool sd1, bool sd2) {
    const double along = Dot(Sub(at, b), dir);
    const bool nearA = along >= D;
    if (nearA ? sd1 : sd2) return;
    const TFPoint end = nearA ? a : b;
    const TFPoint foot = Add(b, Mul(dir, along));
    const TFPoint out = Unit(Sub(foot, end));
    if (Dist(foot, end) > stem + 1e-9) Line(Add(end, Mul(out, stem)), foot);
    // To the box's edge, along the way from the foot to the middle.
    const double off = Dist(foot, at);
    if (off <= 1e-9) return;
    const TFPoint to = Unit(Sub(at, foot));
    const std::vector<double> edge = TextBoxHits(at, rot, w, h, foot, to, off);
    if (!edge.empty() && edge.front() > 1e-9) Line(foot, Add(foot, Mul(to, edge.front())));
  }
  /// The text moved beside the near end `nearEnd` (away from `farEnd`):
  /// the dimension line goes on by `ext` (drawn when `drawExt`, a stem
  /// there already stands for it otherwise), then, when it is steeper than
  /// 15 degrees, a level landing line of an arrow size; the answer is the
  /// middle of the text.
  TFPoint TextOutside(const TFPoint& nearEnd, const TFPoint& farEnd, double ext, bool drawExt,
                      bool visible, double textW, const TciColorCAD& clrd, double lwd) {
    const TFPoint away = Unit(Sub(nearEnd, farEnd));
    const TFPoint end = Add(nearEnd, Mul(away, ext));
    const double sgn = end.X >= farEnd.X ? 1 : -1;
    auto extra = [&](const TFPoint& a, const TFPoint& b) {
      if (!visible) return;
      if (TciDXFLine* l = Line(a, b)) {
        l->SetColorCAD(clrd);
        l->SetLineWeight(lwd);
      }
    };
    if (drawExt) extra(nearEnd, end);
    const double dx = std::fabs(end.X - nearEnd.X), dy = std::fabs(end.Y - nearEnd.Y);
    const double t = dx < 1e-12 && dy < 1e-12 ? 0 : std::atan2(dy, dx) * 180 / kPi;
    TFPoint at = end;
    if (t > 15) {
      at = {end.X + sgn * asz_, end.Y, end.Z};
      extra(end, at);
    }
    return {at.X + sgn * (gap_ + textW / 2), at.Y, at.Z};
  }
  void AddText(const std::string& value, const TFPoint& p, double rot, double h) {
    if (value.empty()) return;
    auto* t = Make<TciDXFText>();
    t->Text = value;
    t->Height = h;
    t->Rotation = rot;
    // Centred on its point (middle alignment).
    t->HAlign = 4;
    t->Point = p;
    t->Point1 = p;
    t->SetColorCAD(st_->GetCLRT());
    if (TciDXFStyle* s = st_->GetTXSTY()) {
      t->StyleName = s->GetName();
      t->SetStyle(s);
    }
    if (Put(t)) t->Link(conv_);
  }
  TciDXFBlock* ArrowBlock(uint8_t kind) {
    const std::string name = GetNameByArrowType(GetArrowType(kind));
    if (name.empty()) return nullptr;
    TciDXFBlock* b = conv_->BlockByName(name);
    if (!b) {
      b = conv_->AddBlock(name);
      if (!b) return nullptr;
      FillArrowBlock(conv_, b, kind);
      conv_->LoadBlock(b);
    }
    return b;
  }
  TciDXFBlock* LineEndBlock() {
    TciDXFBlock* b = conv_->BlockByName(cnstDimLineEndBlock);
    if (b) return b;
    b = conv_->AddBlock(cnstDimLineEndBlock);
    if (!b) return nullptr;
    auto* l = new TciDXFLine;
    l->SetConverter(conv_);
    l->SetColorCAD(cnstColorCADByBlock);
    l->Point = {0, -1.0 / 3, 0};
    l->Point1 = {0, -1, 0};
    if (b->AddEntity(l) < 0) delete l;
    conv_->LoadBlock(b);
    return b;
  }
  /// The style's block of that end, else the built-in block of the kind.
  void Arrow(TciDXFBlock* b, uint8_t kind, const TFPoint& at, double angle) {
    if (!b) b = ArrowBlock(kind);
    Insert(b, at, angle, asz_);
  }
  void Insert(TciDXFBlock* b, const TFPoint& at, double angle, double scale) {
    if (!b || scale <= 0) return;
    auto* ins = Make<TciDXFInsert>();
    if (!ins->SetBlock(b)) {
      delete ins;
      return;
    }
    ins->Point = at;
    ins->Scale = {scale, scale, scale};
    ins->SetAngle(angle);
    ins->SetColorCAD(st_->GetCLRD());
    ins->SetLineWeight(st_->GetLWD());
    Put(ins);
  }

  TciDXFDimension* d_;
  TciDXFConverter* conv_;
  TciDXFBlock* block_;
  TciDXFDimensionStyle* st_;
  const TciRunMeasurer& measure_;
  double gap_ = 0, asz_ = 0, exo_ = 0, exe_ = 0, txt_ = 0;
};

void CollectDimensions(TciDXFEntity* e, std::vector<TciDXFDimension*>& out) {
  // Explicit stack: blocks may nest deep.
  std::vector<TciDXFEntity*> stack{e};
  while (!stack.empty()) {
    TciDXFEntity* cur = stack.back();
    stack.pop_back();
    if (auto* d = dynamic_cast<TciDXFDimension*>(cur)) {
      out.push_back(d);
      continue;
    }
    if (cur->IsInsert()) continue;
    for (int i = cur->GetCount() - 1; i >= 0; --i)
      if (TciDXFEntity* c = cur->GetEntity(i)) stack.push_back(c);
  }
}

}  // namespace

bool IsInternalDimension(const TciDXFDimension* d) {
  return d && (!d->GetBlock() || NameHasInternalMark(d->GetBlock()->GetName()));
}

std::string GetInternalBlockName(TciDXFConverter* conv) {
  if (!conv) return {};
  for (int n = 1; n < 1 << 30; ++n) {
    std::string name = "*ciDim" + std::to_string(n);
    if (!conv->BlockByName(name)) return name;
  }
  return {};
}

namespace {

/// The effective style; with `create` false nothing is added to the
/// drawing (a missing STANDARD leaves the library's defaults).
TciDXFDimensionProperties* ActualStyle(TciDXFDimension* d, TciDXFConverter* conv, bool create) {
  if (!d) return nullptr;
  TciDXFDimensionStyle* style = nullptr;
  TciDXFTable* t = conv ? conv->Table("DIMSTYLE", false) : nullptr;
  if (t) style = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName(d->DimStyleName));
  if (!style && create && conv) style = conv->DimensionStyleByName("STANDARD");
  if (!style && t) style = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName("STANDARD"));
  auto* p = new TciDXFDimensionProperties;
  p->SetConverter(conv);
  p->SetOwnerStyle(style);
  for (const auto& [code, value] : d->DStyle) ApplyOverride(p, conv, code, value);
  return p;
}

}  // namespace

TciDXFDimensionProperties* DimensionActualStyle(TciDXFDimension* d, TciDXFConverter* conv) {
  return ActualStyle(d, conv, true);
}

std::string DimensionText(const TciDXFDimension* d, TciDXFDimensionStyle* style, double length) {
  int dec = style ? style->GetDEC() : 4;
  dec = std::clamp(dec, 0, 8);
  const double lfac = style ? style->GetLFAC() : 1.0;
  const std::string measured = DoubleToStrF(length * lfac, dec, ',');
  if (d->Text.empty()) return measured;
  std::string s = d->Text;
  const std::size_t at = s.find("<>");
  if (at != std::string::npos) s.replace(at, 2, measured);
  return s;
}

bool GenerateDimensionBlock(TciDXFDimension* d, TciDXFConverter* conv, const TciRunMeasurer& measure) {
  if (!d || !conv) return false;
  if (d->DefPoint.X == d->TextPoint.X && d->DefPoint.Y == d->TextPoint.Y) return false;
  const int32_t flags = d->GetFlags() & ~(32 | 64);
  if (flags != 0 && flags != 1 && flags != 128 && flags != 129) return false;
  if (!IsInternalDimension(d)) return false;
  TciDXFBlock* block = d->GetBlock();
  if (block) {
    block->Clear(true);
  } else {
    const std::string name = GetInternalBlockName(conv);
    if (name.empty()) return false;
    block = conv->AddBlock(name);
    if (!block) return false;
    if (!d->SetBlock(block)) return false;
  }
  block->SetFlags(1);
  block->BasePoint = {0, 0, 0};
  std::unique_ptr<TciDXFDimensionProperties> style(DimensionActualStyle(d, conv));
  TGenerator(d, conv, block, style.get(), measure).Run();
  conv->LoadBlock(block);
  d->Point = {0, 0, 0};
  conv->Loads(d);
  return true;
}

int GenerateMissingDimensionBlocks(TciDXFConverter* conv) {
  if (!conv || !conv->Blocks()) return 0;
  std::vector<TciDXFDimension*> dims;
  CollectDimensions(conv->Blocks(), dims);
  int n = 0;
  for (TciDXFDimension* d : dims)
    if (!d->GetBlock() && GenerateDimensionBlock(d, conv)) ++n;
  return n;
}

int RegenerateInternalDimensionBlocks(TciDXFConverter* conv, const TciRunMeasurer& measure) {
  if (!conv || !conv->Blocks()) return 0;
  std::vector<TciDXFDimension*> dims;
  CollectDimensions(conv->Blocks(), dims);
  int n = 0;
  for (TciDXFDimension* d : dims)
    if (IsInternalDimension(d) && GenerateDimensionBlock(d, conv, measure)) ++n;
  return n;
}

// ---- XML ----

namespace {

/// How an override's DSTYLE value reads as an attribute of "Properties".
enum TOverrideKind { okDouble, okInt, okBool, okColor, okWeight, okArrow };
struct TOverrideAttr {
  int Code;
  const char* Name;
  TOverrideKind Kind;
};
const TOverrideAttr kOverrideAttrs[] = {
    {41, "DimAsz", okDouble},    {173, "DimSah", okBool},    {141, "DimCen", okDouble},
    {176, "DimClrD", okColor},   {177, "DimClrE", okColor},  {178, "DimClrT", okColor},
    {281, "DimSD1", okBool},     {282, "DimSD2", okBool},    {75, "DimSE1", okBool},
    {76, "DimSE2", okBool},      {271, "DimDec", okInt},     {44, "DimExe", okDouble},
    {42, "DimExo", okDouble},    {147, "DimGap", okDouble},  {144, "DimLFac", okDouble},
    {371, "DimLwD", okWeight},   {372, "DimLwE", okWeight},  {40, "DimScale", okDouble},
    {77, "DimTad", okInt},       {73, "DimTih", okBool},     {174, "DimTix", okInt},
    {74, "DimToh", okBool},      {140, "DimTxt", okDouble},  {342, "DimBlk", okArrow},
    {343, "DimBlk1", okArrow},   {344, "DimBlk2", okArrow},  {341, "DimRBlk", okArrow},
};

const TOverrideAttr* OverrideByCode(int code) {
  for (const TOverrideAttr& a : kOverrideAttrs)
    if (a.Code == code) return &a;
  return nullptr;
}

const TOverrideAttr* OverrideByName(const std::string& name) {
  for (const TOverrideAttr& a : kOverrideAttrs)
    if (modeltext::SameText(a.Name, name)) return &a;
  return nullptr;
}

/// The name of the block whose record has this handle ("" when none).
std::string ArrowBlockName(TciDXFConverter* conv, double handle) {
  TciDXFBlock* b = BlockByRecordHandle(conv, handle);
  return b ? b->GetName() : std::string();
}

std::string OverrideText(const TOverrideAttr& a, double v) {
  using namespace modeltext;
  switch (a.Kind) {
    case okInt: return std::to_string(long(v));
    case okBool: return v != 0 ? "1" : "0";
    case okColor: return ColorToText(MakeColorCAD(acIndexColor, uint32_t(int32_t(v))));
    case okWeight: return DoubleText(v > 0 ? v / 100.0 : v);
    default: return DoubleText(v);
  }
}

bool OverrideValue(const TOverrideAttr& a, const std::string& text, double& v) {
  using namespace modeltext;
  switch (a.Kind) {
    case okInt: {
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end || n < -2147483647L - 1 || n > 2147483647L) return false;
      v = double(n);
      return true;
    }
    case okBool:
      if (text != "0" && text != "1") return false;
      v = text == "1" ? 1 : 0;
      return true;
    case okColor: {
      TciColorCAD c;
      if (!TextToColor(text, c)) return false;
      v = c.Active == acIndexColor ? double(int32_t(c.Color)) : double(ConvertColorCADToIndexColor(c, true));
      return true;
    }
    case okWeight: {
      double mm;
      if (!TextDouble(text, mm)) return false;
      v = mm > 0 ? std::round(mm * 100) : mm;
      return true;
    }
    default: return TextDouble(text, v);
  }
}

void SetOverride(std::vector<std::pair<int, double>>& list, int code, double v) {
  for (auto& [c, value] : list)
    if (c == code) {
      value = v;
      return;
    }
  list.emplace_back(code, v);
}

}  // namespace

int TciDXFDimension::ToXMLNode(TciNode* node, uint32_t modes) {
  using namespace modeltext;
  int n = TciDXFInsert::ToXMLNode(node, modes);
  const bool help = modes & xmCallHelp;
  TciDXFConverter* conv = GetConverter();
  node->AddAttribNV("DimStyle", help ? std::string() : DimStyleName);
  ++n;
  if (!DStyle.empty() || !arrowNames_.empty() || help) {
    // The overrides under the dimension variables' names (arrow blocks by
    // name); DSTYLE codes without a name of their own as "code=value" pairs
    // in "DStyle". A named override that follows one without a name is
    // also listed there by its bare code, at its place, so that the
    // overrides read back in their order.
    TciNode* props = node->AddChildNV("Properties", "");
    std::string rest;
    auto list = [&rest](const std::string& item) { rest += (rest.empty() ? "" : "; ") + item; };
    for (const auto& [code, value] : DStyle) {
      const TOverrideAttr* a = OverrideByCode(code);
      if (!a) {
        list(std::to_string(code) + "=" + DoubleText(value));
        continue;
      }
      if (props->HasAttribute(a->Name)) continue;
      std::string text;
      if (a->Kind != okArrow) {
        text = OverrideText(*a, value);
      } else {
        text = ArrowBlockName(conv, value);
        for (const auto& [c, name] : arrowNames_)
          if (c == code && text.empty()) text = name;
        if (text.empty()) continue;
      }
      props->AddAttribNV(a->Name, text);
      if (!rest.empty()) list(std::to_string(code));
    }
    for (const auto& [code, name] : arrowNames_)
      if (const TOverrideAttr* a = OverrideByCode(code); a && !props->HasAttribute(a->Name))
        props->AddAttribNV(a->Name, name);
    if (!rest.empty() || help) props->AddAttribNV("DStyle", rest);
    ++n;
  }
  const std::pair<const char*, const TFPoint*> points[] = {
      {"DefPoint", &DefPoint},        {"LinDefPoint1", &DefPoint3}, {"LinDefPoint2", &DefPoint4},
      {"MiddlePoint", &TextPoint},    {"ArcDefPoint", &DefPoint6},  {"RadDefPoint", &DefPoint5}};
  for (const auto& [pn, p] : points) node->AddAttribNV(pn, help ? std::string() : PointText(*p));
  node->AddAttribNV("Text", Text);
  node->AddAttribNV("ActualMeasurement", DoubleText(Measurement));
  node->AddAttribNV("TextRotation", DoubleText(TextRotation));
  node->AddAttribNV("RotationAngle", DoubleText(RotationAngle));
  n += int(std::size(points)) + 4;
  // The arrow kind and size the dimension draws with (its style and
  // overrides); nothing is added to the drawing to answer them.
  std::unique_ptr<TciDXFDimensionProperties> actual(ActualStyle(this, conv, false));
  TciDimStyle defaults;
  const uint8_t kind = actual ? actual->GetDIMBLKT() : uint8_t(defaults.Blk);
  const double size = actual ? actual->GetASZ() : defaults.Asz;
  node->AddAttribNV("ArrowType", std::to_string(int(GetArrowByte(kind))));
  node->AddAttribNV("ArrowSize", DoubleText(size));
  return n + 2;
}

int TciDXFDimension::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                 TciNode* report) {
  using namespace modeltext;
  int r = TciDXFInsert::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (isChild) {
    if (name != "Properties") return -1;
    std::vector<std::pair<int, double>> read;
    std::vector<std::pair<int, std::string>> arrows;
    TciDXFConverter* conv = GetConverter();
    for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
      TciNodeSample* a = node->GetAttribNode(i);
      const std::string an = a->GetName(), av = AttrText(a);
      if (an == "Name") continue;
      if (const TOverrideAttr* o = OverrideByName(an)) {
        if (o->Kind == okArrow) {
          // Linked by name once the whole drawing is read.
          if (av.empty()) continue;
          arrows.emplace_back(o->Code, av);
          SetOverride(read, o->Code, 0);
          continue;
        }
        double value;
        if (!OverrideValue(*o, av, value)) return 1;
        SetOverride(read, o->Code, value);
        continue;
      }
      if (an == "DStyle") {
        // "code=value" pairs separated by ";"; a bare code moves an
        // override read before it (a named one) to this place.
        std::size_t at = 0;
        while (at < av.size()) {
          std::size_t end = av.find(';', at);
          if (end == std::string::npos) end = av.size();
          const std::string item = av.substr(at, end - at);
          const std::size_t eq = item.find('=');
          char* stop = nullptr;
          const std::string codeText = item.substr(0, eq);
          const long code = std::strtol(codeText.c_str(), &stop, 10);
          if (codeText.find_first_not_of(' ') == std::string::npos || *stop || code < 1 || code > 32767) return 1;
          if (eq == std::string::npos) {
            auto it = std::find_if(read.begin(), read.end(), [code](const auto& o) { return o.first == code; });
            if (it == read.end()) return 1;
            const std::pair<int, double> moved = *it;
            read.erase(it);
            read.push_back(moved);
          } else {
            double value;
            if (!TextDouble(item.substr(eq + 1), value)) return 1;
            SetOverride(read, int(code), value);
          }
          at = end + 1;
        }
        continue;
      }
      if (an == "DIMTXSTY") {
        // A text style by name: its handle, as the DSTYLE data gives it.
        TciDXFTable* t = conv ? conv->Table("STYLE", false) : nullptr;
        if (TciDXFEntity* st = t ? t->FindEntByName(av) : nullptr) SetOverride(read, 340, double(st->GetHandle()));
        continue;
      }
      // The record's variables that are no overrides.
      if (an == "DimAlt" || an == "DimAltF" || an == "DimAPost" || an == "DimPost") continue;
      TciListObject::AddErrorUnsupported(report, false, a);
    }
    DStyle = std::move(read);
    arrowNames_ = std::move(arrows);
    return 0;
  }
  const std::pair<const char*, TFPoint*> points[] = {
      {"DefPoint", &DefPoint},     {"LinDefPoint1", &DefPoint3}, {"LinDefPoint2", &DefPoint4},
      {"MiddlePoint", &TextPoint}, {"ArcDefPoint", &DefPoint6},  {"RadDefPoint", &DefPoint5}};
  for (const auto& [pn, p] : points)
    if (name == pn) return modeltext::TextPoint(v, *p) ? 0 : 1;
  if (name == "DimStyle") {
    DimStyleName = v;
    return 0;
  }
  if (name == "Text") {
    Text = v;
    return 0;
  }
  double* value = name == "ActualMeasurement" ? &Measurement
                  : name == "TextRotation"    ? &TextRotation
                  : name == "RotationAngle"   ? &RotationAngle
                                              : nullptr;
  if (value) return TextDouble(v, *value) ? 0 : 1;
  if (name == "ArrowSize") {
    // Taken as an override when it differs from what the style gives (the
    // overrides' own "DimAsz", read after it, wins).
    double size;
    if (!TextDouble(v, size)) return 1;
    std::unique_ptr<TciDXFDimensionProperties> actual(ActualStyle(this, GetConverter(), false));
    const double current = actual ? actual->GetASZ() : TciDimStyle{}.Asz;
    if (std::fabs(size) != current) SetOverride(DStyle, 41, std::fabs(size));
    return 0;
  }
  if (name == "ArrowType") {
    // Answered from the style and the arrow overrides; a value outside
    // -1..20 is ignored, as any other.
    char* end = nullptr;
    std::strtol(v.c_str(), &end, 10);
    return v.empty() || *end ? 1 : 0;
  }
  return -1;
}

void TciDXFDimension::Link(TciDXFConverter* conv) {
  TciDXFInsert::Link(conv);
  if (arrowNames_.empty() || !conv) return;
  for (const auto& [code, name] : arrowNames_) {
    TciDXFBlock* b = conv->BlockByName(name);
    TciDXFBlockRecord* rec = b ? b->GetBlockRecord() : nullptr;
    if (rec && rec->GetHandle() == 0) conv->SetHandle(rec);
    if (rec && rec->GetHandle() != 0) {
      SetOverride(DStyle, code, double(rec->GetHandle()));
    } else {
      const int gone = code;
      DStyle.erase(std::remove_if(DStyle.begin(), DStyle.end(), [gone](const auto& o) { return o.first == gone; }),
                   DStyle.end());
    }
  }
  arrowNames_.clear();
}

// ---- Variables ----
//
// The overrides stay the DSTYLE pairs the readers give (the form XML keeps
// in their order); a getter asks the style those pairs make, a setter
// writes a pair.

namespace {

using TActual = std::unique_ptr<TciDXFDimensionProperties>;

TActual Actual(TciDXFDimension* d) { return TActual(ActualStyle(d, d->GetConverter(), false)); }

void DropOverride(std::vector<std::pair<int, double>>& list, int code) {
  list.erase(std::remove_if(list.begin(), list.end(), [code](const auto& o) { return o.first == code; }),
             list.end());
}

int ArrowCode(TciDimNameVal slot) {
  return slot == vnDIMBLK ? 342 : slot == vnDIMBLK1 ? 343 : slot == vnDIMBLK2 ? 344 : 341;
}

/// The DSTYLE value naming an entity: its handle, given one when it has
/// none; 0 for none.
double HandleValue(TciDXFConverter* conv, TciDXFEntity* e) {
  if (!e) return 0;
  if (e->GetHandle() == 0 && conv) conv->SetHandle(e);
  return double(e->GetHandle());
}

/// `GetArrowType` of a byte: 255 stays, 0..20 are kinds, the rest is 0.
uint8_t ArrowKindOfByte(uint8_t b) { return b == 255 || b <= 20 ? b : 0; }

/// The DSTYLE codes with a variable of their own.
bool NamedCode(int code) {
  static const int named[] = {40,  41,  42,  44,  73,  74,  75,  76,  77,  140, 141, 144, 147, 173, 174,
                              176, 177, 178, 271, 281, 282, 340, 341, 342, 343, 344, 371, 372};
  return std::find(std::begin(named), std::end(named), code) != std::end(named);
}

/// The arrow block of a slot with DIMBLK's as fallback (the slot alone for
/// DIMBLK itself).
TciDXFBlock* ArrowBlock(TciDXFDimension* d, TciDimNameVal slot) {
  TActual a = Actual(d);
  switch (slot) {
    case vnDIMBLK: return a->GetDIMBLK();
    case vnDIMBLK1: return a->GetDIMBLK1();
    case vnDIMBLK2: return a->GetDIMBLK2();
    default: return a->GetDIMLDRBLK();
  }
}

void SetArrowBlock(TciDXFDimension* d, TciDimNameVal slot, TciDXFBlock* b) {
  SetOverride(d->DStyle, ArrowCode(slot), HandleValue(d->GetConverter(), b ? b->GetBlockRecord() : nullptr));
}

void SetArrowKind(TciDXFDimension* d, TciDimNameVal slot, uint8_t kind) {
  if (kind == 255) {
    DropOverride(d->DStyle, ArrowCode(slot));
    return;
  }
  TciDXFConverter* conv = d->GetConverter();
  if (kind == 19 || !conv) return;
  // The style's own machinery finds or makes the block of the kind.
  TActual a = Actual(d);
  a->SetArrowTypeEx(kind, slot);
  if (TciDXFBlock* b = a->GetBlocks(slot)) SetArrowBlock(d, slot, b);
}

}  // namespace

#define CI_DIM_DOUBLE(Get, Set, Var, Code)                         \
  double TciDXFDimension::Get() { return Actual(this)->Var(); }   \
  void TciDXFDimension::Set(double v) { SetOverride(DStyle, Code, v); }
CI_DIM_DOUBLE(GetArrowSize, SetArrowSize, GetASZ, 41)
CI_DIM_DOUBLE(GetExtLineExt, SetExtLineExt, GetEXE, 44)
CI_DIM_DOUBLE(GetExtLineOffset, SetExtLineOffset, GetEXO, 42)
CI_DIM_DOUBLE(GetTextOffset, SetTextOffset, GetGAP, 147)
CI_DIM_DOUBLE(GetTextHeight, SetTextHeight, GetTXT, 140)
CI_DIM_DOUBLE(GetMeasurementsScale, SetMeasurementsScale, GetLFAC, 144)
#undef CI_DIM_DOUBLE

#define CI_DIM_INT(Get, Set, Var, Code)                            \
  int32_t TciDXFDimension::Get() { return Actual(this)->Var(); }  \
  void TciDXFDimension::Set(int32_t v) { SetOverride(DStyle, Code, v); }
CI_DIM_INT(GetPrecision, SetPrecision, GetDEC, 271)
CI_DIM_INT(GetForceText, SetForceText, GetTIX, 174)
CI_DIM_INT(GetTextPosVert, SetTextPosVert, GetTAD, 77)
#undef CI_DIM_INT

bool TciDXFDimension::GetDIMSAH() { return Actual(this)->GetDIMSAH(); }
void TciDXFDimension::SetDIMSAH(bool v) { SetOverride(DStyle, 173, v ? 1 : 0); }
bool TciDXFDimension::GetDIMSD1() { return Actual(this)->GetDIMSD1(); }
void TciDXFDimension::SetDIMSD1(bool v) { SetOverride(DStyle, 281, v ? 1 : 0); }
bool TciDXFDimension::GetDIMSD2() { return Actual(this)->GetDIMSD2(); }
void TciDXFDimension::SetDIMSD2(bool v) { SetOverride(DStyle, 282, v ? 1 : 0); }
bool TciDXFDimension::GetDIMSE1() { return Actual(this)->GetDIMSE1(); }
void TciDXFDimension::SetDIMSE1(bool v) { SetOverride(DStyle, 75, v ? 1 : 0); }
bool TciDXFDimension::GetDIMSE2() { return Actual(this)->GetDIMSE2(); }
void TciDXFDimension::SetDIMSE2(bool v) { SetOverride(DStyle, 76, v ? 1 : 0); }
bool TciDXFDimension::GetDIMTIH() { return Actual(this)->GetDIMTIH(); }
void TciDXFDimension::SetDIMTIH(bool v) { SetOverride(DStyle, 73, v ? 1 : 0); }
bool TciDXFDimension::GetDIMTOH() { return Actual(this)->GetDIMTOH(); }
void TciDXFDimension::SetDIMTOH(bool v) { SetOverride(DStyle, 74, v ? 1 : 0); }

int TciDXFDimension::GetTextAlign() { return Actual(this)->GetTextAlign(); }
void TciDXFDimension::SetTextAlign(int t) {
  const bool split = t == 1 || t == 2;
  SetDIMTIH(!split);
  SetDIMTOH(!split || t == 2);
}

TciDXFStyle* TciDXFDimension::GetTextStyle() { return Actual(this)->GetTXSTY(); }
void TciDXFDimension::SetTextStyle(TciDXFStyle* s) { SetOverride(DStyle, 340, HandleValue(GetConverter(), s)); }

TciColorCAD TciDXFDimension::GetDIMCLRD() { return Actual(this)->GetCLRD(); }
void TciDXFDimension::SetDIMCLRD(const TciColorCAD& c) { SetOverride(DStyle, 176, ConvertColorCADToIndexColor(c, false)); }
TciColorCAD TciDXFDimension::GetDIMCLRE() { return Actual(this)->GetCLRE(); }
void TciDXFDimension::SetDIMCLRE(const TciColorCAD& c) { SetOverride(DStyle, 177, ConvertColorCADToIndexColor(c, false)); }
TciColorCAD TciDXFDimension::GetDIMCLRT() { return Actual(this)->GetCLRT(); }
void TciDXFDimension::SetDIMCLRT(const TciColorCAD& c) { SetOverride(DStyle, 178, ConvertColorCADToIndexColor(c, false)); }

double TciDXFDimension::GetDIMLWD() { return Actual(this)->GetLWD(); }
void TciDXFDimension::SetDIMLWD(double mm) { SetOverride(DStyle, 371, ConvertLineWeightToDXF(mm)); }
double TciDXFDimension::GetDIMLWE() { return Actual(this)->GetLWE(); }
void TciDXFDimension::SetDIMLWE(double mm) { SetOverride(DStyle, 372, ConvertLineWeightToDXF(mm)); }

TciDXFBlock* TciDXFDimension::GetDIMBLK() { return ArrowBlock(this, vnDIMBLK); }
void TciDXFDimension::SetDIMBLK(TciDXFBlock* b) { SetArrowBlock(this, vnDIMBLK, b); }
TciDXFBlock* TciDXFDimension::GetDIMBLK1() { return ArrowBlock(this, vnDIMBLK1); }
void TciDXFDimension::SetDIMBLK1(TciDXFBlock* b) { SetArrowBlock(this, vnDIMBLK1, b); }
TciDXFBlock* TciDXFDimension::GetDIMBLK2() { return ArrowBlock(this, vnDIMBLK2); }
void TciDXFDimension::SetDIMBLK2(TciDXFBlock* b) { SetArrowBlock(this, vnDIMBLK2, b); }
TciDXFBlock* TciDXFDimension::GetDIMLDRBLK() { return ArrowBlock(this, vnDIMLRBLK); }
void TciDXFDimension::SetDIMLDRBLK(TciDXFBlock* b) { SetArrowBlock(this, vnDIMLRBLK, b); }

uint8_t TciDXFDimension::GetDIMBLKT() { return Actual(this)->GetDIMBLKT(); }
void TciDXFDimension::SetDIMBLKT(uint8_t kind) { SetArrowKind(this, vnDIMBLK, kind); }
uint8_t TciDXFDimension::GetDIMBLK1T() { return Actual(this)->GetDIMBLK1T(); }
void TciDXFDimension::SetDIMBLK1T(uint8_t kind) { SetArrowKind(this, vnDIMBLK1, kind); }
uint8_t TciDXFDimension::GetDIMBLK2T() { return Actual(this)->GetDIMBLK2T(); }
void TciDXFDimension::SetDIMBLK2T(uint8_t kind) { SetArrowKind(this, vnDIMBLK2, kind); }
uint8_t TciDXFDimension::GetDIMLDRBLKT() { return Actual(this)->GetDIMLDRBLKT(); }
void TciDXFDimension::SetDIMLDRBLKT(uint8_t kind) { SetArrowKind(this, vnDIMLRBLK, kind); }
uint8_t TciDXFDimension::GetDimArrowType1() { return Actual(this)->GetDimArrowType1(); }
uint8_t TciDXFDimension::GetDimArrowType2() { return Actual(this)->GetDimArrowType2(); }

void TciDXFDimension::SetDimArrowType1(uint8_t kind) {
  if (!GetDIMSAH()) SetDIMBLK2T(GetDIMBLKT());
  SetDIMSAH(true);
  SetDIMBLK1T(kind);
  if (GetDIMBLK1T() == 0) SetDIMBLKT(0);
}

void TciDXFDimension::SetDimArrowType2(uint8_t kind) {
  if (!GetDIMSAH()) SetDIMBLK1T(GetDIMBLKT());
  SetDIMSAH(true);
  SetDIMBLK2T(kind);
  if (GetDIMBLK2T() == 0) SetDIMBLKT(0);
}

void TciDXFDimension::SetArrowType(uint8_t b) { SetDIMBLKT(ArrowKindOfByte(b)); }
void TciDXFDimension::SetArrowType1(uint8_t b) { SetDimArrowType1(ArrowKindOfByte(b)); }
void TciDXFDimension::SetArrowType2(uint8_t b) { SetDimArrowType2(ArrowKindOfByte(b)); }
void TciDXFDimension::SetArrowTypeL(uint8_t b) { SetDIMLDRBLKT(ArrowKindOfByte(b)); }

void TciDXFDimension::SetStyle(TciDXFDimensionStyle* style) {
  DimStyleName = style ? style->GetName() : std::string();
  DStyle.clear();
  arrowNames_.clear();
}

bool TciDXFDimension::GetExtData(TciCADExtendedData& data) {
  if (DStyle.empty()) return false;
  TActual a = Actual(this);
  const bool unnamed = std::any_of(DStyle.begin(), DStyle.end(), [](const auto& o) { return !NamedCode(o.first); });
  if (a->GetPropertiesInit() == 0 && !unnamed) return false;
  data.AddString(1001, "ACAD", 1001);
  data.AddString(1000, "DSTYLE", 1000);
  data.AddString(1002, "{", 1002);
  a->GetExtData(data);
  // Codes this library has no variable for go on as the file gave them,
  // typed by their group: reals, handles, else integers.
  for (const auto& [code, value] : DStyle) {
    if (NamedCode(code)) continue;
    data.AddInt16(1070, int16_t(code), 1070);
    if ((code >= 40 && code <= 59) || (code >= 140 && code <= 149))
      data.AddDouble(1040, value, 1040);
    else if (code >= 340 && code <= 349)
      data.AddInt64(1005, value >= 1 && value <= 9.2e18 ? int64_t(value) : 0, 1005);
    else
      data.AddInt16(1070, int16_t(std::clamp(value, -32768.0, 32767.0)), 1070);
  }
  data.AddString(1002, "}", 1002);
  return true;
}

void RegisterDimensionClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFDimension::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFDimension); });
    AddClass(TciDXFAcadTable::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFAcadTable); });
  });
}

}  // namespace cadlib
