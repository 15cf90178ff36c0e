#include "cadlib/fonts/ci_ttf_table.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "cadlib/fonts/ci_shx.h"
#include "platform/code_page.h"
#include "platform/font_list.h"
#include "platform/font_map.h"
#include "platform/glyph_outline.h"
#include "platform/paths.h"

namespace cadlib {

namespace {

const TClassInfo kTciTableFonts{"TciTableFonts", TObject::StaticClass()};

const char* const kFontTypeExt[] = {"", ".TTF", ".TTC", ".FON", ".SHX", ""};

// Case-insensitive order of the locale comparison (ASCII letters folded,
// double-byte characters compared as they are).
int CompareText(const std::string& a, const std::string& b) {
  const std::string ua = SHXUpperCase(a), ub = SHXUpperCase(b);
  return ua < ub ? -1 : ua > ub ? 1 : 0;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string Cp932(std::u16string_view u) {
  std::string out;
  platform::Utf16ToCodePage(u, 932, out, false);
  return out;
}

std::string Utf8ToCp932(const std::string& utf8) {
  std::u16string u;
  platform::CodePageToUtf16(utf8, 65001, u, false);
  return Cp932(u);
}

// The usual Windows files of the faces the platform's font map stands in
// for: a drawing names the file, the table answers the face.
struct WindowsFile {
  const char* file;
  const char16_t* face;
};
const WindowsFile kWindowsFiles[] = {
    {"arial.ttf", u"Arial"},
    {"arialbd.ttf", u"Arial Bold"},
    {"ariali.ttf", u"Arial Italic"},
    {"arialbi.ttf", u"Arial Bold Italic"},
    {"arialn.ttf", u"Arial Narrow"},
    {"tahoma.ttf", u"Tahoma"},
    {"verdana.ttf", u"Verdana"},
    {"segoeui.ttf", u"Segoe UI"},
    {"cour.ttf", u"Courier New"},
    {"courbd.ttf", u"Courier New Bold"},
    {"consola.ttf", u"Consolas"},
    {"lucon.ttf", u"Lucida Console"},
    {"times.ttf", u"Times New Roman"},
    {"timesbd.ttf", u"Times New Roman Bold"},
    {"georgia.ttf", u"Georgia"},
    {"century.ttf", u"Century"},
    {"msgothic.ttc", u"ＭＳ ゴシック"},
    {"msmincho.ttc", u"ＭＳ 明朝"},
    {"meiryo.ttc", u"メイリオ"},
};

uint16_t BE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t BE32(const uint8_t* p) { return (uint32_t(BE16(p)) << 16) | BE16(p + 2); }

bool ReadAt(std::ifstream& in, std::streamoff pos, uint8_t* buf, std::size_t n) {
  in.clear();
  in.seekg(pos);
  return bool(in.read(reinterpret_cast<char*>(buf), std::streamsize(n)));
}

}  // namespace

TClass TciTableFonts::StaticClass() { return &kTciTableFonts; }

std::string ReadTTFFullName(const std::string& fileName) {
  std::ifstream in(platform::ResolvePath(fileName), std::ios::binary);
  if (!in) return {};
  uint8_t head[12];
  if (!ReadAt(in, 0, head, 12) || BE32(head) != 0x00010000) return {};
  const int tables = BE16(head + 4);
  uint32_t nameOffset = 0;
  for (int i = 0; i < tables; ++i) {
    uint8_t rec[16];
    if (!ReadAt(in, 12 + 16 * std::streamoff(i), rec, 16)) return {};
    std::string tag(reinterpret_cast<char*>(rec), 4);
    for (auto& c : tag) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (tag == "name") {
      nameOffset = BE32(rec + 8);
      break;
    }
  }
  if (!nameOffset) return {};
  uint8_t nh[6];
  if (!ReadAt(in, nameOffset, nh, 6) || BE16(nh) != 0) return {};
  const int count = BE16(nh + 2);
  const uint32_t strings = BE16(nh + 4);
  int taken = -1;
  uint16_t takenLang = 0, takenPlatform = 0, takenEncoding = 0, takenLength = 0, takenOffset = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t r[12];
    if (!ReadAt(in, nameOffset + 6 + 12 * std::streamoff(i), r, 12)) return {};
    const uint16_t platformId = BE16(r), encoding = BE16(r + 2), lang = BE16(r + 4), id = BE16(r + 6);
    const uint16_t length = BE16(r + 8), offset = BE16(r + 10);
    if (id != 4 || length == 0) continue;
    if (taken < 0 || (lang == 1033 && takenLang != 1033) || (lang == 0 && takenLang != 0)) {
      taken = i;
      takenLang = lang;
      takenPlatform = platformId;
      takenEncoding = encoding;
      takenLength = length;
      takenOffset = offset;
    }
  }
  if (taken < 0) return {};
  std::vector<uint8_t> s(takenLength);
  if (!ReadAt(in, std::streamoff(nameOffset) + strings + takenOffset, s.data(), s.size())) return {};
  if ((takenPlatform == 0 || takenPlatform == 3) && (takenEncoding == 0 || takenEncoding == 1)) {
    std::u16string u;
    for (std::size_t k = 0; k + 1 < s.size(); k += 2) u += char16_t(BE16(&s[k]));
    return Cp932(u);
  }
  if ((takenPlatform == 1 || takenPlatform == 2) && takenEncoding == 0) return std::string(s.begin(), s.end());
  return {};
}

bool TciTableFonts::AddFontFilesInfo(int& index, const std::string& valueName, const std::string& fileName) {
  if (index < 0 || index >= Count()) return false;
  SetFile(index, platform::ExtractFileName(fileName));
  std::string n;
  if (GetFontTypeByFileNameExt(fileName) == ftTTF) n = ReadTTFFullName(fileName);
  if (n.empty()) n = valueName;
  if (const std::size_t cut = n.find(" ("); cut != std::string::npos) n.erase(cut);
  Names_[std::size_t(index)] = Trim(n);
  ++index;
  return true;
}

void TciTableFonts::AddFonts() {
  if (Loaded_) return;
  Loaded_ = true;
  // Installed fonts: each family's regular face under the platform's name.
  struct Entry {
    std::string name, file;
    bool windows = false;  // a Windows file standing for a mapped face
  };
  std::vector<Entry> entries;
  for (const auto& f : platform::EnumerateFonts())
    if (!f.alias && !f.file.empty()) entries.push_back({f.name, Utf8ToCp932(f.file.string())});
  for (const auto& w : kWindowsFiles) {
    const std::string face = Cp932(w.face);
    if (platform::MappedFamily(GetFontNameWithoutStyle(face)).empty()) continue;
    entries.push_back({face, w.file, true});
  }
  for (const Entry& e : entries) Names_.push_back(e.name);
  for (int i = 0; i < Count();) {
    const std::string file = entries[std::size_t(i)].file;
    // Windows files stand for mapped faces: their names are kept as given.
    if (entries[std::size_t(i)].windows) {
      SetFile(i, file);
      ++i;
      continue;
    }
    if (!AddFontFilesInfo(i, Names_[std::size_t(i)], file)) break;
  }
  Sort();
}

void TciTableFonts::Sort() {
  auto order = [](const std::vector<std::string>& keys, std::vector<int>& out) {
    out.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) out[i] = int(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return CompareText(keys[std::size_t(a)], keys[std::size_t(b)]) < 0; });
  };
  order(Names_, NameOrder_);
  order(Files_, FileOrder_);
}

void TciTableFonts::SetFile(int index, const std::string& file) {
  if (Files_.size() <= std::size_t(index)) {
    Files_.resize(std::size_t(index) + 1);
    Types_.resize(std::size_t(index) + 1, ftUndefined);
  }
  Files_[std::size_t(index)] = file;
  Types_[std::size_t(index)] = GetFontTypeByFileNameExt(file);
}

int TciTableFonts::Lookup(const std::vector<int>& order, const std::vector<std::string>& keys,
                          const std::string& key) const {
  auto it = std::lower_bound(order.begin(), order.end(), key, [&](int i, const std::string& k) {
    return CompareText(keys[std::size_t(i)], k) < 0;
  });
  if (it != order.end() && CompareText(keys[std::size_t(*it)], key) == 0) return *it;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (CompareText(keys[i], key) == 0) return int(i);
  return -1;
}

void TciTableFonts::EnsureLoaded() {
  if (Names_.empty() || Files_.empty()) AddFonts();
}

std::string TciTableFonts::GetFileName(const std::string& fontName) {
  EnsureLoaded();
  const int i = Lookup(NameOrder_, Names_, fontName);
  return i >= 0 && std::size_t(i) < Files_.size() ? Files_[std::size_t(i)] : std::string();
}

std::string TciTableFonts::FontNameOfFile(const std::string& fileName) {
  // The entry AddFonts would make for the file, found without making the
  // others: the installed fonts' list (no file read), the naming table of
  // the one file that matches, or the Windows file of a mapped face.
  if (!Listed_) {
    Listed_ = true;
    for (const auto& f : platform::EnumerateFonts())
      if (!f.alias && !f.file.empty()) ListedFonts_.push_back({f.name, Utf8ToCp932(f.file.string())});
  }
  for (const auto& [name, file] : ListedFonts_) {
    if (CompareText(platform::ExtractFileName(file), fileName) != 0) continue;
    std::string n;
    if (GetFontTypeByFileNameExt(file) == ftTTF) n = ReadTTFFullName(file);
    if (n.empty()) n = name;
    if (const std::size_t cut = n.find(" ("); cut != std::string::npos) n.erase(cut);
    return Trim(n);
  }
  for (const auto& w : kWindowsFiles) {
    if (CompareText(w.file, fileName) != 0) continue;
    const std::string face = Cp932(w.face);
    if (platform::MappedFamily(GetFontNameWithoutStyle(face)).empty()) continue;
    return face;
  }
  return {};
}

std::string TciTableFonts::GetFontName(const std::string& fileName) {
  // A drawing's text styles name their files while the drawing is read:
  // without the whole table (every installed font file opened) each asks
  // for its own file only.
  if (!Loaded_) {
    auto it = FontNameByFile_.find(SHXUpperCase(fileName));
    if (it == FontNameByFile_.end()) it = FontNameByFile_.emplace(SHXUpperCase(fileName), FontNameOfFile(fileName)).first;
    return it->second;
  }
  const int i = Lookup(FileOrder_, Files_, fileName);
  return i >= 0 && std::size_t(i) < Names_.size() ? Names_[std::size_t(i)] : std::string();
}

TciFontType TciTableFonts::GetFontType(const std::string& fontName) {
  EnsureLoaded();
  const int i = Lookup(NameOrder_, Names_, fontName);
  return i >= 0 && std::size_t(i) < Types_.size() ? Types_[std::size_t(i)] : ftUndefined;
}

TciTableFonts& GlobalTableFonts() {
  static TciTableFonts table;
  return table;
}

std::string GetFileNameByFontName(const std::string& name) { return GlobalTableFonts().GetFileName(name); }
std::string GetFontNameByFileName(const std::string& fileName) { return GlobalTableFonts().GetFontName(fileName); }
TciFontType GetFontTypeByFontName(const std::string& name) { return GlobalTableFonts().GetFontType(name); }

TciFontType GetFontTypeByFileNameExt(const std::string& fileName) {
  const std::string ext = SHXUpperCase(platform::ExtractFileExt(fileName));
  for (int t = ftTTF; t <= ftSHX; ++t)
    if (ext == kFontTypeExt[t]) return TciFontType(t);
  return ftUndefined;
}

bool IsNotTTFFont(const std::string& name) {
  const TciFontType t = GetFontTypeByFontName(name);
  return t != ftTTF && t != ftTTC;
}

std::string GetFontNameWithoutStyle(const std::string& name) {
  const std::size_t paren = name.find("  (");
  std::size_t cut = paren;
  for (const char* style : {" Bold", " Italic"}) {
    const std::size_t p = name.find(style);
    if (p != std::string::npos && p < cut) cut = p;
  }
  return cut == std::string::npos ? name : name.substr(0, cut);
}

TmvFontStyles GetFontStyleByFontName(const std::string& name) {
  TmvFontStyles s = 0;
  if (name.find(" Bold") != std::string::npos) s |= mvBit(fmBold);
  if (name.find(" Italic") != std::string::npos) s |= mvBit(fmItalic);
  return s;
}

std::string GetFontIdByNameAndStyle(const std::string& name, TmvFontStyles style) {
  return name + std::to_string(int(style));
}

std::string GetNameOfFont(const TmvFont& font) {
  const std::string n = font.GetName();
  return n.substr(0, n.find('\0'));
}

const TciParser& FontFamilyDocument() {
  // Built once from the platform's font enumeration: one "FullName" per
  // family, one "FaceName" per face (the platform lists the regular face).
  static const std::unique_ptr<TciParser> doc = [] {
    auto p = std::make_unique<TciParser>();
    TciNode* root = p->CreateRootNode("Fonts", "");
    root->AddAttribNV("version", "1.0");
    std::vector<std::pair<std::string, TciNode*>> families;
    for (const auto& f : platform::EnumerateFonts()) {
      if (f.name.empty() || f.family.empty()) continue;
      const std::string full = f.alias ? f.name : f.family;
      TciNode* family = nullptr;
      for (auto& [name, node] : families)
        if (SHXUpperCase(name) == SHXUpperCase(full)) family = node;
      if (!family) {
        family = root->AddChildNV("FullName", "");
        family->AddAttribNV("name", full);
        families.emplace_back(full, family);
      }
      bool known = false;
      for (int i = 0; i < family->GetChildNodeCount() && !known; ++i)
        if (TciNodeSample* a = family->GetChildNode(i)->GetAttributeByName("name"))
          known = a->GetValueAsStr() == f.name;
      if (known) continue;
      TciNode* face = family->AddChildNV("FaceName", "");
      face->AddAttribNV("name", f.name);
      face->AddAttribNV("Style", "Regular");
      face->AddAttribNV("CharSet", f.japanese ? "128" : "0");
      face->AddAttribNV("FontType", f.true_type ? "4" : "1");
      face->AddAttribNV("FontFlags", "64");  // the regular face
      face->AddAttribNV("Script", f.japanese ? "Japanese" : "Western");
    }
    return p;
  }();
  return *doc;
}

namespace {
int AttrInt(TciNodeSample* node, const char* name) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? std::atoi(a->GetValueAsStr().c_str()) : 0;
}
std::string AttrText(TciNodeSample* node, const char* name) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? a->GetValueAsStr() : std::string();
}
TciNodeSample* FontsRoot() {
  TciNodeList* roots = FontFamilyDocument().Root();
  return roots && roots->Count() > 0 ? roots->GetNodeByName("Fonts") : nullptr;
}
}  // namespace

TciFontTypes GetFontTypeEx(const std::string& faceName) {
  TciNodeSample* root = FontsRoot();
  for (int i = 0; root && i < root->GetChildNodeCount(); ++i) {
    TciNodeSample* family = root->GetChildNode(i);
    for (int k = 0; k < family->GetChildNodeCount(); ++k) {
      TciNodeSample* face = family->GetChildNode(k);
      if (AttrText(face, "name") != faceName) continue;
      const int type = AttrInt(face, "FontType");
      TciFontTypes t = 0;
      if (type & 1) t |= ftBit(ftFON);
      if (type & 2) t |= ftBit(ftDFT);
      if (type & 4) t |= ftBit(ftTTF);
      if (type & 8) t |= ftBit(ftSHX);
      return t ? t : ftBit(ftUndefined);
    }
  }
  return ftBit(ftUndefined);
}

int IsSystemNotRasterFontEx(const std::string& faceName) {
  const TciFontTypes t = GetFontTypeEx(faceName);
  if (t & ftBit(ftUndefined)) return -1;
  return (t & (ftBit(ftTTF) | ftBit(ftTTC))) ? 1 : 0;
}

bool IsSystemNotRasterFont(const std::string& name) {
  for (const auto& f : platform::EnumerateFonts())
    if (f.true_type && !f.name.empty() && name.find(f.name) != std::string::npos) return true;
  return false;
}

void FindGDIFonts(TciStringList& strings, bool firstFaceOnly) {
  TciNodeSample* root = FontsRoot();
  for (int i = 0; root && i < root->GetChildNodeCount(); ++i) {
    TciNodeSample* family = root->GetChildNode(i);
    for (int k = 0; k < family->GetChildNodeCount(); ++k) {
      TciNodeSample* face = family->GetChildNode(k);
      const std::string name = AttrText(face, "name");
      const uintptr_t value = uintptr_t(uint32_t(AttrInt(face, "FontFlags"))) +
                              (uintptr_t(uint32_t(AttrInt(face, "FontType"))) << 24);
      int found = -1;
      for (int j = 0; j < strings.Count() && found < 0; ++j)
        if (strings.Get(j) == name) found = j;
      if (found >= 0)
        strings.SetObject(found, reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(strings.Object(found)) | value));
      else
        strings.Add(name, reinterpret_cast<void*>(value));
      if (firstFaceOnly) break;
    }
  }
}

bool SymbolExistFontName(const std::string& name, uint32_t code) {
  auto font = platform::OutlineFont::OpenByName(name);
  return font && font->Outline(char32_t(code)).found;
}

bool SymbolExistFont(const TmvFont& font, uint32_t code) { return SymbolExistFontName(GetNameOfFont(font), code); }

void SwapBufferOfBytes(void* buffer, int length) {
  auto* b = static_cast<uint8_t*>(buffer);
  for (int i = 0; i + 1 < length; i += 2) std::swap(b[i], b[i + 1]);
}

void FreeListHasNil(TList*& list) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i)
    if (list->Get(i)) DestroyObject(list->Get(i));
  delete list;
  list = nullptr;
}

}  // namespace cadlib
