#include "cadlib/model/ci_text_measure.h"

#include <cmath>

#include "cadlib/model/ci_dimensions.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/fonts/ci_shx.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "platform/paths.h"

namespace cadlib {

namespace {

using modeltext::Upper;

bool IsTrueTypeFile(const std::string& file) {
  const std::string ext = Upper(platform::ExtractFileExt(file));
  return ext == ".TTF" || ext == ".TTC" || ext == ".OTF";
}

void MeasureEntity(TciDXFEntity* e, TciDXFConverter* conv, TciFontMeasurer& fm, int depth);

TciDXFStyle* StyleOf(TciDXFConverter* conv, const std::string& name) {
  TciDXFTable* t = conv->Table("STYLE", false);
  if (!t) return nullptr;
  auto* s = dynamic_cast<TciDXFStyle*>(t->FindEntByName(name.empty() ? "STANDARD" : name));
  return s ? s : dynamic_cast<TciDXFStyle*>(t->FindEntByName("STANDARD"));
}

void MeasureEntity(TciDXFEntity* e, TciDXFConverter* conv, TciFontMeasurer& fm, int depth) {
  if (!e) return;
  const TciEntityKind kind = e->GetEntType();
  if (kind == ekText || kind == ekAttdef || kind == ekAttrib) {
    auto* t = static_cast<TciDXFText*>(e);
    const TciDXFStyle* style = t->GetStyle() ? t->GetStyle() : StyleOf(conv, t->StyleName);
    TciMTextFormat f = FormatOfStyle(style, t->Height);
    t->Measure(f, fm.AsMeasurer());
  } else if (kind == ekTolerance) {
    auto* t = static_cast<TciDXFTolerance*>(e);
    t->LayoutFrames(ToleranceFormat(conv, *t), fm.AsMeasurer());
  } else if (kind == ekMText) {
    auto* m = static_cast<TciDXFMText*>(e);
    m->Layout(FormatOfStyle(StyleOf(conv, m->StyleName), m->Height), fm.AsMeasurer());
  } else if (e->IsInsert() && depth < 2) {
    // The attributes of an insert.
    for (int i = 0; i < e->GetCount(); ++i) MeasureEntity(e->GetEntity(i), conv, fm, depth + 1);
  }
}

}  // namespace

/// The drawing's text codes: "%%d", "%%p", "%%c" as their characters,
/// "%%u", "%%o" (under- and overline switches) dropped, "%%%" a percent
/// sign, "%%nnn" the character of that number.
std::u16string ReplaceTextCodes(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'%' && i + 2 < s.size() && s[i + 1] == u'%') {
      const char16_t k = s[i + 2];
      switch (k) {
        case u'd': case u'D': out += char16_t(0xB0); i += 2; continue;
        case u'p': case u'P': out += char16_t(0xB1); i += 2; continue;
        case u'c': case u'C': out += char16_t(0x2205); i += 2; continue;
        case u'u': case u'U': case u'o': case u'O': i += 2; continue;
        case u'%': out += u'%'; i += 2; continue;
        default:
          if (k >= u'0' && k <= u'9') {
            int v = 0;
            std::size_t j = i + 2;
            for (int n = 0; n < 3 && j < s.size() && s[j] >= u'0' && s[j] <= u'9'; ++n, ++j)
              v = v * 10 + (s[j] - u'0');
            out += char16_t(v);
            i = j - 1;
            continue;
          }
      }
    }
    out += s[i];
  }
  return out;
}

std::u16string Utf8ToWide(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xC2 && c <= 0xF4) {
      const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      uint32_t v = c & (0x3Fu >> (n - 1));
      bool ok = i + n <= s.size();
      for (std::size_t k = 1; ok && k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        ok = (d & 0xC0) == 0x80;
        v = (v << 6) | (d & 0x3F);
      }
      // The shortest form only, no surrogate halves, nothing past U+10FFFF.
      const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
      if (ok && v >= least && !(v >= 0xD800 && v < 0xE000) && v <= 0x10FFFF) cp = v, len = n;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += len;
  }
  return out;
}

std::u16string TextForFont(const std::string& text) { return ReplaceTextCodes(Utf8ToWide(text)); }

TciMTextFormat FormatOfStyle(const TciDXFStyle* style, double height) {
  TciMTextFormat f;
  f.Height = height;
  if (!style) {
    f.Font = "txt";
    return f;
  }
  f.XScale = style->WidthFactor > 0 ? style->WidthFactor : 1;
  f.Oblique = style->ObliqueAngle;
  const std::string file = style->GetPrimaryFontName();
  if (!style->FontName.empty() || IsTrueTypeFile(file)) {
    f.TrueType = true;
    f.Font = style->FontName;
    if (f.Font.empty()) f.Font = GetFontNameWithoutStyle(GetFontNameByFileName(file));
    if (f.Font.empty()) f.Font = platform::ChangeFileExt(platform::ExtractFileName(file), "");
  } else {
    std::string name = file;
    if (Upper(platform::ExtractFileExt(name)) == ".SHX") name.resize(name.size() - 4);
    f.Font = name.empty() ? "txt" : name;
  }
  return f;
}

TciMTextFormat ToleranceFormat(TciDXFConverter* conv, const TciDXFTolerance& tolerance) {
  TciDXFDimensionStyle* ds = tolerance.GetDimStyle();
  if (TciDXFTable* t = !ds && conv ? conv->Table("DIMSTYLE", false) : nullptr) {
    ds = dynamic_cast<TciDXFDimensionStyle*>(
        t->FindEntByName(tolerance.DimStyleName.empty() ? "STANDARD" : tolerance.DimStyleName));
    if (!ds) ds = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName("STANDARD"));
  }
  const TciDXFStyle* style = ds && ds->GetTXSTY() ? ds->GetTXSTY() : (conv ? StyleOf(conv, "") : nullptr);
  double h = tolerance.LayoutHeight();
  if (!tolerance.GetDimStyle() && !(tolerance.Height > 0) && ds) {
    // Not loaded yet: the style found by name gives the height.
    h = ds->GetTXT() * (tolerance.HasDimScaleOverall() ? tolerance.GetDimScaleOverall()
                                                        : (ds->GetScale() > 0 ? ds->GetScale() : 1));
  }
  return FormatOfStyle(style, h);
}

TciFontMeasurer::TciFontMeasurer(TciSHXFontList* fonts) : fonts_(fonts) {}

TciFontMeasurer::~TciFontMeasurer() = default;

bool TciFontMeasurer::MeasureTrueType(const std::string& face, const std::u16string& text, TciRunMetrics& out) {
  if (face.empty()) return false;
  auto it = faces_.find(face);
  if (it == faces_.end()) {
    auto tg = std::make_unique<TciTextGlyph>();
    tg->SetFontParams(face, 0);
    it = faces_.emplace(face, std::move(tg)).first;
  }
  TciTextGlyph* tg = it->second.get();
  if (!tg->LoadedW("", text) || !(tg->Koef > 0)) return false;
  double x = 0;
  for (char16_t c : text) {
    const TciGlyph* g = tg->GetGlyph(c);
    if (!g || (g->Contours.empty() && c != u' ' && c != 0x3000)) return false;
    x += g->Right - g->Left;
  }
  const double above = kGlyphHeight / tg->Koef;
  if (!(above > 0)) return false;
  out.Advance = x / above;
  out.Above = 1;
  out.Below = std::fabs(double(tg->Descent)) / above;
  return true;
}

bool TciFontMeasurer::MeasureSHX(const std::string& font, const std::u16string& text, TciRunMetrics& out) {
  if (!fonts_) return false;
  std::string file = font.empty() ? fonts_->GetDefaultFontName() : font;
  if (platform::ExtractFileExt(file).empty()) file += ".shx";
  auto it = styles_.find(Upper(file));
  if (it == styles_.end()) {
    // The font list outlives the measurer: the style an earlier measurer
    // made for this font is used again, so the list does not grow with
    // every drawing read.
    const std::string name = "QZMEASURE " + Upper(file);
    TciTextStyle* st = nullptr;
    TciStringList& known = fonts_->GetStyles();
    for (int i = 0; i < known.Count() && !st; ++i)
      if (known.Get(i) == name) st = static_cast<TciTextStyle*>(known.Object(i));
    if (!st) st = fonts_->AddStyle(name, file, "", false, false, false, 0, 1);
    it = styles_.emplace(Upper(file), st).first;
  }
  if (!it->second) return false;
  TciFontParams params;
  const bool ok = GetSHXTextBoxFromStyle(fonts_, it->second, "", text, 0, 0, 0, params);
  const double above = params.Above > 0 ? params.Above : params.Top;
  if (!ok || !(above > 0)) return false;
  out.Advance = params.Advance / above;
  out.Above = 1;
  out.Below = std::fabs(params.Below) / above;
  return true;
}

TciRunMetrics TciFontMeasurer::Measure(const TciMTextFormat& format, const std::string& text) {
  const std::u16string wide = TextForFont(text);
  TciRunMetrics m;
  if (wide.empty()) {
    m.Advance = 0;
    return m;
  }
  if (format.TrueType && MeasureTrueType(format.Font, wide, m)) return m;
  if (MeasureSHX(format.TrueType ? std::string() : format.Font, wide, m)) return m;
  return EstimateRunMetrics(format, text);
}

void MeasureTexts(TciDXFConverter* conv, TciSHXFontList* fonts) {
  if (!conv || !conv->Blocks()) return;
  TciFontMeasurer fm(fonts);
  // Blocks made for dimensions fit their texts by the measured widths.
  RegenerateInternalDimensionBlocks(conv, fm.AsMeasurer());
  TciDXFSection* blocks = conv->Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b) {
    TciDXFEntity* block = blocks->GetEntity(b);
    if (!block) continue;
    for (int i = 0; i < block->GetCount(); ++i) MeasureEntity(block->GetEntity(i), conv, fm, 0);
  }
}

}  // namespace cadlib
