#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_drawer.h"
#include "cadlib/draw/ci_draw_helpers.h"
#include "cadlib/draw/ci_xrefs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <unordered_map>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/draw/ci_iterator.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"
#include "platform/bitmap.h"
#include "platform/vector_picture.h"
#include "platform/paths.h"
#include "platform/code_page.h"
#include "platform/text_cp932.h"

namespace cadlib {

using namespace drawhelpers;

namespace {

/// The object coordinate system of an extrusion as a matrix (identity for
/// the plain one).
TFMatrix OcsMatrix(const TFPoint& n) {
  if (!Extruded(n)) return cnstIdentityMat;
  const TFPoint o = ExtrutionFPoint({0, 0, 0}, n), x = ExtrutionFPoint({1, 0, 0}, n),
                y = ExtrutionFPoint({0, 1, 0}, n), z = ExtrutionFPoint({0, 0, 1}, n);
  TFMatrix m;
  m.M[0][0] = x.X - o.X, m.M[0][1] = x.Y - o.Y, m.M[0][2] = x.Z - o.Z;
  m.M[1][0] = y.X - o.X, m.M[1][1] = y.Y - o.Y, m.M[1][2] = y.Z - o.Z;
  m.M[2][0] = z.X - o.X, m.M[2][1] = z.Y - o.Y, m.M[2][2] = z.Z - o.Z;
  m.M[3][0] = o.X, m.M[3][1] = o.Y, m.M[3][2] = o.Z;
  return m;
}

/// The same codes for a byte text in a font's own codes: the degree,
/// plus-minus and diameter signs of SHX text fonts are 127, 128 and 129.
std::string ReplaceByteCodes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      switch (s[i + 2]) {
        case 'd': case 'D': out += char(127); i += 2; continue;
        case 'p': case 'P': out += char(128); i += 2; continue;
        case 'c': case 'C': out += char(129); i += 2; continue;
        case 'u': case 'U': case 'o': case 'O': i += 2; continue;
        case '%': out += '%'; i += 2; continue;
        default: break;
      }
    }
    out += s[i];
  }
  return out;
}

// A single-line text in the system page with its "\U+" and "\M+" escapes
// as the page's bytes ("?" for a character the page lacks), and with
// `tcCheckUnicode` the codes an import cannot show replaced; an escape cut
// short by the end is dropped with it. The trail byte of a double-byte
// character never starts an escape.
std::string EscapesToBytes(const std::string& s, uint8_t codes) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
  };
  auto byte = [&](std::size_t at) { return uint8_t(hex(s[at]) << 4 | hex(s[at + 1])); };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < s.size()) {
      out += s.substr(i++, 2);
      continue;
    }
    const bool escape = c == '\\' && i + 2 < s.size() && s[i + 2] == '+';
    const bool u = escape && (s[i + 1] == 'U' || s[i + 1] == 'u'), m = escape && (s[i + 1] == 'M' || s[i + 1] == 'm');
    if (u || m) {
      const std::size_t at = i + 3, digits = u ? 4 : 5;
      if (at + digits > s.size()) break;
      const char16_t ch = u ? char16_t(byte(at) << 8 | byte(at + 2)) : GetMultibyteSymbol(byte(at + 1), byte(at + 3), hex(s[at]));
      std::string bytes;
      if (ch != 0 && platform::Utf16ToCodePage(std::u16string(1, ch), cnstSystemCodePage, bytes, false)) out += bytes;
      i = at + digits - 1;
      continue;
    }
    if ((codes & tcCheckUnicode) && c == '%' && s.compare(i, 2, "%%") == 0 && i + 4 < s.size()) {
      const std::string number = s.substr(i + 2, 3);
      if (number == "127" || number == "179" || number == "220") {
        out += number == "220" ? 'U' : '?';
        i += 4;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

TciDXFStyle* FindStyle(TciDXFConverter* conv, const std::string& name) {
  TciDXFTable* t = conv ? conv->Table("STYLE", false) : nullptr;
  if (!t) return nullptr;
  const std::string u = Upper(name.empty() ? std::string("STANDARD") : name);
  for (int i = 0; i < t->GetCount(); ++i)
    if (auto* s = dynamic_cast<TciDXFStyle*>(t->GetEntity(i)); s && Upper(s->GetName()) == u) return s;
  return nullptr;
}

}  // namespace

// ---- texts ----

TciTextStyle* Drawer::TextStyle(const TciDXFStyle* s) {
  TciSHXFontList* list = pic_.Fonts();
  if (!list) return nullptr;
  std::string font = s ? s->GetPrimaryFontName() : std::string();
  std::string big = s ? s->BigFont : std::string();
  const bool vertical = s && s->IsVertical();
  // TrueType faces are drawn with the list's default SHX font and the
  // Japanese big font.
  const std::string ext = Upper(platform::ExtractFileExt(font));
  if (font.empty() || (ext != ".SHX" && !ext.empty())) {
    font = list->GetDefaultFontName();
    if (big.empty()) big = "cibigfont.shx";
  }
  const std::string key = font + "|" + big + "|" + (vertical ? "V" : "H");
  auto it = styles_.find(key);
  if (it != styles_.end()) return it->second;
  // The font list outlives the drawing (a preview repaints with the same
  // list): the style an earlier drawing made for this key is used again,
  // so repainting adds nothing to the list.
  const std::string name = "QZPIC " + key;
  TciStringList& known = list->GetStyles();
  for (int i = 0; i < known.Count(); ++i)
    if (known.Get(i) == name) return styles_[key] = static_cast<TciTextStyle*>(known.Object(i));
  TciTextStyle* st = list->AddStyle(name, font, big, vertical, false, false, 0, 1);
  styles_[key] = st;
  return st;
}

// A text for a style with a big font: Shift-JIS bytes, which the big
// font's escape ranges take.
std::string Drawer::BytesOf(const std::string& s, uint8_t codes) const {
  std::string bytes = conv_->HeadVars.Version >= acR2007 ? platform::Utf8ToCp932(s) : s;
  if (codes != 0) bytes = EscapesToBytes(bytes, codes);
  return ReplaceByteCodes(bytes);
}

std::u16string Drawer::TextOf(const std::string& s, uint8_t codes) const {
  return StoredTextForFont(s, conv_->HeadVars.Version >= acR2007, codes);
}

// The TrueType face of a style (its file .ttf/.ttc/.otf, or a face name
// without a file); nil for SHX styles.
TciTextGlyph* Drawer::TrueType(const TciDXFStyle* s) {
  if (!s) return nullptr;
  const std::string file = s->GetPrimaryFontName();
  const std::string ext = Upper(platform::ExtractFileExt(file));
  const bool ttf = ext == ".TTF" || ext == ".TTC" || ext == ".OTF" || (file.empty() && !s->FontName.empty());
  if (!ttf) return nullptr;
  std::string face = s->FontName;
  if (face.empty()) face = GetFontNameWithoutStyle(GetFontNameByFileName(file));
  if (face.empty()) return nullptr;
  auto it = glyphs_.find(face);
  if (it == glyphs_.end()) {
    auto tg = std::make_unique<TciTextGlyph>();
    tg->SetFontParams(face, 0);
    it = glyphs_.emplace(face, std::move(tg)).first;
  }
  return it->second.get();
}

// A run in a TrueType face: its glyphs' contours in glyph units, the
// reference height as the text's height. False when the face cannot be
// opened or lacks one of the characters (the SHX fonts take over).
bool Drawer::ShapeTrueType(TciTextGlyph* tg, const std::u16string& wide, TextRun& run) {
  std::u16string text = wide;
  SubstituteMissingDiameter(text, [tg](char16_t c) { return FaceDraws(tg, c); });
  if (!tg->LoadedW("", text) || !(tg->Koef > 0)) return false;
  run.lines.clear();
  double x = 0;
  for (char16_t c : text) {
    const TciGlyph* g = tg->GetGlyph(c);
    if (!g || (g->Contours.empty() && c != u' ' && c != 0x3000)) {
      run.lines.clear();
      return false;
    }
    for (const auto& contour : g->Contours) {
      std::vector<TF2DPoint> line;
      line.reserve(contour.size());
      for (const TciGlyphPoint& p : contour) line.push_back({x + p.X, p.Y});
      run.lines.push_back(std::move(line));
    }
    x += g->Right - g->Left;
  }
  run.params = TciFontParams{};
  run.params.Above = kGlyphHeight / tg->Koef;
  run.params.Below = std::fabs(double(tg->Descent));
  run.params.Width = x;
  run.filled = true;
  return true;
}

// A run of text as font-unit polylines (bulge arcs flattened).
bool Drawer::Shape(const TciDXFStyle* style, const std::u16string& text, const std::string& raw, TextRun& run,
                   uint8_t codes) {
  if (TciTextGlyph* tg = TrueType(style); tg && !text.empty() && ShapeTrueType(tg, text, run)) return true;
  run.filled = false;
  TciTextStyle* st = TextStyle(style);
  if (!st || text.empty()) return false;
  TList pts;
  TciFontParams params;
  bool ascii = true;
  for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Escapes may stand for characters beyond ASCII.
  if (ascii && codes != 0 && HasTextEscapes(raw))
    for (char c : EscapesToBytes(raw, codes)) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // A big font that was not found stands as the default font: then the
  // characters go by their code points.
  const bool bytes = !ascii && !st->BigFontPath.empty() && st->BigFontPath != pic_.Fonts()->GetDefaultFontPath();
  const std::string rawBytes = bytes ? BytesOf(raw, codes) : std::string();
  const bool ok = bytes ? GetSHXTextFromStyle(pic_.Fonts(), st, rawBytes, u"", 0, 0, 0, &pts, 0, params)
                        : GetSHXTextFromStyle(pic_.Fonts(), st, "", text, 0, 0, 0, &pts, 0, params);
  run.params = params;
  LinesFromPoints(pts, run);
  // Drawing gives the ink box only; the advance comes from the measure.
  TciFontParams box;
  if (ok && (bytes ? GetSHXTextBoxFromStyle(pic_.Fonts(), st, rawBytes, u"", 0, 0, 0, box)
                   : GetSHXTextBoxFromStyle(pic_.Fonts(), st, "", text, 0, 0, 0, box)))
    run.params.Width = box.Advance;
  return ok;
}

// SHX outline points (pen up starts a piece; bulges flattened) into a
// run's polylines; the points are freed.
void Drawer::LinesFromPoints(TList& pts, TextRun& run) {
  run.lines = SHXPointsToLines(pts);
  ClearRecordList(&pts);
}

// Draws a run through the matrix text units -> world (the walk's
// record and the view follow).
void Drawer::EmitRun(const TextRun& run, const TFMatrix& local) {
  const Xf t = Xf::From(Compose(Compose(local, rec_.Matrix), view_));
  if (run.filled) {
    std::vector<TciDevPoint> all;
    std::vector<int> counts;
    for (const auto& line : run.lines) {
      for (const TF2DPoint& p : line) all.push_back(t(p.X, p.Y));
      counts.push_back(int(line.size()));
    }
    // Filled and outlined with the pen, as a glyph is drawn: small
    // texts keep their thin stems.
    dev_.SetBrush(pixel_);
    dev_.PolyPolygon(all, counts, false);
    dev_.PolyPolyline(all, counts);
    return;
  }
  for (const auto& line : run.lines) {
    scratch_.clear();
    for (const TF2DPoint& p : line) scratch_.push_back(t(p.X, p.Y));
    if (scratch_.size() == 1) dev_.Pixel(scratch_[0].X, scratch_[0].Y);
    else dev_.Polyline(scratch_);
  }
}

// A 2D placement (scale, skew, mirror, turn, move) in a plane.
TFMatrix Drawer::Placement(double sx, double sy, double skew, double angle, const TFPoint& at,
                           const TFPoint& extrusion) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  TFMatrix m;
  // x axis: (sx, 0) turned; y axis: (skew, sy) turned.
  m.M[0][0] = sx * ca, m.M[0][1] = sx * sa;
  m.M[1][0] = skew * ca - sy * sa, m.M[1][1] = skew * sa + sy * ca;
  m.M[2][2] = 1;
  m.M[3][0] = at.X, m.M[3][1] = at.Y, m.M[3][2] = at.Z;
  return Compose(m, OcsMatrix(extrusion));
}

bool Drawer::ShowsInInsert(const TciDXFAttdef& a) const {
  const int32_t flags = a.GetFlags();
  if (flags == 0 || (flags & 4)) return false;
  if (flags & 2) return true;
  for (int i = 0; i < rec_.Insert->GetCount(); ++i)
    if (auto* attrib = dynamic_cast<const TciDXFAttdef*>(rec_.Insert->GetEntity(i)); attrib && attrib->Tag == a.Tag)
      return false;
  return true;
}

void Drawer::DrawText(TciDXFText* t) {
  if (t->GetEntType() != ekText) {
    auto* a = static_cast<TciDXFAttdef*>(t);
    if (a->IsInvisible()) return;
    // A definition inside an insert shows its value unless its flags are
    // 0 or ask for verifying, or (not constant) an attribute of the
    // insert carries its tag.
    if (t->GetEntType() == ekAttdef && rec_.Insert && !ShowsInInsert(*a)) return;
  }
  std::string s = t->Text;
  // Outside inserts a definition shows its tag, a constant one too.
  if (t->GetEntType() == ekAttdef && !rec_.Insert) s = static_cast<TciDXFAttdef*>(t)->Tag;
  // A negative height draws at its size; a zero width factor draws nothing.
  const double height = std::fabs(t->Height);
  if (s.empty() || height == 0 || t->XScale == 0) return;
  // Under- and overlined texts are laid out as multi-line texts.
  if (const auto inner = t->ToMText(s)) {
    DrawMText(inner.get());
    return;
  }
  const TciDXFStyle* style = t->GetStyle();
  if (!style) style = FindStyle(conv_, t->StyleName);
  TextRun run;
  // A single-line text's escapes are its characters.
  const uint8_t codes = SingleLineTextCodes(conv_);
  const std::u16string text = TextOf(s, codes);
  const bool shaped = Shape(style, text, s, run, codes);
  double above = run.params.Above > 0 ? run.params.Above : (run.params.Top > 0 ? run.params.Top : 1);
  const double k = height / above;
  double width = (shaped ? run.params.Width : 0.6 * above * double(text.size())) * k * t->XScale;
  if (!shaped) {
    // Without fonts: the text's frame.
    run.lines = {{{0, 0}, {width / k / t->XScale, 0}, {width / k / t->XScale, above}, {0, above}, {0, 0}}};
  }
  double xs = k * t->XScale, ys = k;
  double angle = t->Rotation * kPi / 180;
  TFPoint at = t->Point;
  double dx = 0, dy = 0;
  const bool second = (t->HAlign != 0 || t->VAlign != 0) && t->HasPoint1();
  if (second) at = t->Point1;
  if ((t->HAlign == 3 || t->HAlign == 5) && t->HasPoint1()) {
    // Aligned and fit: between the two points.
    at = t->Point;
    const double L = std::hypot(t->Point1.X - t->Point.X, t->Point1.Y - t->Point.Y);
    angle = std::atan2(t->Point1.Y - t->Point.Y, t->Point1.X - t->Point.X);
    if (width > 0 && L > 0) {
      const double f = L / width;
      xs *= f;
      if (t->HAlign == 3) ys *= f;
      width = L;
    }
  } else if (second) {
    // Without its second point a text stays left-aligned on its base line.
    switch (t->HAlign) {
      case 1: case 4: dx = -width / 2; break;
      case 2: dx = -width; break;
      default: break;
    }
    const double h = height;
    if (t->HAlign == 4) dy = -h / 2;
    else
      switch (t->VAlign) {
        case 1: dy = run.params.Below * k; break;
        case 2: dy = -h / 2; break;
        case 3: dy = -h; break;
        default: break;
      }
  }
  // Backward and upside down, by the text's own flags or its style's.
  const uint8_t generation = uint8_t((t->Generation | (style ? style->TextGenFlags : 0)) & 6);
  if (generation & 2) xs = -xs, dx = -dx;
  if (generation & 4) ys = -ys, dy = -dy;
  const double skew = std::tan(t->Oblique * kPi / 180) * ys;
  // Offsets are in the text's turned axes.
  const double ca = std::cos(angle), sa = std::sin(angle);
  const TFPoint origin{at.X + dx * ca - dy * sa, at.Y + dx * sa + dy * ca, at.Z};
  const TFMatrix local = Placement(xs, ys, skew, angle, origin, t->GetExtrusion());
  // A text whose font would be less than 2 pixels high (1.6 times its
  // height at the drawing's scale) is its extents filled and outlined.
  const Xf upright = Xf::From(Compose(Compose(Placement(1, 1, 0, angle, origin, t->GetExtrusion()), rec_.Matrix), view_));
  const TciDevPoint b0 = upright(0, 0), b1 = upright(0, height);
  if (std::lround(std::hypot(b1.X - b0.X, b1.Y - b0.Y) * 1.6) < 2) {
    const double right = shaped ? run.params.Width : width / k / t->XScale;
    const Xf box = Xf::From(Compose(Compose(local, rec_.Matrix), view_));
    const TciDevPoint q[4] = {box(0, -run.params.Below), box(right, -run.params.Below), box(right, above),
                              box(0, above)};
    // Filled and outlined, so that a box thinner than a pixel shows.
    dev_.SetBrush(pixel_);
    dev_.Polygon(q, 4, true);
    dev_.Polyline({q[0], q[1], q[2], q[3], q[0]});
    return;
  }
  EmitRun(run, local);
}

// A shape: its glyph in the shape files of the drawing's shape styles,
// placed like a text whose height is the shape's size.
void Drawer::DrawShape(TciDXFShape* sh) {
  TciSHXFontList* list = pic_.Fonts();
  if (!list || sh->Height <= 0) return;
  if (!shapeStylesAdded_) {
    shapeStylesAdded_ = true;
    RegisterShapeFiles(list, conv_);
  }
  uint16_t code = uint16_t(sh->ShapeNumber);
  std::string name = sh->ShapeName, font;
  if (!FindShape(list, code, name, font)) return;
  TList pts;
  TciFontParams params;
  if (!DrawSHXText(list, font, "", std::u16string(1, char16_t(code)), 0, false, false, &pts, 0, params)) {
    TextRun none;
    LinesFromPoints(pts, none);
    return;
  }
  TextRun run;
  LinesFromPoints(pts, run);
  // Shape units scale by the size itself.
  const double k = sh->Height;
  const double skew = std::tan(sh->Oblique * kPi / 180) * k;
  EmitRun(run, Placement(k * (sh->XScale != 0 ? sh->XScale : 1), k, skew, sh->Rotation * kPi / 180, sh->Point,
                         sh->GetExtrusion()));
}

// Runs measured by the glyphs drawn here (the style's font takes every
// run).
TciRunMeasurer Drawer::RunMeasurer(const TciDXFStyle* style) {
  return [this, style](const TciMTextFormat&, const std::string& text) {
    TextRun run;
    TciRunMetrics r;
    const std::u16string wide = TextOf(text);
    if (wide.empty() || !Shape(style, wide, text, run)) return EstimateRunMetrics({}, text);
    const double above = run.params.Above > 0 ? run.params.Above : (run.params.Top > 0 ? run.params.Top : 1);
    r.Advance = run.params.Width / above;
    r.Below = std::fabs(run.params.Below) / above;
    if (!run.filled) r.Rise = RiseOf(run.params);
    return r;
  };
}

void Drawer::DrawMText(TciDXFMText* m) {
  if (m->Height <= 0) return;
  const TciDXFStyle* style = FindStyle(conv_, m->StyleName);
  TciMTextLayoutParams params;
  params.Width = m->Width;
  params.Attach = m->Attach;
  params.Height = m->Height;
  params.LineSpacing = m->LineSpacing;
  params.ExactSpacing = m->LineSpacingStyle == 2;
  params.Hyphenation = m->Hyphenation;
  const TciMTextFormat base = FormatOfStyle(style, m->Height);
  EmitLayout(LayoutMText(TciMTextParser().Parse(m->Text, base), params, RunMeasurer(style)), style,
             m->GetTextMatrix(), 0, m);
}

// A tolerance: its cell texts in its dimension style's text, its frames
// in its frame colour (by block: the tolerance's own colour).
void Drawer::DrawTolerance(TciDXFTolerance* t) {
  const TciMTextFormat base = ToleranceFormat(conv_, *t);
  const TciDXFStyle* style = FindStyle(conv_, "");
  if (TciDXFTable* ds = conv_->Table("DIMSTYLE", false))
    if (auto* d = dynamic_cast<TciDXFDimensionStyle*>(
            ds->FindEntByName(t->DimStyleName.empty() ? "STANDARD" : t->DimStyleName));
        d && d->GetTXSTY())
      style = d->GetTXSTY();
  const TciColorCAD frame = t->GetDimlineColor();
  const bool byBlock = frame.Active == acIndexColor && frame.Color == 0;
  const uint32_t framePixel =
      byBlock ? pixel_ : WinColorToPixel(pic_.DrawColor(t, rec_.Insert, ConvertColorCADToRGB(frame), frame));
  EmitLayout(LayoutTolerance(t->Text, base, RunMeasurer(style)), style, t->GetTextMatrix(), framePixel, t);
}

// The runs in their own colours ("\C", "\c"; by layer and by block: the
// pen's); the strokes in `strokePixel` (0: the pen's too).
void Drawer::EmitLayout(const TciMTextLayout& layout, const TciDXFStyle* style, const TFMatrix& toWorld,
                        uint32_t strokePixel, const TciDXFEntity* owner) {
  const uint32_t pen = dev_.PenColor(), penPixel = pixel_;
  for (const TciMTextPlacedRun& r : layout.Runs) {
    TextRun run;
    const std::u16string text = TextOf(r.Text);
    const double h = r.Format.Height;
    if (text.empty() || h <= 0 || !Shape(style, text, r.Text, run)) continue;
    const TciColorCAD& c = r.Format.Color;
    const bool own = owner && !(c.Active == acIndexColor && (c.Color == 0 || c.Color == 256));
    pixel_ = own ? WinColorToPixel(pic_.DrawColor(owner, rec_.Insert, ConvertColorCADToRGB(c), c)) : penPixel;
    dev_.SetPen(own ? pixel_ : pen, dev_.PenWidth());
    const double above = run.params.Above > 0 ? run.params.Above : (run.params.Top > 0 ? run.params.Top : 1);
    const double k = h / above, xs = k * (r.Format.XScale > 0 ? r.Format.XScale : 1);
    // Italic slants a shape-font run by 15 degrees; a TrueType face has
    // its own italic.
    const double oblique = !r.Format.TrueType && (r.Format.Style & mvBit(fmItalic)) ? 15 : r.Format.Oblique;
    const double skew = std::tan(oblique * kPi / 180) * k;
    EmitRun(run, Compose(Placement(xs, k, skew, 0, {r.X, r.Y, 0}, {0, 0, 1}), toWorld));
    // Under- and overlines.
    if (r.Format.Style & mvBit(fmUnderline)) MTextStroke({r.X, r.Y - 0.2 * h}, {r.X + r.Width, r.Y - 0.2 * h}, toWorld);
    if (r.Format.Style & mvBit(fmStrikeOut)) MTextStroke({r.X, r.Y + 1.2 * h}, {r.X + r.Width, r.Y + 1.2 * h}, toWorld);
  }
  pixel_ = penPixel;
  dev_.SetPen(pen, dev_.PenWidth());
  if (strokePixel != 0) dev_.SetPen(strokePixel, dev_.PenWidth());
  for (const TciMTextStroke& s : layout.Strokes) MTextStroke(s.A, s.B, toWorld);
  if (strokePixel != 0) dev_.SetPen(pen, dev_.PenWidth());
}

void Drawer::MTextStroke(const TF2DPoint& a, const TF2DPoint& b, const TFMatrix& toWorld) {
  Path({xf_(FPointXMat({a.X, a.Y, 0}, toWorld)), xf_(FPointXMat({b.X, b.Y, 0}, toWorld))});
}

}  // namespace cadlib
