#include "cadlib/model/ci_dimensions.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "cadlib/base/ci_fast_cast.h"
#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/base/ci_text.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/xml/ci_xml.h"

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

/// The block record of this handle; null for none.
TciDXFEntity* RecordByHandle(TciDXFConverter* conv, double handle) {
  if (!conv || !(handle >= 1) || handle > 1.8e19) return nullptr;
  TciDXFBlockRecords* recs = conv->BlockRecords(false);
  return recs ? recs->FindEntByHandle(uint64_t(handle), false) : nullptr;
}

/// The block whose record has this handle: among the records, else
/// among the blocks (a drawing without BLOCK_RECORD table); null for none.
TciDXFBlock* BlockByRecordHandle(TciDXFConverter* conv, double handle) {
  if (!conv || !(handle >= 1) || handle > 1.8e19) return nullptr;
  const uint64_t h = uint64_t(handle);
  if (TciDXFEntity* r = RecordByHandle(conv, handle)) return conv->BlockByName(r->GetName());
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
      // Handle 0 is "no block"; a record whose block is not read yet is
      // linked by name once the drawing is; a handle the drawing does not
      // hold changes nothing.
      if (b || v == 0) p->SetBlocks(slot, b);
      else if (TciDXFEntity* r = RecordByHandle(conv, v)) p->SetBlockName(slot, r->GetName());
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
    // The dimension line runs through the definition point, along the
    // rotation (rotated kinds) or the origins (aligned); each extension
    // line starts DIMEXO off its origin and passes the line by DIMEXE. The
    // definition point is mostly the second origin's foot on that line; a
    // file may keep it elsewhere on the line (ezdxf writes the location the
    // line was asked through), and the feet are then taken on the line.
    const TFPoint along = d_->DimType() == 0 ? TFPoint{std::cos(d_->RotationAngle * kPi / 180),
                                                       std::sin(d_->RotationAngle * kPi / 180), 0}
                                             : Unit(Sub(l2, l1));
    auto foot = [&](const TFPoint& p) { return Add(def, Mul(along, Dot(Sub(p, def), along))); };
    TFPoint dir, footA = def, footB = def;
    const bool offLine = Dist(def, l2) > 1e-6 && Dot(along, along) > 0 &&
                         std::fabs(Dot(Unit(Sub(def, l2)), along)) > 1e-9;
    if (offLine) {
      footA = foot(l2);
      footB = foot(l1);
      const TFPoint offA = Sub(footA, l2), offB = Sub(footB, l1);
      dir = Dot(offA, offA) > 1e-18 ? Unit(offA) : Dot(offB, offB) > 1e-18 ? Unit(offB) : TFPoint{};
    } else if (Dist(def, l2) > 1e-6) {
      dir = Unit(Sub(def, l2));
      footB = Add(l1, Mul(dir, Dot(Sub(def, l1), dir)));
    } else {
      // The second origin lies on the dimension line: the extension lines
      // have no length.
      footB = foot(l1);
      const TFPoint off = Sub(footB, l1);
      dir = Dot(off, off) > 1e-18 ? Unit(Mul(off, -1)) : TFPoint{};
    }
    const TFPoint startA = footA, startB = footB;
    const bool hasExt = Dot(dir, dir) > 0;
    TciDXFLine* extA = nullptr;
    TciDXFLine* extB = nullptr;
    if (hasExt) {
      if (!st_->GetDIMSE1()) extA = Line(Add(l2, Mul(dir, exo_)), Add(footA, Mul(dir, exe_)));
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
    if (auto* d = FastCast<TciDXFDimension>(cur)) {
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

/// The style a dimension names (STANDARD when it names none, or none the
/// drawing holds); with `create` a missing STANDARD is made.
TciDXFDimensionStyle* NamedStyle(const TciDXFDimension* d, TciDXFConverter* conv, bool create) {
  TciDXFDimensionStyle* style = nullptr;
  TciDXFTable* t = conv ? conv->Table("DIMSTYLE", false) : nullptr;
  if (t) style = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName(d->DimStyleName));
  if (!style && create && conv) style = conv->DimensionStyleByName("STANDARD");
  if (!style && t) style = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName("STANDARD"));
  return style;
}

/// What a dimension answers: its effective style, else the library's
/// defaults (nothing is added to the drawing to answer).
TciDXFDimensionStyle* Effective(TciDXFDimension* d) {
  if (TciDXFDimensionStyle* s = d->GetEffectiveStyle()) return s;
  static TciDXFDimensionStyle defaults;
  return &defaults;
}

}  // namespace

TciDXFDimensionProperties* DimensionActualStyle(TciDXFDimension* d, TciDXFConverter* conv) {
  if (!d) return nullptr;
  auto* p = new TciDXFDimensionProperties;
  p->SetConverter(conv);
  if (TciDXFDimensionProperties* own = d->GetProperties()) p->AssignEntity(*own);
  else p->SetOwnerStyle(NamedStyle(d, conv, true));
  return p;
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
  // A dimension without overrides draws with its style (STANDARD, made
  // when missing, for none); the library's defaults without either.
  TciDXFDimensionStyle* style = d->GetProperties() ? d->GetProperties() : NamedStyle(d, conv, true);
  if (!style) style = Effective(d);
  TGenerator(d, conv, block, style, measure).Run();
  conv->LoadBlock(block);
  // The block holds the dimension where it is drawn.
  d->Point = {0, 0, 0};
  d->Scale = {1, 1, 1};
  d->SetAngle(0);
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

// ---- Overrides ----
//
// The override properties are the one place of a dimension's overridden
// variables; the dimension's style is the one its name gives, and the
// properties answer from it (their owner follows the name).

namespace {

/// The DSTYLE codes with a variable of their own.
bool NamedCode(int code) {
  static const int named[] = {40,  41,  42,  44,  73,  74,  75,  76,  77,  140, 141, 144, 147, 173, 174,
                              176, 177, 178, 271, 281, 282, 340, 341, 342, 343, 344, 371, 372};
  return std::find(std::begin(named), std::end(named), code) != std::end(named);
}

}  // namespace

TciDXFDimension::TciDXFDimension() = default;
TciDXFDimension::~TciDXFDimension() = default;

TciDXFDimensionProperties* TciDXFDimension::BoundProperties() {
  if (!props_) return nullptr;
  TciDXFDimensionStyle* style = NamedStyle(this, GetConverter(), false);
  if (style && props_->GetOwnerStyle() != style) props_->SetOwnerReference(style);
  return props_.get();
}

TciDXFDimensionProperties* TciDXFDimension::GetProperties() { return BoundProperties(); }

TciDXFDimensionProperties* TciDXFDimension::GetActualDimStyle() {
  if (!props_) {
    props_ = std::make_unique<TciDXFDimensionProperties>();
    props_->SetConverter(GetConverter());
    props_->SetOwnerStyle(NamedStyle(this, GetConverter(), false));
  }
  return BoundProperties();
}

TciDXFDimensionStyle* TciDXFDimension::GetEffectiveStyle() {
  if (TciDXFDimensionProperties* p = BoundProperties()) return p;
  return NamedStyle(this, GetConverter(), false);
}

void TciDXFDimension::CopyProperties(TciDXFDimension* other) {
  if (other == this) return;
  TciDXFDimensionProperties* source = other ? other->GetProperties() : nullptr;
  props_.reset();
  UnnamedDStyle = other ? other->UnnamedDStyle : std::vector<std::pair<int, double>>{};
  if (!source) return;
  props_ = std::make_unique<TciDXFDimensionProperties>();
  props_->SetConverter(GetConverter());
  props_->AssignEntity(*source);
  // This dimension's style answers for what is not overridden.
  BoundProperties();
}

void TciDXFDimension::ApplyDStyle(const std::vector<std::pair<int, double>>& pairs) {
  for (const auto& [code, value] : pairs) {
    if (NamedCode(code)) ApplyOverride(GetActualDimStyle(), GetConverter(), code, value);
    else UnnamedDStyle.emplace_back(code, value);
  }
}

void TciDXFDimension::SetStyle(TciDXFDimensionStyle* style) {
  DimStyleName = style ? style->GetName() : std::string();
  if (props_) props_->SetOwnerStyle(style);
  UnnamedDStyle.clear();
}

TciDXFEntity* TciDXFDimension::GetAssociatedObject() const {
  TciDXFConverter* conv = assoc_ ? GetConverter() : nullptr;
  // The register of handles is rebuilt after any entity of the drawing
  // went, so a freed entity cannot be found there.
  return conv && conv->FindObjByHandle(assocHandle_) == assoc_ ? assoc_ : nullptr;
}

void TciDXFDimension::SetAssociatedObject(TciDXFEntity* e) {
  assoc_ = e;
  assocHandle_ = e ? e->GetHandle() : 0;
}

void TciDXFDimension::SetConverter(TciDXFConverter* c) {
  TciDXFInsert::SetConverter(c);
  if (props_) props_->SetConverter(c);
}

void TciDXFDimension::Link(TciDXFConverter* conv) {
  TciDXFInsert::Link(conv);
  if (!props_ || !conv) return;
  props_->SetConverter(conv);
  props_->Link(conv);
  BoundProperties();
}

bool TciDXFDimension::GetExtData(TciCADExtendedData& data) {
  TciDXFDimensionProperties* p = GetProperties();
  const bool named = p && p->GetPropertiesInit() != 0;
  if (!named && UnnamedDStyle.empty()) return false;
  if (named) {
    // The records and styles the data names by handle get one when they
    // have none.
    TciDXFConverter* conv = GetConverter();
    auto give = [conv](TciDXFEntity* e) {
      if (e && conv && e->GetHandle() == 0) conv->SetHandle(e);
    };
    for (TciDimNameVal n : {vnDIMBLK, vnDIMBLK1, vnDIMBLK2, vnDIMLRBLK})
      if (TciDXFBlock* b = p->GetBlocks(n)) give(b->GetBlockRecord());
    give(p->GetTXSTY());
  }
  data.AddString(1001, "ACAD", 1001);
  data.AddString(1000, "DSTYLE", 1000);
  data.AddString(1002, "{", 1002);
  if (named) p->GetExtData(data);
  // Codes this library has no variable for go on as the file gave them,
  // typed by their group: reals, handles, else integers.
  for (const auto& [code, value] : UnnamedDStyle) {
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

// ---- XML ----

int TciDXFDimension::ToXMLNode(TciNode* node, uint32_t modes) {
  using namespace modeltext;
  int n = TciDXFInsert::ToXMLNode(node, modes);
  const bool help = modes & xmCallHelp;
  node->AddAttribNV("DimStyle", help ? std::string() : DimStyleName);
  ++n;
  TciDXFDimensionProperties* p = GetProperties();
  if ((p && p->GetPropertiesInit() != 0) || !UnnamedDStyle.empty() || help) {
    // The overridden variables under the style's names; DSTYLE codes
    // without a variable as "code=value" pairs in "DStyle".
    TciNode* props = node->AddChildNV("Properties", "");
    if (p) p->ToXMLAsProperties(props, modes);
    std::string rest;
    for (const auto& [code, value] : UnnamedDStyle)
      rest += (rest.empty() ? "" : "; ") + std::to_string(code) + "=" + DoubleText(value);
    if (!rest.empty() || help) props->AddAttribNV("DStyle", rest);
    ++n;
  }
  const std::pair<const char*, const TFPoint*> points[] = {
      {"DefPoint", &DefPoint},        {"LinDefPoint1", &DefPoint3}, {"LinDefPoint2", &DefPoint4},
      {"MiddlePoint", &TextPoint},    {"ArcDefPoint", &DefPoint6},  {"RadDefPoint", &DefPoint5}};
  for (const auto& [pn, pt] : points) node->AddAttribNV(pn, help ? std::string() : PointText(*pt));
  node->AddAttribNV("Text", Text);
  node->AddAttribNV("ActualMeasurement", DoubleText(Measurement));
  node->AddAttribNV("TextRotation", DoubleText(TextRotation));
  node->AddAttribNV("RotationAngle", DoubleText(RotationAngle));
  n += int(std::size(points)) + 4;
  // The arrow kind and size the dimension draws with (its style and
  // overrides); nothing is added to the drawing to answer them.
  node->AddAttribNV("ArrowType", std::to_string(int(GetArrowByte(Effective(this)->GetDIMBLKT()))));
  node->AddAttribNV("ArrowSize", DoubleText(Effective(this)->GetASZ()));
  return n + 2;
}

namespace {

/// "code=value" pairs separated by ";" (the codes without a variable, and
/// any other); a bare code of a variable (an older form's mark of order)
/// is passed over. False for a wrong item.
bool ReadDStyleList(const std::string& text, std::vector<std::pair<int, double>>& pairs) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const std::size_t eq = item.find('=');
    char* stop = nullptr;
    const std::string codeText = item.substr(0, eq);
    const long code = std::strtol(codeText.c_str(), &stop, 10);
    if (codeText.find_first_not_of(' ') == std::string::npos || *stop || code < 1 || code > 32767) return false;
    if (eq == std::string::npos) {
      if (!NamedCode(int(code))) return false;
    } else {
      double value;
      if (!modeltext::TextDouble(item.substr(eq + 1), value)) return false;
      pairs.emplace_back(int(code), value);
    }
    at = end + 1;
  }
  return true;
}

}  // namespace

int TciDXFDimension::FromXML(TciNode* source, TciNode* report) {
  propertiesFollow_ = source && source->GetChildByName("Properties");
  const int r = TciDXFInsert::FromXML(source, report);
  propertiesFollow_ = false;
  return r;
}

int TciDXFDimension::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                 TciNode* report) {
  using namespace modeltext;
  int r = TciDXFInsert::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (isChild) {
    if (name != "Properties") return -1;
    // The child gives the overrides exactly.
    TciDXFDimensionProperties* p = GetActualDimStyle();
    p->SetOwnerStyle(NamedStyle(this, GetConverter(), false));
    UnnamedDStyle.clear();
    std::vector<std::pair<int, double>> listed;
    for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
      TciNodeSample* a = node->GetAttribNode(i);
      const std::string an = a->GetName();
      if (an == "DStyle") {
        if (!ReadDStyleList(AttrText(a), listed)) return 1;
        continue;
      }
      const TciXMLType t = GetXMLType(an);
      const int got = t.Id == xmlUndefined ? -1 : p->FromXMLNode(t, a, false, report);
      if (got == 1) return 1;
      if (got == -1) TciListObject::AddErrorUnsupported(report, false, a);
    }
    ApplyDStyle(listed);
    return 0;
  }
  const std::pair<const char*, TFPoint*> points[] = {
      {"DefPoint", &DefPoint},     {"LinDefPoint1", &DefPoint3}, {"LinDefPoint2", &DefPoint4},
      {"MiddlePoint", &TextPoint}, {"ArcDefPoint", &DefPoint6},  {"RadDefPoint", &DefPoint5}};
  for (const auto& [pn, pt] : points)
    if (name == pn) return modeltext::TextPoint(v, *pt) ? 0 : 1;
  if (name == "DimStyle") {
    // The overrides stay; they answer from this style from now on.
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
    // An override when it differs from what the dimension gives, unless
    // a "Properties" child gives the overrides.
    double size;
    if (!TextDouble(v, size)) return 1;
    if (!propertiesFollow_ && std::fabs(size) != Effective(this)->GetASZ())
      GetActualDimStyle()->SetASZ(std::fabs(size));
    return 0;
  }
  if (name == "ArrowType") {
    // A kind (-1 for "not set") that differs from the one the dimension
    // gives becomes DIMBLK's override, unless a "Properties" child gives
    // the overrides; other numbers are ignored. Its block is linked by
    // name once the drawing is read (the drawing's own may follow).
    char* end = nullptr;
    const long k = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end) return 1;
    if (propertiesFollow_ || k < -1 || k > 20) return 0;
    const uint8_t kind = cadlib::GetArrowType(uint8_t(k));
    if (kind == GetArrowByte(Effective(this)->GetDIMBLKT())) return 0;
    if (kind == cnstArrowNotSet || kind == 19) SetDIMBLKT(kind);
    else GetActualDimStyle()->SetBlockName(vnDIMBLK, GetNameByArrowType(kind));
    return 0;
  }
  return -1;
}

// ---- Variables ----
//
// Each variable is read from what the dimension draws with (its
// overrides, else its style) and written as an override.

#define CI_DIM_VAR(Type, SetType, Get, Set, StyleGet, StyleSet)              \
  Type TciDXFDimension::Get() { return Effective(this)->StyleGet(); }         \
  void TciDXFDimension::Set(SetType v) { GetActualDimStyle()->StyleSet(v); }
CI_DIM_VAR(double, double, GetArrowSize, SetArrowSize, GetASZ, SetASZ)
CI_DIM_VAR(double, double, GetExtLineExt, SetExtLineExt, GetEXE, SetEXE)
CI_DIM_VAR(double, double, GetExtLineOffset, SetExtLineOffset, GetEXO, SetEXO)
CI_DIM_VAR(double, double, GetTextOffset, SetTextOffset, GetGAP, SetGAP)
CI_DIM_VAR(double, double, GetTextHeight, SetTextHeight, GetTXT, SetTXT)
CI_DIM_VAR(double, double, GetMeasurementsScale, SetMeasurementsScale, GetLFAC, SetLFAC)
CI_DIM_VAR(int32_t, int32_t, GetPrecision, SetPrecision, GetDEC, SetDEC)
CI_DIM_VAR(int32_t, int32_t, GetForceText, SetForceText, GetTIX, SetTIX)
CI_DIM_VAR(int32_t, int32_t, GetTextPosVert, SetTextPosVert, GetTAD, SetTAD)
CI_DIM_VAR(int, int, GetTextAlign, SetTextAlign, GetTextAlign, SetTextAlign)
CI_DIM_VAR(TciDXFStyle*, TciDXFStyle*, GetTextStyle, SetTextStyle, GetTXSTY, SetTXSTY)
CI_DIM_VAR(TciColorCAD, const TciColorCAD&, GetDIMCLRD, SetDIMCLRD, GetCLRD, SetCLRD)
CI_DIM_VAR(TciColorCAD, const TciColorCAD&, GetDIMCLRE, SetDIMCLRE, GetCLRE, SetCLRE)
CI_DIM_VAR(TciColorCAD, const TciColorCAD&, GetDIMCLRT, SetDIMCLRT, GetCLRT, SetCLRT)
CI_DIM_VAR(double, double, GetDIMLWD, SetDIMLWD, GetLWD, SetLWD)
CI_DIM_VAR(double, double, GetDIMLWE, SetDIMLWE, GetLWE, SetLWE)
CI_DIM_VAR(bool, bool, GetDIMSAH, SetDIMSAH, GetDIMSAH, SetDIMSAH)
CI_DIM_VAR(bool, bool, GetDIMSD1, SetDIMSD1, GetDIMSD1, SetDIMSD1)
CI_DIM_VAR(bool, bool, GetDIMSD2, SetDIMSD2, GetDIMSD2, SetDIMSD2)
CI_DIM_VAR(bool, bool, GetDIMSE1, SetDIMSE1, GetDIMSE1, SetDIMSE1)
CI_DIM_VAR(bool, bool, GetDIMSE2, SetDIMSE2, GetDIMSE2, SetDIMSE2)
CI_DIM_VAR(bool, bool, GetDIMTIH, SetDIMTIH, GetDIMTIH, SetDIMTIH)
CI_DIM_VAR(bool, bool, GetDIMTOH, SetDIMTOH, GetDIMTOH, SetDIMTOH)
CI_DIM_VAR(TciDXFBlock*, TciDXFBlock*, GetDIMBLK, SetDIMBLK, GetDIMBLK, SetDIMBLK)
CI_DIM_VAR(TciDXFBlock*, TciDXFBlock*, GetDIMBLK1, SetDIMBLK1, GetDIMBLK1, SetDIMBLK1)
CI_DIM_VAR(TciDXFBlock*, TciDXFBlock*, GetDIMBLK2, SetDIMBLK2, GetDIMBLK2, SetDIMBLK2)
CI_DIM_VAR(TciDXFBlock*, TciDXFBlock*, GetDIMLDRBLK, SetDIMLDRBLK, GetDIMLDRBLK, SetDIMLDRBLK)
#undef CI_DIM_VAR

namespace {

/// An arrow kind as an override: the block of its name (made with the
/// built-in arrow when missing); 255 drops the override; 19 (a user's
/// block) names no block and changes nothing, nor does a kind without the
/// drawing to find its block in.
void SetArrowKind(TciDXFDimension* d, TciDimNameVal slot, uint8_t kind) {
  if (kind == cnstArrowNotSet) {
    if (TciDXFDimensionProperties* p = d->GetProperties()) p->DropOverride(slot);
    return;
  }
  if (kind == 19 || !d->GetConverter()) return;
  d->GetActualDimStyle()->SetArrowTypeEx(kind, slot);
}

}  // namespace

#define CI_DIM_KIND(Get, Set, Slot)                                            \
  uint8_t TciDXFDimension::Get() { return Effective(this)->Get(); }           \
  void TciDXFDimension::Set(uint8_t kind) { SetArrowKind(this, Slot, kind); }
CI_DIM_KIND(GetDIMBLKT, SetDIMBLKT, vnDIMBLK)
CI_DIM_KIND(GetDIMBLK1T, SetDIMBLK1T, vnDIMBLK1)
CI_DIM_KIND(GetDIMBLK2T, SetDIMBLK2T, vnDIMBLK2)
CI_DIM_KIND(GetDIMLDRBLKT, SetDIMLDRBLKT, vnDIMLRBLK)
#undef CI_DIM_KIND

uint8_t TciDXFDimension::GetDimArrowType1() { return Effective(this)->GetDimArrowType1(); }
uint8_t TciDXFDimension::GetDimArrowType2() { return Effective(this)->GetDimArrowType2(); }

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

void TciDXFDimension::SetArrowType(uint8_t b) { SetDIMBLKT(cadlib::GetArrowType(b)); }
void TciDXFDimension::SetArrowType1(uint8_t b) { SetDimArrowType1(cadlib::GetArrowType(b)); }
void TciDXFDimension::SetArrowType2(uint8_t b) { SetDimArrowType2(cadlib::GetArrowType(b)); }
void TciDXFDimension::SetArrowTypeL(uint8_t b) { SetDIMLDRBLKT(cadlib::GetArrowType(b)); }

void RegisterDimensionClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFDimension::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFDimension); });
    AddClass(TciDXFAcadTable::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFAcadTable); });
  });
}

}  // namespace cadlib
