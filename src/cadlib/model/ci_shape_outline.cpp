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

void RegisterShapeFiles(TciSHXFontList* list, TciDXFConverter* conv) {
  TciDXFTable* t = list && conv ? conv->Table("STYLE", false) : nullptr;
  for (int i = 0; t && i < t->GetCount(); ++i)
    if (auto* st = dynamic_cast<TciDXFStyle*>(t->GetEntity(i)); st && st->IsShapeFile()) {
      const std::string file = st->GetPrimaryFontName();
      bool listed = false;
      for (int k = 0; k < list->GetShapeFonts().Count() && !listed; ++k)
        listed = list->GetShapeFonts().Get(k) == file;
      if (!listed) list->AddStyle("", file, "", false, false, false, 0, 1);
    }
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

}  // namespace cadlib
