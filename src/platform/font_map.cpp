#include "platform/font_map.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fontconfig_calls.h"
#include "platform/text_cp932.h"

namespace platform {

namespace {

struct MapRow {
  std::vector<const char*> windows_names;  // UTF-8
  std::vector<const char*> families;       // stand-ins, first installed wins
};

const std::vector<MapRow>& Rows() {
  static const std::vector<MapRow> rows = {
      {{"ＭＳ ゴシック", "MS Gothic", "ＭＳ　ゴシック", "Osaka－等幅"},
       {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "IPAPGothic"}},
      {{"ＭＳ 明朝", "MS Mincho", "ＭＳ　明朝"},
       {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "IPAPMincho", "IPAGothic"}},
      {{"ＭＳ Ｐゴシック", "MS PGothic", "ＭＳ　Ｐゴシック", "MS UI Gothic", "メイリオ", "Meiryo",
        "Meiryo UI", "游ゴシック", "Yu Gothic", "Osaka"},
       {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "IPAGothic"}},
      {{"ＭＳ Ｐ明朝", "MS PMincho", "ＭＳ　Ｐ明朝", "游明朝", "Yu Mincho"},
       {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "IPAMincho", "IPAPGothic"}},
      {{"Arial", "Helvetica", "Tahoma", "Verdana", "Segoe UI", "MS Sans Serif", "Microsoft Sans Serif",
        "Century Gothic", "Arial Narrow"},
       {"Liberation Sans", "DejaVu Sans"}},
      {{"Courier New", "Courier", "Consolas", "Lucida Console", "Terminal", "Fixedsys"},
       {"Liberation Mono", "DejaVu Sans Mono"}},
      {{"Times New Roman", "Times", "Century", "Georgia", "MS Serif", "Book Antiqua"},
       {"Liberation Serif", "DejaVu Serif"}},
  };
  return rows;
}

// Windows face names compare without regard to the case of ASCII letters.
std::string Key(std::string_view s) {
  std::string k(s);
  for (size_t i = 0; i < k.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(k[i]);
    if (IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') k[i] = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

const MapRow* FindRow(std::string_view cp932_name) {
  static const std::map<std::string, const MapRow*> index = [] {
    std::map<std::string, const MapRow*> m;
    for (const auto& row : Rows())
      for (const char* n : row.windows_names) m.emplace(Key(Jp(n)), &row);
    return m;
  }();
  auto it = index.find(Key(cp932_name));
  return it == index.end() ? nullptr : it->second;
}

bool SameFamily(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The best font fontconfig offers for a family; with `exact` only when one
// of its family names is that family.
ResolvedFont Match(const std::string& family, bool exact) {
  ResolvedFont r;
  const FontconfigCalls* fc = Fontconfig();
  if (!fc) return r;
  FcPattern* pat = fc->FcPatternCreate();
  fc->FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc->FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  fc->FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  fc->FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* m = fc->FcFontMatch(nullptr, pat, &res);
  fc->FcPatternDestroy(pat);
  if (!m) return r;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  int index = 0;
  bool family_ok = !exact;
  for (int i = 0; fc->FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    if (i == 0) r.family = reinterpret_cast<const char*>(fam);
    if (exact && SameFamily(reinterpret_cast<const char*>(fam), family)) {
      family_ok = true;
      r.family = reinterpret_cast<const char*>(fam);
    }
  }
  if (family_ok && fc->FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    fc->FcPatternGetInteger(m, FC_INDEX, 0, &index);
    r.file = reinterpret_cast<const char*>(file);
    r.face_index = index;
    r.found = true;
  }
  fc->FcPatternDestroy(m);
  if (!r.found) r = ResolvedFont{};
  return r;
}

bool HasNonAscii(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

namespace {
// Which stand-in of a row is installed, kept until a font is added: the
// widgets ask on every change of a control (the status bar's element count
// changes once per element while a drawing is read), and each fontconfig
// match costs tens of microseconds.
std::mutex mapped_mutex;
std::map<const MapRow*, const char*> mapped_families;
}  // namespace

void ForgetMappedFamilies() {
  std::lock_guard<std::mutex> lock(mapped_mutex);
  mapped_families.clear();
}

std::string_view MappedFamily(std::string_view cp932_name) {
  const MapRow* row = FindRow(cp932_name);
  if (!row) return {};
  {
    std::lock_guard<std::mutex> lock(mapped_mutex);
    auto it = mapped_families.find(row);
    if (it != mapped_families.end()) return it->second;
  }
  const char* chosen = row->families.front();
  for (const char* fam : row->families)
    if (Match(fam, true).found) {
      chosen = fam;
      break;
    }
  std::lock_guard<std::mutex> lock(mapped_mutex);
  mapped_families[row] = chosen;
  return chosen;
}

namespace {
std::mutex override_mutex;
std::string override_family;
}  // namespace

void SetFontOverride(std::string family) {
  std::lock_guard<std::mutex> lock(override_mutex);
  override_family = std::move(family);
}

ResolvedFont ResolveFontName(std::string_view cp932_name) {
  {
    std::lock_guard<std::mutex> lock(override_mutex);
    if (!override_family.empty()) {
      ResolvedFont r = Match(override_family, true);
      if (r.found) return r;
    }
  }
  static std::mutex mutex;
  static std::map<std::string, ResolvedFont> cache;
  const std::string key = Key(cp932_name);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  ResolvedFont r;
  if (const MapRow* row = FindRow(cp932_name)) {
    for (const char* fam : row->families) {
      r = Match(fam, true);
      if (r.found) break;
    }
  }
  const std::string utf8 = Cp932ToUtf8(cp932_name);
  if (!r.found && !utf8.empty()) r = Match(utf8, true);
  if (!r.found && HasNonAscii(cp932_name)) r = Match("IPAGothic", true);
  if (!r.found) r = Match(utf8.empty() ? std::string("sans-serif") : utf8, false);
  std::lock_guard<std::mutex> lock(mutex);
  cache.emplace(key, r);
  return r;
}

}  // namespace platform
