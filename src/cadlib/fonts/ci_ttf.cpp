#include "cadlib/fonts/ci_ttf.h"

#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_predicates.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/base/ci_vector.h"
#include "platform/canvas.h"
#include "platform/glyph_outline.h"

namespace cadlib {

namespace {

const TClassInfo kTciGlyph{"TciGlyph", TObject::StaticClass()};
const TClassInfo kTciTextGlyph{"TciTextGlyph", TObject::StaticClass()};
const TClassInfo kTciContainerOfTextGlyphs{"TciContainerOfTextGlyphs", TObject::StaticClass()};

int g_quality = 4;

// Segments of a flattened curve piece at the current quality.
int CurveSegments() { return 2 * g_quality; }

TciGlyphPoint GP(const platform::OutlinePoint& p) { return {float(p.x), float(p.y)}; }

// The plane part of the matrix (rows X and Y, translation T).
TFPoint PlanePoint(double x, double y, const TFMatrix& m) {
  return {x * m.M[0][0] + y * m.M[1][0] + m.M[3][0], x * m.M[0][1] + y * m.M[1][1] + m.M[3][1], m.M[3][2]};
}

TFPoint* NewPoint(const TFPoint& p) {
  auto* r = static_cast<TFPoint*>(GetMem(sizeof(TFPoint)));
  *r = p;
  return r;
}

TList* TwoPointList(const TFPoint& a, const TFPoint& b) {
  auto* l = new TList;
  l->Add(NewPoint(a));
  l->Add(NewPoint(b));
  return l;
}

double Distance(const TFPoint& a, const TFPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }

}  // namespace

int GetQualityApproximation() { return g_quality; }
void SetQualityApproximation(int quality) { g_quality = std::clamp(quality, 1, 6); }

// ---- glyph ----

TClass TciGlyph::StaticClass() { return &kTciGlyph; }

void TciGlyph::CloseContour() {
  if (Contours.empty() || Contours.back().empty()) return;
  const TciGlyphPoint first = Contours.back().front(), last = Contours.back().back();
  if (Contours.back().size() < 2 || first.X != last.X || first.Y != last.Y) Contours.back().push_back(first);
}

void TciGlyph::MoveTo(const TciGlyphPoint& p) {
  CloseContour();
  Contours.push_back({p});
}

void TciGlyph::CurveTo(const TciGlyphPoint& control, const TciGlyphPoint& end) {
  if (Contours.empty()) Contours.push_back({control});
  const TciGlyphPoint s = Contours.back().back();
  const int n = CurveSegments();
  for (int k = 1; k < n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    Contours.back().push_back({float(u * u * s.X + 2 * u * t * control.X + t * t * end.X),
                               float(u * u * s.Y + 2 * u * t * control.Y + t * t * end.Y)});
  }
  Contours.back().push_back(end);
}

void TciGlyph::AddDecomposeLineInList(const std::vector<TciGlyphPoint>& points) {
  if (Contours.empty()) Contours.emplace_back();
  Contours.back().insert(Contours.back().end(), points.begin(), points.end());
}

void TciGlyph::AddDecomposeQSplineInList(const std::vector<TciGlyphPoint>& points) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    TciGlyphPoint end = points[i + 1];
    if (i + 2 < n) end = {(points[i].X + points[i + 1].X) / 2, (points[i].Y + points[i + 1].Y) / 2};
    CurveTo(points[i], end);
  }
}

void TciGlyph::Decompose(const std::vector<platform::OutlineContour>& contours) {
  for (const auto& c : contours) {
    MoveTo(GP(c.start));
    for (const auto& piece : c.pieces) {
      switch (piece.kind) {
        case platform::OutlinePieceKind::Line:
          Contours.back().push_back(GP(piece.to));
          break;
        case platform::OutlinePieceKind::Quadratic:
          CurveTo(GP(piece.c1), GP(piece.to));
          break;
        case platform::OutlinePieceKind::Cubic: {
          // OpenType (CFF) outlines: flattened like the quadratics.
          const TciGlyphPoint s = Contours.back().back();
          const int n = CurveSegments();
          for (int k = 1; k < n; ++k) {
            const double t = double(k) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
            Contours.back().push_back({float(a * s.X + b * piece.c1.x + d * piece.c2.x + e * piece.to.x),
                                       float(a * s.Y + b * piece.c1.y + d * piece.c2.y + e * piece.to.y)});
          }
          Contours.back().push_back(GP(piece.to));
          break;
        }
      }
    }
  }
  CloseContour();
}

void TciGlyph::CalcBox() {
  Left = 1e20f;
  Top = -1e20f;
  Right = -1e20f;
  Bottom = 1e20f;
  for (const auto& c : Contours)
    for (const auto& p : c) {
      Left = std::min(Left, p.X);
      Right = std::max(Right, p.X);
      Top = std::max(Top, p.Y);
      Bottom = std::min(Bottom, p.Y);
    }
}

void TciGlyph::UnionBoxAndMakeOffset(TFRect& rect, double& offset) const {
  rect.Left = std::min(rect.Left, offset + Left);
  rect.Right = std::max(rect.Right, offset + Right);
  rect.Top = std::max(rect.Top, double(Top));
  rect.Bottom = std::min(rect.Bottom, double(Bottom));
  offset += Right - Left;
}

void TciGlyph::Draw(platform::Canvas& canvas, double xOffset, const TFMatrix& m, bool fill) const {
  std::vector<platform::TPoint> pts;
  std::vector<int> counts;
  for (const auto& c : Contours) {
    for (const auto& p : c) {
      const TFPoint q = PlanePoint(xOffset + p.X, p.Y, m);
      pts.push_back({int(std::lround(q.X)), int(std::lround(q.Y))});
    }
    counts.push_back(int(c.size()));
  }
  if (counts.empty()) return;
  if (fill) canvas.PolyPolygon(pts, counts);
  else canvas.PolyPolyline(pts, counts);
}

// ---- adapter ----

namespace {
std::vector<platform::TPoint> ToCanvas(const std::vector<TPoint>& points) {
  std::vector<platform::TPoint> out;
  for (const auto& p : points) out.push_back({p.X, p.Y});
  return out;
}
}  // namespace

void TciGDIAdapter::Polyline(const std::vector<TPoint>& points) {
  if (Canvas) Canvas->Polyline(ToCanvas(points));
}
void TciGDIAdapter::PolyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts) {
  if (Canvas) Canvas->PolyPolygon(ToCanvas(points), counts);
}
void TciGDIAdapter::PolyPolyline(const std::vector<TPoint>& points, const std::vector<int>& counts) {
  if (Canvas) Canvas->PolyPolyline(ToCanvas(points), counts);
}
void TciGDIAdapter::SetPolyFillMode(bool winding) {
  if (Canvas)
    Canvas->SetPolyFillMode(winding ? platform::TPolyFillMode::Winding : platform::TPolyFillMode::Alternate);
}

// ---- text glyph cache ----

TClass TciTextGlyph::StaticClass() { return &kTciTextGlyph; }

TciTextGlyph::TciTextGlyph() : Glyphs_(256, nullptr) {}

TciTextGlyph::~TciTextGlyph() {
  for (TciGlyph* g : Glyphs_) delete g;
}

void TciTextGlyph::SetFontParams(const std::string& name, TmvFontStyles style) {
  std::lock_guard lock(Lock_);
  FontName_ = name.substr(0, name.find('\0'));
  FontStyle_ = style;
  Font_.reset();
}

bool TciTextGlyph::OpenFont() {
  if (Font_) return true;
  Font_ = platform::OutlineFont::OpenByName(FontName_);
  if (!Font_) return false;
  const int cell = Font_->CellAscent() + Font_->CellDescent();
  if (cell <= 0 || Font_->UnitsPerEm() <= 0) {
    Font_.reset();
    return false;
  }
  const double scale = kGlyphHeight / cell;
  EmSize_ = Font_->UnitsPerEm() * scale;
  Ascent = int32_t(std::lround(std::abs(Font_->CellAscent()) * scale));
  Descent = int32_t(std::lround(std::abs(Font_->CellDescent()) * scale));
  return true;
}

int TciTextGlyph::GetTextLength(const std::string& text, const std::u16string& wideText, bool& isWide) {
  isWide = !wideText.empty();
  return isWide ? int(wideText.size()) : int(text.size());
}

uint32_t TciTextGlyph::GetTextChar(int i, const std::string& text, const std::u16string& wideText, bool isWide) {
  return isWide ? uint32_t(wideText[std::size_t(i - 1)]) : uint32_t(static_cast<uint8_t>(text[std::size_t(i - 1)]));
}

TciGlyph* TciTextGlyph::GetGlyphUni(uint32_t code) const {
  std::lock_guard lock(Lock_);
  for (std::size_t k = 0; k < ExtraCodes_.size(); ++k)
    if (ExtraCodes_[k] == code) return Glyphs_[256 + k];
  return nullptr;
}

TciGlyph* TciTextGlyph::GetGlyph(uint32_t code) const {
  std::lock_guard lock(Lock_);
  return code < 256 ? Glyphs_[code] : GetGlyphUni(code);
}

TciGlyph* TciTextGlyph::CreateGlyph(uint32_t code) {
  auto* g = new TciGlyph;
  const platform::GlyphOutline out = Font_->Outline(char32_t(code), EmSize_);
  if (!out.contours.empty()) {
    g->Decompose(out.contours);
    g->CalcBox();
  }
  g->InkLeft = g->Left;
  g->InkRight = g->Right;
  g->Left = 0;
  g->Right = float(out.advance);
  return g;
}

TciGlyph* TciTextGlyph::AddGlyph(uint32_t code) {
  std::lock_guard lock(Lock_);
  if (TciGlyph* g = GetGlyph(code)) return g;
  if (!OpenFont()) return nullptr;
  TciGlyph* g = CreateGlyph(code);
  if (code < 256) {
    Glyphs_[code] = g;
  } else {
    Glyphs_.push_back(g);
    ExtraCodes_.push_back(code);
  }
  return g;
}

bool TciTextGlyph::LoadedW(const std::string& text, const std::u16string& wideText) {
  std::lock_guard lock(Lock_);
  if (!OpenFont()) return false;
  AddGlyph('Q');
  AddGlyph('y');
  bool isWide;
  const int n = GetTextLength(text, wideText, isWide);
  for (int i = 1; i <= n; ++i) AddGlyph(GetTextChar(i, text, wideText, isWide));
  if (Koef <= 0) InitKoef();
  return true;
}

bool TciTextGlyph::LoadedW(const std::string& text, const std::u16string& wideText, const std::string& name,
                           TmvFontStyles style, int /*charset*/) {
  if (name.substr(0, name.find('\0')) != FontName_ || style != FontStyle_) SetFontParams(name, style);
  return LoadedW(text, wideText);
}

void TciTextGlyph::SetKoef(uint32_t code) {
  TciGlyph* g = AddGlyph(code);
  double h = g ? double(g->Top) - double(g->Bottom) : 0;
  if (h < 1e-6) h = 1e-6;
  Koef = kGlyphHeight / h;
}

void TciTextGlyph::InitKoef() {
  if (!OpenFont()) return;
  const auto p = Font_->Panose();
  const int family = p[0], armStyle = p[6], xHeight = p[9];
  uint32_t ref = 'W';
  switch (family) {
    case 2: ref = xHeight == 1 ? 'Q' : 'W'; break;
    case 3: ref = armStyle == 6 ? 'H' : 'W'; break;
    case 4: ref = armStyle == 7 ? 'X' : 'h'; break;
    case 5:
      if (armStyle == 1) {
        Koef = kGlyphHeight / std::max(1, Ascent);
        return;
      }
      ref = 'h';
      break;
    default: ref = 'W'; break;
  }
  SetKoef(ref);
}

TFRect TciTextGlyph::GetBox(const std::string& text, const TFMatrix& m, TciFontParams* params) const {
  return GetBoxW(text, u"", m, params);
}

TFRect TciTextGlyph::GetBoxW(const std::string& text, const std::u16string& wideText, const TFMatrix& m,
                             TciFontParams* params) const {
  TFRect box;
  box.Left = 1e20;
  box.Top = -1e20;
  box.Right = -1e20;
  box.Bottom = 1e20;
  double x = 0;
  bool isWide, any = false;
  const int n = GetTextLength(text, wideText, isWide);
  for (int i = 1; i <= n; ++i)
    if (const TciGlyph* g = GetGlyph(GetTextChar(i, text, wideText, isWide))) {
      g->UnionBoxAndMakeOffset(box, x);
      any = true;
    }
  if (!any) box = TFRect{};  // no glyph: an empty box at the origin
  TransRectCorners(box, m);
  if (params) {
    *params = TciFontParams{};
    if (n > 0) {
      const TFPoint o = FPointXMat({0, 0, 0}, m);
      params->Above = Distance(o, FPointXMat({double(Ascent), 0, 0}, m));
      params->Below = Distance(o, FPointXMat({double(Descent), 0, 0}, m));
    }
  }
  return box;
}

void TciTextGlyph::SetPointsForUnderLine(double width, TFPoint& p1, TFPoint& p2) const {
  const TciGlyph* y = GetGlyph('y');
  const double v = y ? y->Bottom : 0;
  p1 = {0, v, 0};
  p2 = {width, v, 0};
}

void TciTextGlyph::SetPointsForStrikeOut(double width, TFPoint& p1, TFPoint& p2) const {
  const TciGlyph* q = GetGlyph('Q');
  const TciGlyph* y = GetGlyph('y');
  const double v = ((q ? q->Top : 0) + (y ? y->Bottom : 0)) / 2;
  p1 = {0, v, 0};
  p2 = {width, v, 0};
}

void TciTextGlyph::SetPointsForAboveLine(double width, TFPoint& p1, TFPoint& p2) const {
  p1 = {0, double(Ascent), 0};
  p2 = {width, double(Ascent), 0};
}

int TciTextGlyph::GetPolyPolylineW(const std::string& text, const std::u16string& wideText, int styleBits,
                                   const TFMatrix& m, TList* polylines, TList* boundaries,
                                   const TFPoint* tolerance) const {
  if (!polylines) return 0;
  const int before = polylines->Count();
  double x = 0;
  bool isWide;
  std::vector<const TciGlyph*> met;
  const int n = GetTextLength(text, wideText, isWide);
  for (int i = 1; i <= n; ++i) {
    const TciGlyph* g = GetGlyph(GetTextChar(i, text, wideText, isWide));
    if (!g) continue;
    met.push_back(g);
    for (const auto& c : g->Contours) {
      auto* list = new TList;
      TFPoint prev{};
      for (const auto& p : c) {
        const TFPoint q = FPointXMat({x + p.X, p.Y, 0}, m);
        if (tolerance && list->Count() > 0 && IsRangeFPoints(q, prev, *tolerance)) continue;
        list->Add(NewPoint(q));
        prev = q;
      }
      polylines->Add(list);
    }
    x += g->Right - g->Left;
  }
  TFPoint a, b;
  if (styleBits & (1 << fmUnderline)) {
    SetPointsForUnderLine(x, a, b);
    polylines->Add(TwoPointList(PlanePoint(a.X, a.Y, m), PlanePoint(b.X, b.Y, m)));
  }
  if (styleBits & (1 << fmStrikeOut)) {
    SetPointsForStrikeOut(x, a, b);
    polylines->Add(TwoPointList(PlanePoint(a.X, a.Y, m), PlanePoint(b.X, b.Y, m)));
  }
  if (boundaries && !met.empty()) {
    double top = Ascent, bottom = Descent;
    for (const TciGlyph* g : met) {
      top = std::max(top, double(g->Top));
      bottom = std::min(bottom, double(g->Bottom));
    }
    double bx = 0;
    for (const TciGlyph* g : met) {
      auto* list = new TList;
      const double l = bx + g->InkLeft, r = bx + g->InkRight;
      for (const TFPoint& p : {TFPoint{l, top, 0}, TFPoint{r, top, 0}, TFPoint{r, bottom, 0},
                               TFPoint{l, bottom, 0}, TFPoint{l, top, 0}})
        list->Add(NewPoint(FPointXMat(p, m)));
      boundaries->Add(list);
      bx += g->Right - g->Left;
    }
  }
  return polylines->Count() - before;
}

void TciTextGlyph::DrawTextExtW(platform::Canvas& canvas, int styleBits, const std::string& text,
                                const std::u16string& wideText, const TFMatrix& m) {
  TciGDIAdapter adapter;
  adapter.Canvas = &canvas;
  adapter.SetPolyFillMode(true);
  double x = 0;
  bool isWide;
  const int n = GetTextLength(text, wideText, isWide);
  for (int i = 1; i <= n; ++i) {
    const TciGlyph* g = AddGlyph(GetTextChar(i, text, wideText, isWide));
    if (!g) continue;
    g->Draw(canvas, x, m, Fill != 0);
    x += g->Right - g->Left;
  }
  auto stroke = [&](const TFPoint& a, const TFPoint& b) {
    const TFPoint p = PlanePoint(a.X, a.Y, m), q = PlanePoint(b.X, b.Y, m);
    adapter.Polyline({{int32_t(std::lround(p.X)), int32_t(std::lround(p.Y))},
                      {int32_t(std::lround(q.X)), int32_t(std::lround(q.Y))}});
  };
  TFPoint a, b;
  if (styleBits & (1 << fmUnderline)) {
    SetPointsForUnderLine(x, a, b);
    stroke(a, b);
  }
  if (styleBits & (1 << fmStrikeOut)) {
    SetPointsForStrikeOut(x, a, b);
    stroke(a, b);
  }
}

void TciTextGlyph::GetGlyphParamsInternal(const TciGlyph* g, int styleBits, const TFMatrix& m, TList* contours,
                                          TFRect* rect) const {
  if (contours) {
    for (const auto& c : g->Contours) {
      auto* list = new TList;
      for (const auto& p : c) list->Add(NewPoint(FPointXMat({p.X, p.Y, 0}, m)));
      contours->Add(list);
    }
    TFPoint a, b;
    const double w = g->Right - g->Left;
    if (styleBits & (1 << fmUnderline)) {
      SetPointsForUnderLine(w, a, b);
      contours->Add(TwoPointList(PlanePoint(a.X, a.Y, m), PlanePoint(b.X, b.Y, m)));
    }
    if (styleBits & (1 << fmStrikeOut)) {
      SetPointsForStrikeOut(w, a, b);
      contours->Add(TwoPointList(PlanePoint(a.X, a.Y, m), PlanePoint(b.X, b.Y, m)));
    }
  }
  if (rect) {
    TFRect r;
    r.Left = g->Left;
    r.Top = g->Top;
    r.Right = g->Right;
    r.Bottom = g->Bottom;
    TransRectCorners(r, m);
    *rect = r;
  }
}

bool TciTextGlyph::GetGlyphParams(uint32_t code, int styleBits, const TFMatrix& m, TList* contours,
                                  TFRect* rect) const {
  const TciGlyph* g = GetGlyph(code & 0xFF);
  if (!g) return false;
  GetGlyphParamsInternal(g, styleBits, m, contours, rect);
  return true;
}

TciFontParams TciTextGlyph::GetFontParams(const TFMatrix& m) const {
  TciFontParams p;
  const TFPoint o = FPointXMat({0, 0, 0}, m);
  p.Above = Distance(o, FPointXMat({double(Ascent), 0, 0}, m));
  p.Below = Distance(o, FPointXMat({double(Descent), 0, 0}, m));
  return p;
}

void TciTextGlyph::ClearPointsInGplyphs() {
  std::lock_guard lock(Lock_);
  for (TciGlyph* g : Glyphs_)
    if (g) g->ClearPoints();
}

// ---- container ----

TClass TciContainerOfTextGlyphs::StaticClass() { return &kTciContainerOfTextGlyphs; }

TciContainerOfTextGlyphs::~TciContainerOfTextGlyphs() { Clear(); }

void TciContainerOfTextGlyphs::Release() {
  Count_ = std::max(0, Count_ - 1);
  if (Count_ <= 0) Clear();
}

int TciContainerOfTextGlyphs::IndexOf(const std::string& name, TmvFontStyles style) const {
  std::lock_guard lock(Mutex_);
  const std::string key = GetFontIdByNameAndStyle(name, style);
  auto it = std::lower_bound(List_.begin(), List_.end(), key,
                             [](const auto& e, const std::string& k) { return e.first < k; });
  return it != List_.end() && it->first == key ? int(it - List_.begin()) : -1;
}

TciTextGlyph* TciContainerOfTextGlyphs::GetTextGlyph(int index) const {
  std::lock_guard lock(Mutex_);
  return index >= 0 && index < int(List_.size()) ? List_[std::size_t(index)].second : nullptr;
}

TciTextGlyph* TciContainerOfTextGlyphs::AddTextGlyphsByFont(const TmvFont& font) {
  return AddTextGlyphsByFont(GetNameOfFont(font), font.GetStyle(), font.CharSet);
}

TciTextGlyph* TciContainerOfTextGlyphs::AddTextGlyphsByFont(const std::string& name, TmvFontStyles style,
                                                            int charset) {
  std::lock_guard lock(Mutex_);
  auto* g = new TciTextGlyph;
  g->SetFontParams(name, style);
  const std::string key = GetFontIdByNameAndStyle(name, style);
  auto it = std::upper_bound(List_.begin(), List_.end(), key,
                             [](const std::string& k, const auto& e) { return k < e.first; });
  List_.insert(it, {key, g});
  g->LoadedW("", u"", name, style, charset);
  return g;
}

void TciContainerOfTextGlyphs::Clear() {
  std::lock_guard lock(Mutex_);
  for (auto& e : List_) delete e.second;
  List_.clear();
}

TciContainerOfTextGlyphs& ContainerOfTextGlyphs() {
  static TciContainerOfTextGlyphs container;
  return container;
}

}  // namespace cadlib
