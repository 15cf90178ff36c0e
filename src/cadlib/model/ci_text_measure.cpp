#include "cadlib/model/ci_text_measure.h"

#include <cmath>
#include <cstring>

#include "cadlib/base/ci_code_pages.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/fonts/ci_shx.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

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
  } else if (kind == ekShape) {
    // A shape's box is that of its strokes in its shape file.
    auto* sh = static_cast<TciDXFShape*>(e);
    TFRect box = BadRect();
    if (fm.Fonts())
      for (const auto& line : ShapeOutline(fm.Fonts(), conv, *sh))
        for (const TFPoint& p : line) box = modeltext::Union(box, modeltext::PointBox(p));
    sh->SetMeasuredBox(box);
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

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

// Two hexadecimal digits at `at` (a wrong digit counts as 0).
uint8_t HexByte(const std::u16string& s, std::size_t at) {
  return uint8_t(HexValue(s[at]) << 4 | HexValue(s[at + 1]));
}

bool IsEscape(const std::u16string& s, std::size_t i, char16_t kind) {
  return i + 2 < s.size() && s[i] == u'\\' && (s[i + 1] == kind || s[i + 1] == char16_t(kind - u'A' + u'a')) &&
         s[i + 2] == u'+';
}

}  // namespace

std::u16string ReplaceTextCodes(const std::u16string& s, uint8_t codes) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((codes & tcEscapes) && (IsEscape(s, i, u'U') || IsEscape(s, i, u'M'))) {
      const bool unicode = IsEscape(s, i, u'U');
      const std::size_t digits = unicode ? 4 : 5, at = i + 3;
      if (at + digits > s.size()) break;  // cut short: dropped with what follows
      if (unicode) {
        out += char16_t(HexByte(s, at) << 8 | HexByte(s, at + 2));
      } else if (const char16_t c = GetMultibyteSymbol(HexByte(s, at + 1), HexByte(s, at + 3), HexValue(s[at]));
                 c != 0) {
        out += c;
      }
      i = at + digits - 1;
      continue;
    }
    if (s[i] == u'%' && i + 2 < s.size() && s[i + 1] == u'%') {
      if ((codes & tcCheckUnicode) && i + 4 < s.size()) {
        const std::u16string number = s.substr(i + 2, 3);
        const char16_t* to = number == u"127" || number == u"179" ? u"?" : number == u"220" ? u"U" : nullptr;
        if (to) {
          out += to;
          i += 4;
          continue;
        }
      }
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

bool FaceDraws(TciTextGlyph* face, char16_t c) {
  if (!face || !face->LoadedW("", std::u16string(1, c))) return false;
  const TciGlyph* g = face->GetGlyph(c);
  return g && !g->Contours.empty();
}

double RiseOf(const TciFontParams& p) {
  const double above = p.Above > 0 ? p.Above : p.Top;
  if (!(above > 0)) return 0;
  const double rise = p.Top / above - 1;
  return rise > 1e-6 ? rise : 0;
}

bool HasTextEscapes(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '\\' && std::strchr("UuMm", text[i + 1]) && text[i + 1] != 0 && text[i + 2] == '+') return true;
  return false;
}

void SubstituteMissingDiameter(std::u16string& text, const std::function<bool(char16_t)>& hasGlyph) {
  if (text.find(u'\u2205') == std::u16string::npos || hasGlyph(u'\u2205')) return;
  for (char16_t& c : text)
    if (c == u'\u2205') c = u'\u00D8';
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

std::u16string TextForFont(const std::string& text, uint8_t codes) { return ReplaceTextCodes(Utf8ToWide(text), codes); }

std::u16string StoredTextForFont(const std::string& text, bool utf8, uint8_t codes) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  return TextForFont(ascii || utf8 ? text : platform::Cp932ToUtf8(text), codes);
}

std::string StoredTextForMeasure(const std::string& text, bool utf8, uint8_t codes) {
  const std::u16string wide = StoredTextForFont(text, utf8, codes);
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    uint32_t cp = wide[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++i] - 0xDC00);
    out += cp == '%' ? std::string("%%%") : CodePointToUtf8(cp);
  }
  return out;
}

uint8_t SingleLineTextCodes(const TciDXFConverter* conv) {
  return uint8_t(tcEscapes | (CheckUnicode(conv) ? tcCheckUnicode : 0));
}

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
  std::u16string shown = text;
  SubstituteMissingDiameter(shown, [tg](char16_t c) { return FaceDraws(tg, c); });
  if (!tg->LoadedW("", shown) || !(tg->Koef > 0)) return false;
  double x = 0;
  for (char16_t c : shown) {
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
  out.Rise = RiseOf(params);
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
