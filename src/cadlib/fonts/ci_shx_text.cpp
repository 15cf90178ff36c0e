#include "cadlib/fonts/ci_shx_text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/paths.h"

namespace cadlib {

namespace {

const TClassInfo kTciSHXFontList{"TciSHXFontList", TObject::StaticClass()};

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasFolder(const std::string& s) { return std::any_of(s.begin(), s.end(), IsSeparator); }

std::string WithShxExtension(const std::string& name) {
  return platform::ExtractFileExt(name).empty() ? name + ".SHX" : name;
}

}  // namespace

// ---- font strings ----

int TciFontStrings::Add(const std::string& key, TciSHXFont* font) {
  const int i = list_.Add(key, font);
  index_.emplace(key, i);
  return i;
}

int TciFontStrings::IndexOf(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? -1 : it->second;
}

const TciStringList& DefaultSHXSubstitutions() {
  static const TciStringList lines = [] {
    TciStringList l;
    l.Add("GENISO.SHX=SIMPLEX.SHX");
    l.Add("GOST.SHX=SIMPLEX.SHX");
    l.Add("GDT.SHX=CIGDT.SHX");
    l.Add("AMGDT.SHX=CIGDT.SHX");
    l.Add("BIGFONT.SHX=CIBIGFONT.SHX");
    l.Add("EXTFONT.SHX=CIBIGFONT.SHX");
    l.Add("EXTFONT2.SHX=CIBIGFONT.SHX");
    return l;
  }();
  return lines;
}

// ---- the list ----

TClass TciSHXFontList::StaticClass() { return &kTciSHXFontList; }

TciSHXFontList::TciSHXFontList(const std::string& searchPath, const std::string& defaultFont) {
  const std::string upper = SHXUpperCase(searchPath);
  std::size_t pos = 0;
  while (pos <= upper.size()) {
    std::size_t semi = upper.find(';', pos);
    if (semi == std::string::npos) semi = upper.size();
    std::string folder = Trim(upper.substr(pos, semi - pos));
    pos = semi + 1;
    if (folder.empty() || !CachedDirectoryExists(folder)) continue;
    if (!IsSeparator(folder.back())) folder += '\\';
    SearchPath_.Add(folder);
  }
  DefaultFontName_ = SHXUpperCase(defaultFont);
  DefaultFontPath_ = SearchFolders(DefaultFontName_);
  SetSubstFonts(DefaultSHXSubstitutions());
}

TciSHXFontList::~TciSHXFontList() {
  for (int i = 0; i < Fonts_.Count(); ++i) delete Fonts_.Font(i);
  for (int i = 0; i < Styles_.Count(); ++i) delete static_cast<TciTextStyle*>(Styles_.Object(i));
}

void TciSHXFontList::SetSubstFonts(const TciStringList& lines) {
  SubstFonts_.Clear();
  for (int i = 0; i < lines.Count(); ++i) SubstFonts_.Add(lines.Get(i));
}

std::string TciSHXFontList::Substitute(const std::string& upperName) const {
  for (int i = 0; i < SubstFonts_.Count(); ++i) {
    const std::string& line = SubstFonts_.Get(i);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == upperName) return line.substr(eq + 1);
  }
  return {};
}

std::string TciSHXFontList::SearchFolders(const std::string& fileName) const {
  const std::string upper = SHXUpperCase(fileName);
  for (int i = 0; i < SearchPath_.Count(); ++i)
    if (CachedFileExists(SearchPath_.Get(i) + upper)) return SearchPath_.Get(i) + upper;
  return {};
}

TciTextStyle* TciSHXFontList::AddStyle(const std::string& name, const std::string& fontName,
                                       const std::string& bigFontName, bool vertical, bool upsideDown,
                                       bool backward, double obliqueAngle, double widthFactor) {
  auto* style = new TciTextStyle;
  style->Name = SHXUpperCase(name);
  style->Vertical = vertical;
  style->UpsideDown = upsideDown;
  style->Backward = backward;
  style->ObliqueAngle = obliqueAngle;
  style->WidthFactor = widthFactor;
  style->Found = 0;

  std::string f = WithShxExtension(fontName);
  if (SubstFonts_.Count() > 0) {
    const std::string sub = Substitute(SHXUpperCase(f));
    if (!sub.empty()) f = sub;
  }
  if (HasFolder(f)) {
    if (CachedFileExists(f)) {
      style->FontPath = SHXUpperCase(f);
      style->Found = 1;
    } else {
      f = platform::ExtractFileName(f);
    }
  }
  if (!style->Found) {
    style->FontPath = SearchFolders(f);
    style->Found = !style->FontPath.empty();
  }
  if (!style->Found) {
    style->FontPath = DefaultFontPath_;
    const std::string upper = SHXUpperCase(f);
    bool missed = false;
    for (int i = 0; i < MissedFonts_.Count() && !missed; ++i) missed = MissedFonts_.Get(i) == upper;
    if (!missed && SHXUpperCase(platform::ExtractFileExt(upper)) == ".SHX") MissedFonts_.Add(upper);
  }

  TciSHXFont* font = nullptr;
  bool existing = false;
  style->FontIndex = Fonts_.IndexOf(style->FontPath);
  if (style->FontIndex >= 0) {
    font = Fonts_.Font(style->FontIndex);
    existing = true;
  } else {
    font = new TciSHXFont(style->FontPath);
    font->Load();
    style->FontIndex = Fonts_.Add(style->FontPath, font);
  }
  if (name.empty() && font && (existing || font->GetIsShapeFile())) {
    bool listed = false;
    for (int i = 0; i < ShapeFonts_.Count() && !listed; ++i) listed = ShapeFonts_.Get(i) == fontName;
    if (!listed) ShapeFonts_.Add(fontName, font);
  }

  if (bigFontName.empty()) {
    style->BigFontIndex = -1;
    style->BigFontPath.clear();
  } else {
    std::string b = WithShxExtension(bigFontName);
    // Big fonts follow the substitutions too, so that a drawing's Japanese
    // big font finds the shipped one.
    const std::string sub = Substitute(SHXUpperCase(b));
    if (!sub.empty()) b = sub;
    style->BigFontPath = SearchFolders(b);
    if (style->BigFontPath.empty()) style->BigFontPath = DefaultFontPath_;
    style->BigFontIndex = Fonts_.IndexOf(bigFontName);
    if (style->BigFontIndex < 0) {
      auto* big = new TciSHXFont(style->BigFontPath);
      big->Load();
      style->BigFontIndex = Fonts_.Add(bigFontName, big);
    }
  }
  Styles_.Add(name, style);
  return style;
}

bool FindShape(TciSHXFontList* list, uint16_t& code, std::string& name, std::string& fontName) {
  // Number 0 is a shape file's own header, never a shape: a shape without a
  // name and number names nothing.
  if (!list || (name.empty() && code == 0)) return false;
  TciStringList& shapes = list->GetShapeFonts();
  for (int i = 0; i < shapes.Count(); ++i) {
    auto* font = static_cast<TciSHXFont*>(shapes.Object(i));
    if (!font) continue;
    if (font->FindShape(code, name)) {
      fontName = font->GetName();
      return true;
    }
  }
  return false;
}

bool FindFontEntry(const TciFontStrings& strings, const std::string& name, int& index) {
  index = -1;
  std::string u = SHXUpperCase(name);
  if (HasFolder(u)) {
    for (int i = 0; i < strings.Count(); ++i)
      if (SHXUpperCase(strings.Get(i)) == u) {
        index = i;
        return true;
      }
    return false;
  }
  u = platform::ChangeFileExt(u, ".SHX");
  for (int i = 0; i < strings.Count(); ++i)
    if (SHXUpperCase(platform::ExtractFileName(strings.Get(i))) == u) {
      index = i;
      return true;
    }
  return false;
}

// ---- the text layer ----

namespace {

struct TextFonts {
  TciSHXFont* main = nullptr;
  TciSHXFont* big = nullptr;  // null without a big font
};

// The font at `index` of the list, made and registered under `path` when
// it is missing, loaded again when it is not loaded. Null when loading fails.
TciSHXFont* StyleFont(TciSHXFontList* list, int32_t& index, const std::string& path) {
  TciFontStrings& fonts = list->GetFonts();
  TciSHXFont* font = index >= 0 && index < fonts.Count() ? fonts.Font(index) : nullptr;
  if (!font) {
    font = new TciSHXFont(path);
    index = fonts.Add(path, font);
    if (!font->Load()) return nullptr;
  } else if (!font->GetLoaded()) {
    font->SetName(path);
    if (!font->Load()) return nullptr;
  }
  return font;
}

bool FontsOfStyle(TciSHXFontList* list, TciTextStyle* style, TextFonts& out) {
  if (!list || !style) return false;
  out.main = StyleFont(list, style->FontIndex, style->FontPath);
  if (!out.main) return false;
  if (style->BigFontIndex >= 0) {
    out.big = StyleFont(list, style->BigFontIndex, style->BigFontPath);
    if (!out.big) return false;
  }
  return true;
}

// A font by file name, no big font; registered under the upper-cased name.
TciSHXFont* FontByName(TciSHXFontList* list, const std::string& fontName) {
  if (!list) return nullptr;
  int index = -1;
  if (FindFontEntry(list->GetFonts(), fontName, index)) return list->GetFonts().Font(index);
  std::string path;
  const std::string upper = SHXUpperCase(fontName);
  for (int i = 0; i < list->GetSearchPath().Count() && path.empty(); ++i)
    if (CachedFileExists(list->GetSearchPath().Get(i) + upper)) path = list->GetSearchPath().Get(i) + upper;
  if (path.empty()) path = list->GetDefaultFontPath();
  auto font = std::make_unique<TciSHXFont>(path);
  if (!font->Load()) return nullptr;
  list->GetFonts().Add(upper, font.get());
  return font.release();
}

TciTextStyle* StyleByName(TciSHXFontList* list, const std::string& styleName) {
  if (!list) return nullptr;
  const std::string u = SHXUpperCase(styleName);
  TciStringList& styles = list->GetStyles();
  for (int i = 0; i < styles.Count(); ++i)
    if (SHXUpperCase(styles.Get(i)) == u) return static_cast<TciTextStyle*>(styles.Object(i));
  return nullptr;
}

struct Code {
  bool big;
  uint16_t code;
};

// The text as (font, code) pairs; `usesBig` when a big-font pair was found.
std::vector<Code> Sequence(const TextFonts& f, const std::string& text, const std::u16string& wide, bool& usesBig) {
  std::vector<Code> out;
  usesBig = false;
  const bool pairs = f.big && !f.big->GetExtended();
  if (!text.empty()) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto lead = static_cast<uint8_t>(text[i]);
      if (pairs && i + 1 < text.size() && f.big->HasPairSymbol(lead, static_cast<uint8_t>(text[i + 1]))) {
        out.push_back({true, uint16_t(lead * 256 + static_cast<uint8_t>(text[i + 1]))});
        usesBig = true;
        ++i;
      } else {
        out.push_back({false, lead});
      }
    }
  } else {
    for (char16_t c : wide) {
      const bool big = pairs && f.big->HasPairSymbolWord(uint16_t(c));
      usesBig |= big;
      out.push_back({big, uint16_t(c)});
    }
  }
  return out;
}

double BigFactor(const TextFonts& f, bool usesBig) {
  if (!usesBig || f.main->GetAbove() == 0) return 1;
  return double(f.big->GetAbove()) / f.main->GetAbove();
}

void AboveBelow(const TextFonts& f, bool usesBig, TciFontParams& p) {
  if (usesBig && f.big->GetAbove() != 0) {
    p.Above = f.big->GetAbove();
    p.Below = f.big->GetBelow();
  } else {
    p.Above = f.main->GetAbove();
    p.Below = f.main->GetBelow();
  }
}

void SHXTextToPolylines(const TextFonts& f, const std::vector<Code>& seq, bool usesBig, bool vertical,
                        bool reserved, int styleBits, TList* polylines, TciFontParams& p) {
  const double k = BigFactor(f, usesBig);
  const bool under = styleBits & kSHXUnderlineBit, over = styleBits & kSHXOverlineBit;
  double x = 0, y = 0;
  for (const Code& c : seq) {
    double ax = x, ay = y;
    bool ok;
    if (c.big) {
      ok = f.big->GetSymbol(c.code, x, y, vertical, reserved, under, over, polylines, ax, ay) ||
           f.main->GetScaledSymbol('?', x, y, k, vertical, reserved, under, over, polylines, ax, ay);
    } else if (usesBig) {
      ok = f.main->GetScaledSymbol(c.code, x, y, k, vertical, reserved, under, over, polylines, ax, ay) ||
           f.main->GetScaledSymbol('?', x, y, k, vertical, reserved, under, over, polylines, ax, ay);
    } else {
      ok = f.main->GetSymbol(c.code, x, y, vertical, reserved, under, over, polylines, ax, ay) ||
           f.main->GetSymbol('?', x, y, vertical, reserved, under, over, polylines, ax, ay);
    }
    if (ok) {
      x = ax;
      y = ay;
    }
  }
  AboveBelow(f, usesBig, p);
  p.Left = 0;
  p.Bottom = -p.Below;
  p.Right = x;
  p.Top = p.Above;
}

// The record that draws a character (its own or the main font's "?"), with
// its cache for the orientation filled; null when none can.
const TciSHXRecord* MeasuredRecord(const TextFonts& f, const Code& c, bool usesBig, bool vertical, double& l,
                                   uint16_t& code) {
  TciSHXFont* font = c.big ? f.big : f.main;
  code = c.code;
  l = (!c.big && usesBig) ? BigFactor(f, usesBig) : 1;
  int index = font->FindSymbol(code);
  if (index < 0) {
    font = f.main;
    code = '?';
    l = BigFactor(f, usesBig);
    index = font->FindSymbol(code);
    if (index < 0) return nullptr;
  }
  const TciSHXRecord* rec = font->Record(index);
  if (!(vertical ? rec->VertLines : rec->Lines)) {
    TList scratch;
    double ax = 0, ay = 0;
    const bool ok = font->GetSymbol(code, 0, 0, vertical, false, false, false, &scratch, ax, ay);
    for (int i = 0; i < scratch.Count(); ++i) FreeMem(scratch.Get(i));
    if (!ok) return nullptr;
  }
  return rec;
}

void MeasureSHXText(const TextFonts& f, const std::vector<Code>& seq, bool usesBig, bool vertical, int styleBits,
                    TciFontParams& p) {
  TciFontParams r;
  if (seq.empty()) {
    p.Above = p.Below = p.Width = p.Height = p.Left = p.Bottom = p.Right = p.Top = p.Advance = 0;
    return;
  }
  const double mainAbove = f.main->GetAbove();
  bool measured = false;
  if (!vertical) {
    r.Bottom = 100000;
    r.Top = -100000;
    double A = 0, B = 0;
    int lastSign = 1;
    const std::size_t n = seq.size();
    for (std::size_t i = 0; i < n; ++i) {
      double l = 1;
      uint16_t code = 0;
      const TciSHXRecord* rec = MeasuredRecord(f, seq[i], usesBig, false, l, code);
      if (!rec) continue;
      measured = true;
      const bool first = i == 0, last = i + 1 == n;
      const double a = rec->EndX * l;
      if (rec->EndX >= 0 || std::fabs(rec->EndX) <= 0.01) {
        lastSign = 1;
        double w, left, right;
        if (code == 32 && (first || last)) {
          w = a;
          left = 0;
          right = a;
        } else {
          right = rec->MaxX * l;
          w = std::max(a, right);
          left = rec->MinX * l;
        }
        if (first) {
          r.Left = left;
          A = B = w;
          r.Advance = w;
          r.Right = right;
        } else if (last) {
          A += w;
          B += right;
          r.Right = B;
          r.Advance = A;
        } else {
          A += w;
          B += w;
        }
      } else {
        lastSign = -1;
        if (code == 32 && first) r.Left = a;
        else if (code == 32 && last) r.Left += a;
        else if (!first && !last) r.Left += a;
        else if (last) r.Left += rec->MinX * l;
      }
      r.Bottom = std::min(r.Bottom, rec->MinY * l);
      r.Top = std::max(r.Top, rec->MaxY * l);
      if (styleBits & kSHXUnderlineBit) r.Bottom = std::min(r.Bottom, -0.2 * mainAbove * l);
      if (styleBits & kSHXOverlineBit) r.Top = std::max(r.Top, 1.2 * mainAbove * l);
    }
    r.Width = lastSign == 1 ? B : -(r.Right - r.Left);
  } else {
    r.Left = 100000;
    r.Right = -100000;
    for (const Code& c : seq) {
      double l = 1;
      uint16_t code = 0;
      const TciSHXRecord* rec = MeasuredRecord(f, c, usesBig, true, l, code);
      if (!rec) continue;
      measured = true;
      r.Left = std::min(r.Left, rec->MinX * l);
      r.Right = std::max(r.Right, rec->MaxX * l);
      r.Bottom += rec->EndY * l;
    }
    r.Width = r.Right - r.Left;
  }
  if (!measured) r = TciFontParams{};  // nothing could be drawn: no box
  r.Height = r.Top - r.Bottom;
  AboveBelow(f, usesBig, r);
  p.Above = r.Above;
  p.Below = r.Below;
  p.Width = r.Width;
  p.Height = r.Height;
  p.Left = r.Left;
  p.Bottom = r.Bottom;
  p.Right = r.Right;
  p.Top = r.Top;
  p.Advance = r.Advance;
}

}  // namespace

bool GetSHXTextBoxFromStyle(TciSHXFontList* list, TciTextStyle* style, const std::string& text,
                            const std::u16string& wideText, int /*codePage*/, int /*flag*/, int styleBits,
                            TciFontParams& params) {
  TextFonts f;
  if (!FontsOfStyle(list, style, f)) return false;
  bool usesBig = false;
  const auto seq = Sequence(f, text, wideText, usesBig);
  MeasureSHXText(f, seq, usesBig, style->Vertical != 0, styleBits, params);
  return true;
}

bool GetSHXTextBox(TciSHXFontList* list, const std::string& styleName, const std::string& text,
                   const std::u16string& wideText, int codePage, int flag, int styleBits, TciFontParams& params) {
  TciTextStyle* style = StyleByName(list, styleName);
  return style && GetSHXTextBoxFromStyle(list, style, text, wideText, codePage, flag, styleBits, params);
}

bool DrawSHXTextBox(TciSHXFontList* list, const std::string& fontName, const std::string& text,
                    const std::u16string& wideText, int /*codePage*/, bool vertical, int styleBits,
                    TciFontParams& params) {
  TextFonts f;
  f.main = FontByName(list, fontName);
  if (!f.main) return false;
  bool usesBig = false;
  const auto seq = Sequence(f, text, wideText, usesBig);
  MeasureSHXText(f, seq, usesBig, vertical, styleBits, params);
  return true;
}

bool GetSHXTextFromStyle(TciSHXFontList* list, TciTextStyle* style, const std::string& text,
                         const std::u16string& wideText, int /*codePage*/, int /*flag1*/, int /*flag2*/,
                         TList* polylines, int styleBits, TciFontParams& params) {
  TextFonts f;
  if (!polylines || !FontsOfStyle(list, style, f)) return false;
  bool usesBig = false;
  const auto seq = Sequence(f, text, wideText, usesBig);
  SHXTextToPolylines(f, seq, usesBig, style->Vertical != 0, style->Backward || style->UpsideDown, styleBits,
                     polylines, params);
  return true;
}

bool GetSHXText(TciSHXFontList* list, const std::string& styleName, const std::string& text,
                const std::u16string& wideText, int codePage, TList* polylines, int styleBits,
                TciFontParams& params) {
  TciTextStyle* style = StyleByName(list, styleName);
  return style && GetSHXTextFromStyle(list, style, text, wideText, codePage, 0, 0, polylines, styleBits, params);
}

bool DrawSHXText(TciSHXFontList* list, const std::string& fontName, const std::string& text,
                 const std::u16string& wideText, int /*codePage*/, bool vertical, bool reserved, TList* polylines,
                 int styleBits, TciFontParams& params) {
  TextFonts f;
  if (!polylines) return false;
  f.main = FontByName(list, fontName);
  if (!f.main) return false;
  bool usesBig = false;
  const auto seq = Sequence(f, text, wideText, usesBig);
  SHXTextToPolylines(f, seq, usesBig, vertical, reserved, styleBits, polylines, params);
  return true;
}

bool IsUnicodeSHX(TciSHXFontList* list, TciTextStyle* style, const std::string& fontName) {
  if (!list) return false;
  TciFontStrings& fonts = list->GetFonts();
  if (fontName.empty() && style) {
    TciSHXFont* font = StyleFont(list, style->FontIndex, style->FontPath);
    return font && font->GetKind() == tkUnicodeSHX;
  }
  int index = -1;
  if (FindFontEntry(fonts, fontName, index)) return fonts.Font(index)->GetKind() == tkUnicodeSHX;
  const std::string upper = SHXUpperCase(fontName);
  auto inFolders = [&](const std::string& name) {
    for (int i = 0; i < list->GetSearchPath().Count(); ++i)
      if (CachedFileExists(list->GetSearchPath().Get(i) + name)) return list->GetSearchPath().Get(i) + name;
    return std::string();
  };
  std::string path = inFolders(upper);
  if (path.empty() && HasFolder(fontName))
    path = CachedFileExists(fontName) ? fontName : inFolders(SHXUpperCase(platform::ExtractFileName(fontName)));
  if (path.empty()) path = list->GetDefaultFontPath();
  if (FindFontEntry(fonts, path, index)) return fonts.Font(index)->GetKind() == tkUnicodeSHX;
  auto font = std::make_unique<TciSHXFont>(path);
  if (!font->Load()) return false;
  const bool unicode = font->GetKind() == tkUnicodeSHX;
  fonts.Add(SHXUpperCase(WithShxExtension(fontName)), font.release());
  return unicode;
}

std::vector<std::vector<TF2DPoint>> SHXPointsToLines(const TList& points) {
  constexpr double kHalfTurn = 3.14159265358979323846;
  std::vector<std::vector<TF2DPoint>> lines;
  for (int i = 0; i < points.Count(); ++i) {
    const auto* p = static_cast<const TciSHXPoint*>(points.Get(i));
    if (p->Pen == 0 || lines.empty()) lines.emplace_back();
    std::vector<TF2DPoint>& line = lines.back();
    if (p->Pen != 0 && p->Bulge != 0 && !line.empty()) {
      const TF2DPoint a = line.back(), b{p->X, p->Y};
      const double chord = std::hypot(b.X - a.X, b.Y - a.Y), bu = p->Bulge;
      if (chord > 0) {
        // The centre lies off the chord's middle along its left normal.
        const double sweep = 4 * std::atan(bu);
        const double r = chord * (1 + bu * bu) / (4 * std::fabs(bu));
        const double d = chord * (1 - bu * bu) / (4 * bu);
        const double nx = -(b.Y - a.Y) / chord, ny = (b.X - a.X) / chord;
        const double cx = (a.X + b.X) / 2 + nx * d, cy = (a.Y + b.Y) / 2 + ny * d;
        const double a0 = std::atan2(a.Y - cy, a.X - cx);
        const int steps = std::clamp(int(std::fabs(sweep) / (kHalfTurn / 16)) + 1, 2, 64);
        for (int k = 1; k < steps; ++k) {
          const double t = a0 + sweep * k / steps;
          line.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
        }
      }
    }
    line.push_back({p->X, p->Y});
  }
  return lines;
}

}  // namespace cadlib
