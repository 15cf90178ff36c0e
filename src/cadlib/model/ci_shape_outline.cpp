#include "cadlib/model/ci_shape_outline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cadlib/fonts/ci_font_params.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/fonts/ci_shx.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

namespace {

// The shape file joins the list once.
void RegisterShapeFile(TciSHXFontList* list, const std::string& file) {
  if (file.empty()) return;
  for (int k = 0; k < list->GetShapeFonts().Count(); ++k)
    if (list->GetShapeFonts().Get(k) == file) return;
  list->AddStyle("", file, "", false, false, false, 0, 1);
}

}  // namespace

void RegisterShapeFiles(TciSHXFontList* list, TciDXFConverter* conv) {
  TciDXFTable* t = list && conv ? conv->Table("STYLE", false) : nullptr;
  for (int i = 0; t && i < t->GetCount(); ++i)
    if (auto* st = dynamic_cast<TciDXFStyle*>(t->GetEntity(i)); st && st->IsShapeFile())
      RegisterShapeFile(list, st->GetPrimaryFontName());
}

std::vector<std::vector<TFPoint>> ShapeOutline(TciSHXFontList* fonts, TciDXFConverter* conv,
                                               const TciDXFShape& sh) {
  std::vector<std::vector<TFPoint>> out;
  if (!fonts || !(sh.Height > 0)) return out;
  RegisterShapeFiles(fonts, conv);
  uint16_t code = uint16_t(sh.ShapeNumber);
  std::string name = sh.ShapeName, font;
  if (!FindShape(fonts, code, name, font)) return out;
  TList pts;
  TciFontParams params;
  const bool drawn =
      DrawSHXText(fonts, font, "", std::u16string(1, char16_t(code)), 0, false, false, &pts, 0, params);
  // Shape units scale by the size; the width factor and the obliquing
  // slant them; the rotation turns them about the insertion point.
  const double k = sh.Height, sx = k * (sh.XScale != 0 ? sh.XScale : 1);
  const double skew = std::tan(sh.Oblique * kPi / 180) * k, a = sh.Rotation * kPi / 180;
  const double ca = std::cos(a), sa = std::sin(a);
  const TFPoint ext = sh.GetExtrusion();
  const bool extruded = Extruded(ext);
  auto place = [&](double x, double y) {
    const double u = x * sx + y * skew, v = y * k;
    const TFPoint p{sh.Point.X + u * ca - v * sa, sh.Point.Y + u * sa + v * ca, sh.Point.Z};
    return extruded ? ExtrutionFPoint(p, ext) : p;
  };
  if (drawn)
    for (const std::vector<TF2DPoint>& line : SHXPointsToLines(pts)) {
      if (line.size() < 2) continue;
      out.emplace_back();
      for (const TF2DPoint& q : line) out.back().push_back(place(q.X, q.Y));
    }
  ClearRecordList(&pts);
  return out;
}

int GetSHXLinesEx(const TciDXFText& text, TciSHXFontList* fonts, TciDXFConverter* conv, int codePage,
                  std::vector<std::vector<TFPoint>>& out) {
  const std::size_t before = out.size();
  if (!fonts || !(text.Height > 0) || !std::isfinite(text.Height)) return 0;
  if (text.GetEntType() == ekShape) {
    // A shape names its file through its style, marked a shape file or not
    // (a line type's shape element does).
    if (const TciDXFStyle* st = text.GetStyle()) RegisterShapeFile(fonts, st->GetPrimaryFontName());
    for (auto& line : ShapeOutline(fonts, conv, static_cast<const TciDXFShape&>(text)))
      out.push_back(std::move(line));
    return int(out.size() - before);
  }
  if (text.Text.empty()) return 0;
  const TciDXFStyle* style = text.GetStyle();
  const std::string font = style ? style->GetPrimaryFontName() : std::string(sDefaultSHXFont);
  TList pts;
  TciFontParams params;
  const bool drawn = DrawSHXText(fonts, font, text.Text, u"", codePage, false, false, &pts, 0, params);
  // Font units: the height is the font's height above the baseline.
  const double above = params.Above > 0 ? params.Above : (params.Top > 0 ? params.Top : 1);
  const double k = text.Height / above, sx = k * (text.XScale != 0 ? text.XScale : 1);
  const double a = text.Rotation * kPi / 180, ca = std::cos(a), sa = std::sin(a);
  if (drawn)
    for (const std::vector<TF2DPoint>& line : SHXPointsToLines(pts)) {
      if (line.size() < 2) continue;
      out.emplace_back();
      for (const TF2DPoint& q : line) {
        const double u = q.X * sx, v = q.Y * k;
        out.back().push_back({text.Point.X + u * ca - v * sa, text.Point.Y + u * sa + v * ca, text.Point.Z});
      }
    }
  ClearRecordList(&pts);
  return int(out.size() - before);
}

}  // namespace cadlib
