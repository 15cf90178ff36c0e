#include "platform/font_list.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/font_map.h"
#include "platform/fontconfig_calls.h"
#include "platform/text_cp932.h"

namespace platform {

namespace {

std::string GetString(const FontconfigCalls& fc, FcPattern* p, const char* object, int n = 0) {
  FcChar8* s = nullptr;
  if (fc.FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

int GetInt(const FontconfigCalls& fc, FcPattern* p, const char* object, int fallback) {
  int v = fallback;
  fc.FcPatternGetInteger(p, object, 0, &v);
  return v;
}

// How far a face is from the regular upright face of its family.
int Distance(const FontconfigCalls& fc, FcPattern* p) {
  return std::abs(GetInt(fc, p, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR) +
         10 * std::abs(GetInt(fc, p, FC_SLANT, FC_SLANT_ROMAN) - FC_SLANT_ROMAN);
}

}  // namespace

std::vector<FontListEntry> EnumerateFonts() {
  std::vector<FontListEntry> list;
  const FontconfigCalls* calls = Fontconfig();
  if (!calls) return list;
  const FontconfigCalls& fc = *calls;
  FcPattern* pattern = fc.FcPatternCreate();
  FcObjectSet* objects = fc.FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_SPACING, FC_FONTFORMAT,
                                          FC_LANG, FC_SCALABLE, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* set = fc.FcFontList(nullptr, pattern, objects);
  fc.FcObjectSetDestroy(objects);
  fc.FcPatternDestroy(pattern);
  if (!set) return list;

  struct Best {
    FontListEntry entry;
    int distance = 0;
  };
  std::map<std::string, Best> families;  // by family
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    const std::string family = GetString(fc, p, FC_FAMILY);
    if (family.empty()) continue;
    FontListEntry e;
    e.family = family;
    std::string shown = family;
    for (int n = 0;; ++n) {
      const std::string lang = GetString(fc, p, FC_FAMILYLANG, n);
      const std::string name = GetString(fc, p, FC_FAMILY, n);
      if (name.empty()) break;
      if (lang == "ja") {
        shown = name;
        break;
      }
    }
    e.name = Utf8ToCp932(shown);
    e.file = GetString(fc, p, FC_FILE);
    FcBool scalable = FcFalse;
    fc.FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
    const std::string format = GetString(fc, p, FC_FONTFORMAT);
    e.true_type = scalable && (format == "TrueType" || format == "CFF");
    const int spacing = GetInt(fc, p, FC_SPACING, FC_PROPORTIONAL);
    e.fixed_pitch = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
    FcLangSet* langs = nullptr;
    if (fc.FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch && langs)
      e.japanese = fc.FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    const int d = Distance(fc, p);
    auto it = families.find(family);
    if (it == families.end() || d < it->second.distance) families[family] = {std::move(e), d};
  }
  fc.FcFontSetDestroy(set);

  for (auto& [family, best] : families) list.push_back(std::move(best.entry));
  std::sort(list.begin(), list.end(), [](const FontListEntry& a, const FontListEntry& b) { return a.name < b.name; });

  // The Windows Japanese names, standing for their installed stand-ins.
  for (const char* windows_name : {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝"}) {
    const std::string name = Jp(windows_name);
    const std::string_view target = MappedFamily(name);
    auto it = std::find_if(list.begin(), list.end(), [&](const FontListEntry& e) { return e.family == target; });
    if (it == list.end() || it->alias) continue;
    FontListEntry alias = *it;
    alias.name = name;
    alias.alias = true;
    list.push_back(std::move(alias));
  }
  return list;
}

}  // namespace platform
