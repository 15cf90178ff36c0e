#include "cadlib/model/ci_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_model_routines.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_mtext.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

namespace {

constexpr double kPiDiv180 = 3.14159265358979323846 / 180;

const TClassInfo kText{"TciDXFText", TciDXFCustomVertex::StaticClass()};
const TClassInfo kAttdef{"TciDXFAttdef", &kText};
const TClassInfo kAttrib{"TciDXFAttrib", &kAttdef};
const TClassInfo kMText{"TciDXFMText", TciDXFCustomVertex::StaticClass()};
const TClassInfo kShape{"TciDXFShape", &kText};
const TClassInfo kTolerance{"TciDXFTolerance", &kMText};
const TClassInfo kDimension{"TciDXFDimension", TciDXFInsert::StaticClass()};

bool OffPlane(const TFPoint& e) {
  return std::fabs(e.X) > 1e-9 || std::fabs(e.Y) > 1e-9 || std::fabs(e.Z - 1) > 1e-9;
}

TFPoint World(const TFPoint& p, const TFPoint& e) { return OffPlane(e) ? ExtrutionFPoint(p, e) : p; }

void Grow(TFRect& box, const TFPoint& p) {
  if (IsBadRect(box)) {
    box = {p.X, p.Y, p.Z, p.X, p.Y, p.Z};
    return;
  }
  box.Left = std::min(box.Left, p.X);
  box.Right = std::max(box.Right, p.X);
  box.Bottom = std::min(box.Bottom, p.Y);
  box.Top = std::max(box.Top, p.Y);
  box.Z1 = std::min(box.Z1, p.Z);
  box.Z2 = std::max(box.Z2, p.Z);
}

// Every odd occurrence of `code` (three characters, any case) becomes
// `odd`, every even one `even`.
std::string Alternate(const std::string& s, const char* code, const char* odd, const char* even) {
  std::string out;
  bool on = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 2 < s.size() && s[i] == code[0] && s[i + 1] == code[1] &&
        (s[i + 2] == code[2] || s[i + 2] == char(code[2] - 'a' + 'A'))) {
      on = !on;
      out += on ? odd : even;
      i += 2;
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

TFPoint KeptExtrusion(const TFPoint& e) {
  return e.X == 0 && e.Y == 0 && e.Z == 0 ? TFPoint{0, 0, 1} : e;
}

}  // namespace

TClass TciDXFText::StaticClass() { return &kText; }
TClass TciDXFAttdef::StaticClass() { return &kAttdef; }

bool TciDXFAttdef::CountsInBlockBox() const {
  // An invisible attribute or definition (flag 1) is never drawn.
  if (!GetVisibility() || IsInvisible()) return false;
  // An attribute stands outside any block; a definition shows in the
  // block's inserts only with its flags set and holding a value.
  return GetEntType() != ekAttdef || (flags_ != 0 && !Text.empty());
}
TClass TciDXFAttrib::StaticClass() { return &kAttrib; }
TClass TciDXFMText::StaticClass() { return &kMText; }
TClass TciDXFDimension::StaticClass() { return &kDimension; }
TClass TciDXFShape::StaticClass() { return &kShape; }
TClass TciDXFTolerance::StaticClass() { return &kTolerance; }

TciDXFText::~TciDXFText() { SetSharedRef<TciDXFStyle>(style_, nullptr, this); }

bool TciDXFText::HasPoint1() const {
  return !(Point1.X == cnstFPointIllegal.X && Point1.Y == cnstFPointIllegal.Y);
}

void TciDXFText::SetExtrusion(const TFPoint& e) { extrusion_ = KeptExtrusion(e); }

void TciDXFText::SetStyle(TciDXFStyle* s) {
  SetSharedRef(style_, s, this);
}

void TciDXFText::ApplyStyle(TciDXFStyle* s) {
  if (!s) return;
  SetStyle(s);
  Oblique = s->ObliqueAngle;
  XScale = s->WidthFactor;
}

void TciDXFText::DoNewText(const std::string& s) {
  TciDXFConverter* conv = GetConverter();
  if (!conv || s == Text) return;
  Text = s;
  measured_ = false;
  box_ = cnstBadRect;
  Loaded(conv);
}

void TciDXFText::RemoveReferenceNotification(TciDXFEntity* gone) {
  if (gone == style_) style_ = nullptr;
}

TFRect TciDXFText::GetBox() const {
  if (measured_) return box_;
  TFRect box = BadRect();
  Grow(box, World(Point, extrusion_));
  if (HasPoint1()) Grow(box, World(Point1, extrusion_));
  return box;
}

uint8_t TciDXFText::EffectiveGeneration() const {
  return uint8_t((Generation | (style_ ? style_->TextGenFlags : 0)) & 6);
}

void TciDXFText::Place(const Placement& at, const TFPoint& delta) {
  auto moved = [&delta](const TFPoint& p) { return TFPoint{p.X + delta.X, p.Y + delta.Y, p.Z + delta.Z}; };
  Point = moved(at.Point);
  Point1 = at.Point1;
  if (HasPoint1()) Point1 = moved(at.Point1);
  box_ = at.Box;
  if (measured_ && !IsBadRect(box_)) {
    box_.Left += delta.X, box_.Right += delta.X;
    box_.Top += delta.Y, box_.Bottom += delta.Y;
    box_.Z1 += delta.Z, box_.Z2 += delta.Z;
  }
}

bool TciDXFText::NeedsMText(const std::string& shown) {
  for (std::size_t i = 0; i + 2 < shown.size(); ++i)
    if (shown[i] == '%' && shown[i + 1] == '%' && std::strchr("uUoO", shown[i + 2]) && shown[i + 2] != 0)
      return true;
  return false;
}

namespace {
// Whether a text holds the escape of a diameter sign (any case), or the
// "%%c" code that stands for the first.
bool HoldsDiameterEscape(const std::string& s) {
  std::string upper = s;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("\\U+2205") != std::string::npos || upper.find("\\U+00D8") != std::string::npos ||
         upper.find("%%C") != std::string::npos;
}
}  // namespace

void TciDXFText::SetTextValue(const std::string& s) {
  Text = s;
  for (const std::string& line : MacroStrings()) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) ReplaceAnsi(Text, line.substr(0, eq), line.substr(eq + 1));
  }
}

std::unique_ptr<TciDXFMText> TciDXFText::ToMText(const std::string& shown) const {
  // Under- and overline switches, and a diameter sign in a drawing being
  // imported, are laid out as a multi-line text.
  if (!NeedsMText(shown) && !(CheckUnicode(GetConverter()) && HoldsDiameterEscape(shown))) return nullptr;
  auto m = std::make_unique<TciDXFMText>();
  m->SetConverter(GetConverter());
  m->StyleName = style_ ? style_->GetName() : StyleName;
  m->SetExtrusion(extrusion_);
  m->Point = World(Point, extrusion_);
  // Backward and upside down is half a turn.
  double angle = Rotation;
  if ((Generation & 6) == 6) angle += angle > 180 ? -180 : 180;
  m->Rotation = angle;
  m->Height = Height;
  m->Attach = 10;
  std::string prefix;
  const double styleScale = style_ && style_->WidthFactor > 0 ? style_->WidthFactor : 1;
  if (XScale != 0 && std::fabs(XScale - styleScale) > 1e-9) prefix += "\\W" + Number(XScale) + ";";
  const double styleOblique = style_ ? style_->ObliqueAngle : 0;
  if (std::fabs(Oblique - styleOblique) > 1e-9) prefix += "\\Q" + Number(Oblique) + ";";
  m->Text = prefix + Alternate(Alternate(shown, "%%u", "\\L", "\\l"), "%%o", "\\O", "\\o");
  m->SetColorCAD(GetColorCAD());
  m->SetLayer(GetLayer());
  m->SetLineWeight(GetLineWeight());
  return m;
}

void TciDXFText::Measure(const TciMTextFormat& format, const TciRunMeasurer& measure) {
  measured_ = false;
  if (auto inner = ToMText(Text); inner && Height > 0 && measure) {
    TciMTextFormat base = format;
    base.Height = Height;
    inner->Layout(base, measure);
    box_ = inner->GetBox();
    measured_ = true;
    return;
  }
  if (Text.empty() || !(Height > 0) || !measure) return;
  TciDXFConverter* conv = GetConverter();
  const uint8_t codes = SingleLineTextCodes(conv);
  // Escapes and the codes of an import are read here; the measurer reads
  // only the "%%" codes.
  const TciRunMetrics m =
      HasTextEscapes(Text) || (codes & tcCheckUnicode)
          ? measure(format, StoredTextForMeasure(Text, conv && conv->HeadVars.Version >= acR2007, codes))
          : measure(format, Text);
  const double xs = XScale != 0 ? XScale : 1;
  double w = m.Advance * Height * xs, hs = 1;
  double angle = Rotation * kPiDiv180;
  TFPoint at = Point;
  double dx = 0, dy = 0;
  if ((HAlign != 0 || VAlign != 0) && HasPoint1()) at = Point1;
  if ((HAlign == 3 || HAlign == 5) && HasPoint1()) {
    // Aligned and fitted texts run from the first point to the second.
    at = Point;
    const double L = std::hypot(Point1.X - Point.X, Point1.Y - Point.Y);
    angle = std::atan2(Point1.Y - Point.Y, Point1.X - Point.X);
    if (std::fabs(w) > 0 && L > 0) {
      if (HAlign == 3) hs = L / std::fabs(w);
      w = L;
    }
  } else if (HasPoint1()) {
    if (HAlign == 1 || HAlign == 4) dx = -w / 2;
    else if (HAlign == 2) dx = -w;
    if (HAlign == 4) dy = -Height / 2;
    else if (VAlign == 1) dy = m.Below * Height;
    else if (VAlign == 2) dy = -Height / 2;
    else if (VAlign == 3) dy = -Height;
  }
  double x0 = dx, x1 = dx + w, y0 = dy - m.Below * Height * hs, y1 = dy + m.Above * Height * hs;
  const uint8_t generation = EffectiveGeneration();
  if (generation & 2) std::swap(x0, x1), x0 = -x0, x1 = -x1;  // backward
  if (generation & 4) std::swap(y0, y1), y0 = -y0, y1 = -y1;  // upside down
  const double ca = std::cos(angle), sa = std::sin(angle);
  box_ = BadRect();
  for (const TF2DPoint& c : {TF2DPoint{x0, y0}, TF2DPoint{x1, y0}, TF2DPoint{x1, y1}, TF2DPoint{x0, y1}})
    Grow(box_, World({at.X + c.X * ca - c.Y * sa, at.Y + c.X * sa + c.Y * ca, at.Z}, extrusion_));
  measured_ = true;
}

void TciDXFText::Link(TciDXFConverter* conv) {
  TciDXFCustomVertex::Link(conv);
  if (!conv || style_) return;
  TciDXFTable* t = conv->Table("STYLE", false);
  if (!t) return;
  auto* s = dynamic_cast<TciDXFStyle*>(t->FindEntByName(StyleName.empty() ? "STANDARD" : StyleName));
  if (!s) s = dynamic_cast<TciDXFStyle*>(t->FindEntByName("STANDARD"));
  SetStyle(s);
}

void TciDXFMText::SetExtrusion(const TFPoint& e) { extrusion_ = KeptExtrusion(e); }

double TciDXFMText::GetAngle() const {
  if (Direction.X != 0 || Direction.Y != 0) {
    // The direction is in world coordinates; its angle is taken in the
    // text's plane.
    TFPoint d = Direction;
    if (OffPlane(extrusion_)) {
      // The plane's X axis by the arbitrary-axis rule, then Y = N x X.
      const TFPoint n = extrusion_;
      const TFPoint ax = ExtrutionFPoint({1, 0, 0}, n), ay = ExtrutionFPoint({0, 1, 0}, n),
                    o = ExtrutionFPoint({0, 0, 0}, n);
      const TFPoint ux{ax.X - o.X, ax.Y - o.Y, ax.Z - o.Z}, uy{ay.X - o.X, ay.Y - o.Y, ay.Z - o.Z};
      d = {d.X * ux.X + d.Y * ux.Y + d.Z * ux.Z, d.X * uy.X + d.Y * uy.Y + d.Z * uy.Z, 0};
    }
    return std::atan2(d.Y, d.X) * 180 / 3.14159265358979323846;
  }
  return Rotation;
}

std::vector<std::string> TciDXFMText::PlainLines() const {
  TciMTextFormat base;
  base.Height = Height;
  const std::string plain = MTextPlainText(TciMTextParser().Parse(Text, base));
  std::vector<std::string> lines(1);
  for (char c : plain) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c == '\t' ? ' ' : c;
  }
  return lines;
}

TFRect TciDXFMText::GetBox() const {
  TFRect box = BadRect();
  if (laidOut_) {
    if (IsBadRect(layout_.Box)) return box;
    const TFMatrix m = GetTextMatrix();
    const TFRect& b = layout_.Box;
    for (const TFPoint& c : {TFPoint{b.Left, b.Bottom, 0}, TFPoint{b.Right, b.Bottom, 0},
                             TFPoint{b.Right, b.Top, 0}, TFPoint{b.Left, b.Top, 0}})
      Grow(box, FPointXMat(c, m));
    return box;
  }
  Grow(box, Point);
  return box;
}

TFMatrix TciDXFMText::GetTextMatrix() const {
  const double a = GetAngle() * kPiDiv180, ca = std::cos(a), sa = std::sin(a);
  // The plane's axes by the arbitrary-axis rule.
  TFPoint ux{1, 0, 0}, uy{0, 1, 0}, uz{0, 0, 1};
  if (OffPlane(extrusion_)) {
    const TFPoint o = ExtrutionFPoint({0, 0, 0}, extrusion_), x = ExtrutionFPoint({1, 0, 0}, extrusion_),
                  y = ExtrutionFPoint({0, 1, 0}, extrusion_), z = ExtrutionFPoint({0, 0, 1}, extrusion_);
    ux = {x.X - o.X, x.Y - o.Y, x.Z - o.Z};
    uy = {y.X - o.X, y.Y - o.Y, y.Z - o.Z};
    uz = {z.X - o.X, z.Y - o.Y, z.Z - o.Z};
  }
  TFMatrix m;
  const TFPoint dx{ux.X * ca + uy.X * sa, ux.Y * ca + uy.Y * sa, ux.Z * ca + uy.Z * sa};
  const TFPoint dy{-ux.X * sa + uy.X * ca, -ux.Y * sa + uy.Y * ca, -ux.Z * sa + uy.Z * ca};
  m.M[0][0] = dx.X, m.M[0][1] = dx.Y, m.M[0][2] = dx.Z;
  m.M[1][0] = dy.X, m.M[1][1] = dy.Y, m.M[1][2] = dy.Z;
  m.M[2][0] = uz.X, m.M[2][1] = uz.Y, m.M[2][2] = uz.Z;
  m.M[3][0] = Point.X, m.M[3][1] = Point.Y, m.M[3][2] = Point.Z;
  return m;
}

TciDXFTolerance::~TciDXFTolerance() {
  if (dimStyle_) dimStyle_->RemoveReference(this);
}

void TciDXFTolerance::SetDimStyle(TciDXFDimensionStyle* s) {
  if (dimStyle_ == s) return;
  if (dimStyle_) dimStyle_->RemoveReference(this);
  dimStyle_ = s;
  if (s) s->AddReference(this);
}

void TciDXFTolerance::RemoveReferenceNotification(TciDXFEntity* gone) {
  TciDXFMText::RemoveReferenceNotification(gone);
  if (gone == dimStyle_) dimStyle_ = nullptr;
}

void TciDXFTolerance::SetDimScaleOverall(float s) {
  scaleOverall_ = s;
  scaleSet_ = true;
}

double TciDXFTolerance::GetGap() const {
  if (gap_) return *gap_;
  return dimStyle_ ? dimStyle_->GetGAP() : 0;
}

void TciDXFTolerance::SetGap(double g) {
  if (std::fabs(g) <= 1e-6) gap_.reset();
  else gap_ = std::make_unique<double>(g);
}

double TciDXFTolerance::LayoutHeight() const {
  double scale = 1;
  if (scaleSet_) scale = scaleOverall_;
  else if (heightFromStyle_ && dimStyle_ && dimStyle_->GetScale() > 0) scale = dimStyle_->GetScale();
  if (Height > 0) return Height * scale;
  if (dimStyle_) {
    const double s = !scaleSet_ && dimStyle_->GetScale() > 0 ? dimStyle_->GetScale() : scale;
    return dimStyle_->GetTXT() * s;
  }
  TciDXFConverter* conv = GetConverter();
  return (conv ? conv->HeadVars.DimProps.Txt : 0.18) * scale;
}

void TciDXFTolerance::AssignEntity(const TciDXFTolerance& source) {
  AssignCommonProperties(source);
  Point = source.Point;
  Height = source.Height;
  Width = source.Width;
  Attach = source.Attach;
  Direction = source.Direction;
  Rotation = source.Rotation;
  LineSpacing = source.LineSpacing;
  LineSpacingStyle = source.LineSpacingStyle;
  Text = source.Text;
  StyleName = source.StyleName;
  SetExtrusion(source.GetExtrusion());
  DimStyleName = source.DimStyleName;
  dimlineColor_ = source.dimlineColor_;
  scaleOverall_ = source.scaleOverall_;
  scaleSet_ = source.scaleSet_;
  heightFromStyle_ = source.heightFromStyle_;
  SetDimStyle(source.dimStyle_);
  gap_ = source.gap_ ? std::make_unique<double>(*source.gap_) : nullptr;
  laidOut_ = false;
}

bool TciDXFTolerance::GetExtData(TciCADExtendedData& data) const {
  data.AddString(1001, "ACAD", 1001);
  data.AddString(1000, "DSTYLE", 1000);
  data.AddString(1002, "{", 1002);
  data.AddInt16(1070, 176, 1070);
  data.AddInt16(1070, int16_t(ConvertColorCADToIndexColor(dimlineColor_, false)), 1070);
  TciDXFConverter* conv = GetConverter();
  TciDXFTable* styles = conv ? conv->Table("STYLE", false) : nullptr;
  if (auto* st = styles ? dynamic_cast<TciDXFStyle*>(styles->FindEntByName(StyleName)) : nullptr;
      st && st->GetHandle() != 0) {
    data.AddInt16(1070, 340, 1070);
    data.AddInt64(1005, int64_t(st->GetHandle()), 1005);
  }
  data.AddInt16(1070, 40, 1070);
  data.AddDouble(1040, scaleOverall_, 1040);
  data.AddInt16(1070, 140, 1070);
  data.AddDouble(1040, Height, 1040);
  data.AddString(1002, "}", 1002);
  return data.GetDataCount() > 0;
}

void TciDXFTolerance::Link(TciDXFConverter* conv) {
  TciDXFMText::Link(conv);
  if (dimStyle_ || !conv || DimStyleName.empty()) return;
  if (TciDXFTable* t = conv->Table("DIMSTYLE", false))
    SetDimStyle(dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName(DimStyleName)));
}

void TciDXFTolerance::LoadedInternal(TciDXFConverter* conv) {
  TciDXFMText::LoadedInternal(conv);
  if (!conv) return;
  if (!dimStyle_) Link(conv);
  if (!dimStyle_) SetDimStyle(conv->DimensionStyleByName("STANDARD"));
  if (StyleName.empty()) {
    TciDXFStyle* st = dimStyle_ ? dimStyle_->GetTXSTY() : nullptr;
    StyleName = st ? st->GetName() : "STANDARD";
  }
  if (Height == 0 && dimStyle_) {
    Height = dimStyle_->GetTXT();
    heightFromStyle_ = true;
  }
}

void TciDXFTolerance::LayoutFrames(const TciMTextFormat& base, const TciRunMeasurer& measure) {
  layout_ = LayoutTolerance(Text, base, measure ? measure : TciRunMeasurer(EstimateRunMetrics));
  laidOut_ = true;
}

void TciDXFMText::Layout(const TciMTextFormat& base, const TciRunMeasurer& measure) {
  TciMTextLayoutParams p;
  p.Width = Width;
  p.Attach = Attach;
  p.Height = Height;
  p.LineSpacing = LineSpacing;
  p.ExactSpacing = LineSpacingStyle == 2;
  p.Hyphenation = Hyphenation;
  layout_ = LayoutMText(TciMTextParser().Parse(Text, base), p, measure ? measure : TciRunMeasurer(EstimateRunMetrics));
  laidOut_ = true;
}

}  // namespace cadlib
