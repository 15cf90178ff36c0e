#include "cadlib/fonts/ci_shx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace cadlib {

namespace {

const TClassInfo kTciSHXFont{"TciSHXFont", TObject::StaticClass()};

constexpr double kPi = 3.14159265358979323846;
// Subshapes may nest this deep; a shape that refers to itself fails.
constexpr int kMaxShapeDepth = 32;
// Points one shape may draw with its subshapes: a shape that calls
// subshapes many times over, level upon level, fails instead of growing
// without bound.
constexpr int kMaxShapePoints = 100000;
// Longest shape name kept.
constexpr int kMaxNameLength = 129;

struct ReadError {};

uint8_t R8(std::istream& in) {
  char c;
  if (!in.get(c)) throw ReadError{};
  return uint8_t(c);
}
uint16_t R16(std::istream& in) {
  uint8_t lo = R8(in);
  return uint16_t(lo | (R8(in) << 8));
}
int32_t R32(std::istream& in) {
  uint32_t lo = R16(in);
  return int32_t(lo | (uint32_t(R16(in)) << 16));
}
void ReadBytes(std::istream& in, std::vector<uint8_t>& out, std::size_t n) {
  out.resize(n);
  if (n && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(n))) throw ReadError{};
}
void Seek(std::istream& in, std::streamoff pos) {
  in.clear();
  if (!in.seekg(pos)) throw ReadError{};
}
std::streamoff Tell(std::istream& in) { return std::streamoff(in.tellg()); }

bool OpenFile(const std::string& name, std::ifstream& in) {
  in.open(platform::ResolvePath(name), std::ios::binary);
  return in.is_open();
}

std::streamoff StreamSize(std::istream& in) {
  const std::streamoff pos = Tell(in);
  in.seekg(0, std::ios::end);
  const std::streamoff size = Tell(in);
  in.seekg(pos);
  return size;
}

// ---- existence caches ----
struct ExistenceCache {
  std::map<std::string, bool> entries;  // key: the upper-cased path
};
ExistenceCache& FolderCache() {
  static ExistenceCache cache;
  return cache;
}
ExistenceCache& FileCache() {
  static ExistenceCache cache;
  return cache;
}

bool Cached(ExistenceCache& cache, const std::string& path, bool (*test)(std::string_view)) {
  const std::string key = SHXUpperCase(path);
  auto it = cache.entries.find(key);
  if (it != cache.entries.end()) return it->second;
  const bool exists = !path.empty() && test(path);
  cache.entries.emplace(key, exists);
  return exists;
}

// Unit steps of the 16 vector directions.
const double kDirX[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
const double kDirY[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};

bool StartsWith(const char* buf, std::size_t n, const char* sig) {
  const std::size_t len = std::strlen(sig);
  return n >= len && std::memcmp(buf, sig, len) == 0;
}

void Include(double x, double y, double& minX, double& maxX, double& minY, double& maxY) {
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

const TciSHXPoint& Pt(const TList* list, int i) { return *static_cast<const TciSHXPoint*>(list->Get(i)); }

// Byte k of a loaded definition, 0 beyond its end (short descriptors).
uint8_t DefByte(const TciSHXRecord* rec, int k) {
  return k >= 0 && k < int(rec->Data.size()) ? rec->Data[std::size_t(k)] : uint8_t(0);
}

}  // namespace

TClass TciSHXFont::StaticClass() { return &kTciSHXFont; }

std::string SHXUpperCase(const std::string& s) {
  std::string r = s;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(r[i]);
    if (platform::IsLeadByte(c) && i + 1 < r.size()) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') r[i] = char(c - 32);
  }
  return r;
}

void SHXAddPoint(TList* list, double x, double y, double bulge, uint8_t pen) {
  auto* p = static_cast<TciSHXPoint*>(GetMem(sizeof(TciSHXPoint)));
  p->X = x;
  p->Y = y;
  p->Bulge = bulge;
  p->Pen = pen;
  list->Add(p);
}

void SHXFreePoly(TList*& list) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) FreeMem(list->Get(i));
  delete list;
  list = nullptr;
}

bool CachedDirectoryExists(const std::string& path) {
  return Cached(FolderCache(), path, platform::DirectoryExists);
}
bool CachedFileExists(const std::string& path) { return Cached(FileCache(), path, platform::FileExists); }
void MarkFileMissing(const std::string& path) {
  auto it = FileCache().entries.find(SHXUpperCase(path));
  if (it != FileCache().entries.end()) it->second = false;
}

void RefreshHashLists() {
  for (auto& [key, exists] : FolderCache().entries) exists = platform::DirectoryExists(key);
  for (auto& [key, exists] : FileCache().entries) exists = platform::FileExists(key);
}

bool GetSHXKind(std::istream& in, TciSHXKinds& kind) {
  kind = tkUndefined;
  char buf[129];
  in.read(buf, sizeof buf);
  const std::size_t n = std::size_t(in.gcount());
  in.clear();
  if (StartsWith(buf, n, "AutoCAD-86 shapes 1.1") || StartsWith(buf, n, "AutoCAD-86 shapes 1.0"))
    kind = tkNormSHX;
  else if (StartsWith(buf, n, "AutoCAD-86 bigfont 1.0"))
    kind = tkBigSHX;
  else if (StartsWith(buf, n, "AutoCAD-86 unifont 1.0"))
    kind = tkUnicodeSHX;
  return kind != tkUndefined;
}

bool GetSHXKind(const std::string& fileName, TciSHXKinds& kind) {
  kind = tkUndefined;
  std::ifstream in;
  return OpenFile(fileName, in) && GetSHXKind(in, kind);
}

bool IsShapeSHX(std::istream& in) {
  try {
    Seek(in, 28);
    const uint16_t n = R16(in);
    for (int i = 0; i < n; ++i) {
      const uint16_t code = R16(in);
      R16(in);
      if (code == 0) return false;
    }
    return true;
  } catch (const ReadError&) {
    return false;
  }
}

bool IsShapeSHX(const std::string& fileName) {
  std::ifstream in;
  TciSHXKinds kind;
  if (!OpenFile(fileName, in) || !GetSHXKind(in, kind) || kind != tkNormSHX) return false;
  return IsShapeSHX(in);
}

// ---- the font ----

TciSHXFont::TciSHXFont(const std::string& fileName) : Name_(fileName), Shapes_(new TList) {
  std::memset(FixedTable_, 255, sizeof FixedTable_);
}

TciSHXFont::~TciSHXFont() {
  CleareShapes();
  delete Shapes_;
}

void TciSHXFont::CleareShapes() {
  for (int i = 0; i < Shapes_->Count(); ++i) {
    auto* rec = Record(i);
    SHXFreePoly(rec->Lines);
    SHXFreePoly(rec->VertLines);
    delete rec;
  }
  Shapes_->Clear();
}

void TciSHXFont::ClearFixedTable() { std::memset(FixedTable_, 255, sizeof FixedTable_); }

void TciSHXFont::PrepareShapes() {
  for (int i = 0; i < NumChars_; ++i) Shapes_->Add(new TciSHXRecord);
}

bool TciSHXFont::Load() {
  if (!CachedFileExists(Name_)) return false;
  std::ifstream in;
  try {
    if (!OpenOwnFile(in)) throw ReadError{};
    TciSHXKinds kind;
    if (!GetSHXKind(in, kind)) return true;
    ClearFixedTable();
    CleareShapes();
    IsShapeFile_ = 0;
    Above_ = Below_ = 0;
    Modes_ = 0;
    RangeCount_ = 0;
    Extended_ = 0;
    Kind_ = kind;
    if (kind == tkNormSHX) ParseNormSHX(in);
    else if (kind == tkBigSHX) ParseBigSHX(in);
    else ParseUnicodeSHX(in);
    return true;
  } catch (...) {
    Kind_ = tkUndefined;
    CleareShapes();
    NumChars_ = 0;
    ClearFixedTable();
    MarkFileMissing(Name_);
    return false;
  }
}

int TciSHXFont::SetShapeName(TciSHXRecord* rec) const {
  const auto& d = rec->Data;
  const auto zero = std::find(d.begin(), d.end(), uint8_t(0));
  const int end = int(zero - d.begin());
  rec->Name.assign(d.begin(), d.begin() + std::min(end, kMaxNameLength));
  return end;
}

int TciSHXFont::ReadDescriptor(std::istream& in, TciSHXRecord* rec) {
  ReadBytes(in, rec->Data, rec->DefBytes);
  const int n = SetShapeName(rec);
  Above_ = DefByte(rec, n + 1);
  Below_ = DefByte(rec, n + 2);
  Modes_ = DefByte(rec, n + 3);
  return n;
}

bool TciSHXFont::ParseNormSHX(std::istream& in) {
  const std::streamoff size = StreamSize(in);
  Seek(in, 28);
  NumChars_ = R16(in);
  if (30 + 4 * std::streamoff(NumChars_) > size) throw ReadError{};
  PrepareShapes();
  for (int i = 0; i < NumChars_; ++i) {
    auto* rec = Record(i);
    rec->Code = R16(in);
    rec->DefBytes = R16(in);
    // A table byte reaches 253 directly; 254 sends the lookup searching
    // from record 254 on (files of more than 254 shapes).
    if (rec->Code >= 1 && rec->Code <= 255) FixedTable_[rec->Code - 1] = uint8_t(std::min(i, 254));
  }
  std::streamoff offset = Tell(in);
  bool haveDescriptor = false;
  for (int i = 0; i < NumChars_; ++i) {
    auto* rec = Record(i);
    rec->Offset = int32_t(offset);
    offset += rec->DefBytes;
    if (offset > size) throw ReadError{};
    if (rec->Code == 0 && !haveDescriptor) {
      haveDescriptor = true;
      Seek(in, rec->Offset);
      ReadDescriptor(in, rec);
      rec->Data.clear();
    }
  }
  if (!haveDescriptor) {
    IsShapeFile_ = 1;
    for (int i = 0; i < NumChars_; ++i) {
      auto* rec = Record(i);
      Seek(in, rec->Offset);
      ReadBytes(in, rec->Data, rec->DefBytes);
      SetShapeName(rec);
      rec->Name = SHXUpperCase(rec->Name);
      rec->Data.clear();
      rec->Data.shrink_to_fit();
    }
  }
  return true;
}

bool TciSHXFont::ParseBigSHX(std::istream& in) {
  const std::streamoff size = StreamSize(in);
  Extended_ = 0;
  Seek(in, 27);
  R16(in);  // the stored count; the records actually taken count instead
  const uint16_t ranges = R16(in);
  // At most 64 ranges are kept; further ones are read past.
  RangeCount_ = std::min<uint16_t>(ranges, 64);
  for (int k = 0; k < ranges; ++k) {
    const uint16_t start = R16(in), end = R16(in);
    if (k < 64) {
      Ranges_[k][0] = start;
      Ranges_[k][1] = end;
    }
  }
  std::streamoff firstOffset = -1;
  for (bool first = true;; first = false) {
    const uint16_t code = R16(in);
    const uint16_t defBytes = R16(in);
    const int32_t offset = R32(in);
    const std::streamoff after = Tell(in);
    if (first) firstOffset = std::streamoff(uint32_t(offset));
    if (first || code != 0) {
      if (std::streamoff(uint32_t(offset)) + defBytes > size) throw ReadError{};
      auto* rec = new TciSHXRecord;
      rec->Code = code;
      rec->DefBytes = defBytes;
      rec->Offset = offset;
      Shapes_->Add(rec);
      if (code == 0) {
        Seek(in, std::streamoff(uint32_t(offset)));
        ReadBytes(in, rec->Data, defBytes);
        const int n = SetShapeName(rec);
        auto at = [&](int k) { return DefByte(rec, k); };
        if (defBytes == n + 6) {
          Extended_ = 1;
          ExtHeight_ = at(n + 1);
          Modes_ = at(n + 3);
          ExtWidth_ = at(n + 4);
        } else {
          Above_ = at(n + 1);
          Below_ = at(n + 2);
          Modes_ = at(n + 3);
        }
        rec->Data.clear();
        Seek(in, after);
      }
    }
    // The index ends where the first definition begins.
    if (after >= firstOffset) break;
  }
  NumChars_ = uint16_t(std::min(Shapes_->Count(), 0xFFFF));
  SortByCode();
  return true;
}

bool TciSHXFont::ParseUnicodeSHX(std::istream& in) {
  const std::streamoff size = StreamSize(in);
  Seek(in, 25);
  NumChars_ = R16(in);
  PrepareShapes();
  for (int i = 0; i < NumChars_; ++i) {
    auto* rec = Record(i);
    rec->Code = R16(in);
    rec->DefBytes = R16(in);
    rec->Offset = int32_t(Tell(in));
    if (rec->Offset + std::streamoff(rec->DefBytes) > size) throw ReadError{};
    if (i == 0) {
      const int n = ReadDescriptor(in, rec);
      UnifontEncoding_ = DefByte(rec, n + 4);
      UnifontType_ = DefByte(rec, n + 5);
      rec->Data.clear();
    } else {
      Seek(in, rec->Offset + std::streamoff(rec->DefBytes));
    }
  }
  SortByCode();
  return true;
}

void TciSHXFont::SortByCode() {
  std::vector<TciSHXRecord*> recs;
  for (int i = 0; i < Shapes_->Count(); ++i) recs.push_back(Record(i));
  std::stable_sort(recs.begin(), recs.end(),
                   [](const TciSHXRecord* a, const TciSHXRecord* b) { return a->Code < b->Code; });
  for (int i = 0; i < Shapes_->Count(); ++i) (*Shapes_)[i] = recs[std::size_t(i)];
}

bool TciSHXFont::OpenOwnFile(std::ifstream& in) {
  if (ResolvedFor_ != Name_ || Resolved_.empty()) {
    Resolved_ = platform::ResolvePath(Name_);
    ResolvedFor_ = Name_;
  }
  in.open(Resolved_, std::ios::binary);
  if (in.is_open()) return true;
  ResolvedFor_.clear();  // moved or renamed since: looked up again
  return OpenFile(Name_, in);
}

bool TciSHXFont::ReadDefinition(int index) {
  if (index < 0 || index >= Shapes_->Count() || !CachedFileExists(Name_)) return false;
  auto* rec = Record(index);
  try {
    std::ifstream in;
    if (!OpenOwnFile(in)) throw ReadError{};
    Seek(in, std::streamoff(uint32_t(rec->Offset)));
    rec->Data.clear();
    rec->Loaded = false;
    ReadBytes(in, rec->Data, rec->DefBytes);
    SetShapeName(rec);
    rec->Loaded = true;
    return true;
  } catch (...) {
    rec->Data.clear();
    MarkFileMissing(Name_);
    return false;
  }
}

std::vector<uint8_t> TciSHXFont::ShapeBytes(int index) {
  if (index < 0 || index >= Shapes_->Count()) return {};
  auto* rec = Record(index);
  const bool had = rec->Loaded;
  if (!had && !ReadDefinition(index)) return {};
  const int n = SetShapeName(rec);
  std::vector<uint8_t> bytes;
  if (n + 1 < int(rec->Data.size())) bytes.assign(rec->Data.begin() + n + 1, rec->Data.end());
  if (!had) {
    rec->Data.clear();
    rec->Loaded = false;
  }
  return bytes;
}

int TciSHXFont::FindSymbol(uint16_t code) const {
  if (code == 0) return -1;
  switch (Kind_) {
    case tkNormSHX: {
      if (code > 255) return -1;
      const uint8_t slot = FixedTable_[code - 1];
      if (slot == 255) return -1;
      if (slot < 254) return slot;
      for (int i = 254; i < Shapes_->Count(); ++i)
        if (Record(i)->Code == code) return i;
      return -1;
    }
    case tkBigSHX:
    case tkUnicodeSHX: {
      int lo = 0, hi = Shapes_->Count() - 1;
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const uint16_t c = Record(mid)->Code;
        if (c == code) return mid;
        if (c < code) lo = mid + 1;
        else hi = mid - 1;
      }
      return -1;
    }
    default:
      return -1;
  }
}

bool TciSHXFont::BigFontInRange(uint8_t b) const {
  for (int k = 0; k < RangeCount_; ++k)
    if ((Ranges_[k][0] & 0xFF) <= b && b <= (Ranges_[k][1] & 0xFF)) return true;
  return false;
}
bool TciSHXFont::BigFontWordInRange(uint16_t w) const { return BigFontInRange(uint8_t(w >> 8)); }
bool TciSHXFont::HasPairSymbol(uint8_t lead, uint8_t trail) const {
  return BigFontInRange(lead) && FindSymbol(uint16_t(lead * 256 + trail)) >= 0;
}
bool TciSHXFont::HasPairSymbolWord(uint16_t w) const { return HasPairSymbol(uint8_t(w >> 8), uint8_t(w & 0xFF)); }

bool TciSHXFont::FindShape(uint16_t& code, std::string& name) {
  if (!name.empty()) {
    const std::string u = SHXUpperCase(name);
    for (int i = 0; i < Shapes_->Count(); ++i)
      if (Record(i)->Name == u) {
        code = Record(i)->Code;
        return true;
      }
    return false;
  }
  for (int i = 0; i < Shapes_->Count(); ++i)
    if (Record(i)->Code == code) {
      name = Record(i)->Name;
      return true;
    }
  return false;
}

// ---- writer ----

int TciSHXFont::ConvertPolyToShape(std::vector<uint8_t>& buffer, const TList* points) {
  const std::size_t start = buffer.size();
  const int n = points ? points->Count() : 0;
  double m = 0;
  for (int i = 1; i < n; ++i)
    m = std::max({m, std::fabs(Pt(points, i).X - Pt(points, i - 1).X),
                  std::fabs(Pt(points, i).Y - Pt(points, i - 1).Y)});
  if (m <= 0) m = 1;
  // Scale up by 127 as often as the largest step needs, then by c / 100
  // with c chosen so that no step exceeds 126 units (two rounded positions
  // then never differ by more than 127).
  double unit = 1;
  while (m > 126) {
    buffer.insert(buffer.end(), {4, 127});
    m /= 127;
    unit *= 127;
  }
  int c = std::clamp(int(std::ceil(m * 100 / 126 - 1e-9)), 1, 100);
  // A coarser step that holds every point exactly is preferred: integer
  // coordinates, say, then come back unchanged.
  auto exact = [&](double u) {
    for (int i = 1; i < n; ++i) {
      const double qx = (Pt(points, i).X - Pt(points, 0).X) / u, qy = (Pt(points, i).Y - Pt(points, 0).Y) / u;
      if (std::fabs(qx - std::round(qx)) > 1e-9 || std::fabs(qy - std::round(qy)) > 1e-9) return false;
    }
    return true;
  };
  for (int k = c; k <= 100; ++k)
    if (exact(unit * k / 100.0)) {
      c = k;
      break;
    }
  buffer.insert(buffer.end(), {4, uint8_t(c), 3, 100});
  unit *= c / 100.0;
  if (n > 0) {
    // Positions are rounded, not steps, so that rounding never adds up.
    const double x0 = Pt(points, 0).X, y0 = Pt(points, 0).Y;
    long qx = 0, qy = 0;
    uint8_t pen = Pt(points, 0).Pen ? 0 : 1;
    for (int i = 1; i < n; ++i) {
      const TciSHXPoint& p = Pt(points, i);
      if (p.Pen != pen) {
        pen = p.Pen;
        buffer.push_back(pen ? 1 : 2);
      }
      const long nx = std::lround((p.X - x0) / unit), ny = std::lround((p.Y - y0) / unit);
      const auto dx = int8_t(std::clamp(nx - qx, -127L, 127L)), dy = int8_t(std::clamp(ny - qy, -127L, 127L));
      qx += dx;
      qy += dy;
      if (std::fabs(p.Bulge) < 1e-6) {
        buffer.insert(buffer.end(), {8, uint8_t(dx), uint8_t(dy)});
      } else {
        const auto b = int8_t(std::clamp(std::lround(p.Bulge * 127), -127L, 127L));
        buffer.insert(buffer.end(), {12, uint8_t(dx), uint8_t(dy), uint8_t(b)});
      }
    }
  }
  buffer.push_back(0);
  return int(buffer.size() - start);
}

void TciSHXFont::AddNewShapeBytes(uint16_t code, const std::string& name, const std::vector<uint8_t>& bytes) {
  auto* rec = new TciSHXRecord;
  rec->Code = code;
  rec->Name = name;
  rec->Data.assign(name.begin(), name.end());
  rec->Data.push_back(0);
  rec->Data.insert(rec->Data.end(), bytes.begin(), bytes.end());
  rec->DefBytes = uint16_t(rec->Data.size());
  rec->Loaded = true;
  Shapes_->Add(rec);
  ++NumChars_;
}

bool TciSHXFont::AddNewShape(uint16_t code, const std::string& name, const TList* points) {
  std::vector<uint8_t> bytes;
  ConvertPolyToShape(bytes, points);
  if (name.size() + 1 + bytes.size() > std::size_t(kSHXMaxDefBytes)) return false;
  AddNewShapeBytes(code, name, bytes);
  return true;
}

bool TciSHXFont::SaveAs(const std::string& fileName) {
  std::string out = "AutoCAD-86 shapes 1.1";
  out += "\r\n\x1a";
  auto w16 = [&](uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  const int n = Shapes_->Count();
  w16(n ? Record(0)->Code : 0);
  w16(n ? Record(n - 1)->Code : 0);
  w16(uint32_t(n));
  for (int i = 0; i < n; ++i) {
    w16(Record(i)->Code);
    w16(Record(i)->DefBytes);
  }
  for (int i = 0; i < n; ++i) {
    auto* rec = Record(i);
    const bool had = rec->Loaded;
    if (!had && !ReadDefinition(i)) return false;
    if (rec->Data.size() != rec->DefBytes) return false;
    out.append(rec->Data.begin(), rec->Data.end());
    if (!had) {
      rec->Data.clear();
      rec->Loaded = false;
    }
  }
  out += "EOF";
  return platform::SaveFileBytes(fileName, out);
}

double TciSHXFont::GetLineFeed() {
  int index = FindSymbol(10);
  uint16_t code = 10;
  if (index < 0) {
    index = FindSymbol(63);
    code = 63;
  }
  if (index < 0) return 0;
  if (!Record(index)->Lines) {
    TList scratch;
    double ax = 0, ay = 0;
    if (!GetSymbol(code, 0, 0, false, false, false, false, &scratch, ax, ay)) return 0;
    for (int i = 0; i < scratch.Count(); ++i) FreeMem(scratch.Get(i));
  }
  return Record(index)->MaxY - Record(index)->MinY;
}

// ---- interpreter ----

bool TciSHXFont::SubSymb(int index, double& X, double& Y, double& Scale, bool vertical, bool reserved,
                         TList* list) {
  return RunShape(index, X, Y, Scale, vertical, reserved, list, false, 0);
}

bool TciSHXFont::ExtSubSymb(int index, double& X, double& Y, double& Scale, int /*width*/, int /*height*/,
                            bool vertical, bool reserved, TList* list) {
  return RunShape(index, X, Y, Scale, vertical, reserved, list, Extended_ != 0, 0);
}

bool TciSHXFont::RunShape(int index, double& X, double& Y, double& Scale, bool vertical, bool reserved,
                          TList* list, bool extended, int depth) {
  if (index < 0 || index >= Shapes_->Count() || depth > kMaxShapeDepth) return false;
  TciSHXRecord* rec = Record(index);
  const bool hadBytes = rec->Loaded;
  if (!hadBytes && !ReadDefinition(index)) return false;
  // A copy: subshapes may read and drop other definitions meanwhile.
  const std::vector<uint8_t> data = rec->Data;
  if (!hadBytes) {
    rec->Data.clear();
    rec->Loaded = false;
  }
  const int size = int(data.size());
  const bool twoByteSub = Kind_ == tkBigSHX || Kind_ == tkUnicodeSHX;

  double x = X, y = Y;
  const double startX = X, startY = Y;
  const int base = list->Count();
  SHXAddPoint(list, x, y, 0, 0);
  uint8_t pen = 1;
  bool skip = false;
  double stackX[4], stackY[4];
  int sp = 0;

  int pos = int(std::find(data.begin(), data.end(), uint8_t(0)) - data.begin()) + 1;
  auto have = [&](int k) { return pos + k <= size; };
  auto u8 = [&]() { return data[std::size_t(pos++)]; };
  auto s8 = [&]() { return double(int8_t(data[std::size_t(pos++)])); };
  auto draw = [&](double dx, double dy, double bulge) {
    x += dx;
    y += dy;
    SHXAddPoint(list, x, y, bulge, pen);
  };

  while (pos < size) {
    const uint8_t b = u8();
    if (b >= 16) {
      if (!skip) {
        const double len = b >> 4;
        draw(len * kDirX[b & 15] * Scale, len * kDirY[b & 15] * Scale, 0);
      }
      skip = false;
      continue;
    }
    if (b == 0) break;
    bool truncated = false;
    switch (b) {
      case 1:
        if (!skip) pen = 1;
        break;
      case 2:
        if (!skip) pen = 0;
        break;
      case 3:
      case 4: {
        if (!have(1)) { truncated = true; break; }
        const uint8_t n = u8();
        if (skip) break;
        if (b == 4) Scale *= n;
        else if (n != 0) Scale /= n;
        break;
      }
      case 5:
        if (!skip && sp < 4) {
          stackX[sp] = x;
          stackY[sp] = y;
          ++sp;
        }
        break;
      case 6:
        if (!skip && sp > 0) {
          --sp;
          x = stackX[sp];
          y = stackY[sp];
          SHXAddPoint(list, x, y, 0, 0);
        }
        break;
      case 7: {
        if (extended) {
          if (!have(7)) { truncated = true; break; }
          pos += 1;  // the zero byte
          const uint16_t hi = u8(), lo = u8();
          const double ox = u8(), oy = u8();
          pos += 2;  // width and height: not used
          if (skip) break;
          x = startX + ox * Scale;
          y = startY + oy * Scale;
          if (!RunShape(FindSymbol(uint16_t(hi * 256 + lo)), x, y, Scale, vertical, reserved, list, true,
                        depth + 1) ||
              list->Count() - base > kMaxShapePoints)
            return false;
          break;
        }
        if (!have(twoByteSub ? 2 : 1)) { truncated = true; break; }
        uint16_t sub = u8();
        if (twoByteSub) sub = uint16_t(sub * 256 + u8());
        if (skip) break;
        if (!ProcessSymbAt(sub, x, y, Scale, vertical, reserved, list, depth + 1, base)) return false;
        break;
      }
      case 8: {
        if (!have(2)) { truncated = true; break; }
        const double dx = s8(), dy = s8();
        if (!skip) draw(dx * Scale, dy * Scale, 0);
        break;
      }
      case 9:
      case 13: {
        const int operand = b == 9 ? 2 : 3;
        for (;;) {
          if (!have(2)) { truncated = true; break; }
          const double dx = s8(), dy = s8();
          if (dx == 0 && dy == 0) break;
          double bulge = 0;
          if (operand == 3) {
            if (!have(1)) { truncated = true; break; }
            bulge = s8() / 127.0;
          }
          if (!skip) draw(dx * Scale, dy * Scale, bulge);
        }
        break;
      }
      case 10: {
        if (!have(2)) { truncated = true; break; }
        const double r = u8() * Scale;
        const uint8_t s = u8();
        if (skip) break;
        const bool cw = (s & 0x80) != 0;
        const int n = s & 127, a = n / 16, c = n % 16;
        const double cx = x - r * std::cos(a * kPi / 4), cy = y - r * std::sin(a * kPi / 4);
        if (c > 0) {
          const int e = cw ? a - c : a + c;
          const double bulge = cw ? -std::tan(c * kPi / 16) : std::tan(c * kPi / 16);
          x = cx + r * std::cos(e * kPi / 4);
          y = cy + r * std::sin(e * kPi / 4);
          SHXAddPoint(list, x, y, bulge, pen);
        } else {
          const int e = cw ? a - 4 : a + 4;
          const double bulge = cw ? 1 : -1;
          SHXAddPoint(list, cx + r * std::cos(e * kPi / 4), cy + r * std::sin(e * kPi / 4), bulge, pen);
          SHXAddPoint(list, x, y, bulge, pen);
        }
        break;
      }
      case 11: {
        if (!have(5)) { truncated = true; break; }
        const double so = u8(), eo = u8();
        // Two reads in one expression would be unsequenced: high byte first.
        const double rh = u8();
        const double rl = u8();
        const double r = (256.0 * rh + rl) * Scale;
        const uint8_t s = u8();
        if (skip) break;
        const bool cw = (s & 0x80) != 0;
        const int n = s & 127, a = n / 16;
        int c = n % 16;
        if (c == 0) c = 8;
        const double os = std::ceil(so * 45 / 256);
        double oe = std::ceil(eo * 45 / 256);
        if (oe < 0.9) oe = 45;
        const double sweep = (c - 1) * 45 + oe;
        const double startA = (cw ? 45.0 * a - os : 45.0 * a + os) * kPi / 180;
        const double endA = (cw ? 45.0 * a - sweep : 45.0 * a + sweep) * kPi / 180;
        draw(r * (std::cos(endA) - std::cos(startA)), r * (std::sin(endA) - std::sin(startA)),
             std::tan((endA - startA) / 4));
        break;
      }
      case 12: {
        if (!have(3)) { truncated = true; break; }
        const double dx = s8(), dy = s8(), bulge = s8() / 127.0;
        if (!skip) draw(dx * Scale, dy * Scale, bulge);
        break;
      }
      case 14:
        skip = !vertical;
        continue;
      default:  // 15: no command
        break;
    }
    skip = false;
    // Operands missing at the end of the definition: the shape ends there.
    if (truncated) break;
  }
  X = x;
  Y = y;
  return true;
}

bool TciSHXFont::ProcessSymb(uint16_t code, double& X, double& Y, double& Scale, bool vertical, bool reserved,
                             TList* list) {
  return ProcessSymbAt(code, X, Y, Scale, vertical, reserved, list, 0, list ? list->Count() : 0);
}

bool TciSHXFont::ProcessSymbAt(uint16_t code, double& X, double& Y, double& Scale, bool vertical,
                               bool reserved, TList* list, int depth, int base) {
  const int index = FindSymbol(code);
  if (index < 0 || depth > kMaxShapeDepth) return false;
  TciSHXRecord* rec = Record(index);
  TList*& cache = vertical ? rec->VertLines : rec->Lines;
  if (!cache) {
    rec->EndX = rec->EndY = 0;
    rec->ScaleFactor = 1;
    double ex = 0, ey = 0, scale = 1;
    auto* lines = new TList;
    const bool ok = RunShape(index, ex, ey, scale, vertical, reserved, lines,
                             Kind_ == tkBigSHX && Extended_, depth);
    // A subshape may have cached this very shape meanwhile (a cycle).
    if (!ok || cache) {
      SHXFreePoly(lines);
      if (!ok) return false;
    } else {
      cache = lines;
      rec->EndX = ex;
      rec->EndY = ey;
      rec->ScaleFactor = scale;
      double minX = 100000, maxX = -100000, minY = 100000, maxY = -100000;
      bool drawn = false;
      for (int i = 1; i < lines->Count(); ++i) {
        const TciSHXPoint& p2 = Pt(lines, i);
        if (p2.Pen != 1) continue;
        const TciSHXPoint& p1 = Pt(lines, i - 1);
        drawn = true;
        Include(p1.X, p1.Y, minX, maxX, minY, maxY);
        Include(p2.X, p2.Y, minX, maxX, minY, maxY);
        if (p2.Bulge != 0) {
          const double e = (1 / p2.Bulge - p2.Bulge) / 2;
          const double cx = ((p1.X + p2.X) - e * (p2.Y - p1.Y)) / 2;
          const double cy = ((p1.Y + p2.Y) + e * (p2.X - p1.X)) / 2;
          const int steps = std::fabs(p2.Bulge) >= 0.5 ? 15 : 5;
          const double step = 4 * std::atan(p2.Bulge) / steps;
          for (int k = 1; k <= steps; ++k) {
            const double cs = std::cos(step * k), sn = std::sin(step * k);
            const double dx = p1.X - cx, dy = p1.Y - cy;
            Include(cx + dx * cs - dy * sn, cy + dx * sn + dy * cs, minX, maxX, minY, maxY);
          }
        }
      }
      if (drawn) {
        rec->MinX = minX;
        rec->MaxX = maxX;
        rec->MaxY = maxY;
        rec->MinY = minY;
      } else {
        rec->MinX = rec->MaxX = rec->MaxY = rec->MinY = 0;
      }
    }
  }
  if (!cache || cache->Count() == 0) return false;
  if (list->Count() - base + cache->Count() > kMaxShapePoints) return false;
  for (int i = 0; i < cache->Count(); ++i) {
    const TciSHXPoint& p = Pt(cache, i);
    SHXAddPoint(list, X + p.X * Scale, Y + p.Y * Scale, p.Bulge, p.Pen);
  }
  if (std::fabs(rec->MaxY) > 90000) rec->MaxY = rec->MinY = 0;
  X += rec->EndX * Scale;
  Y += rec->EndY * Scale;
  Scale *= rec->ScaleFactor;
  return true;
}

bool TciSHXFont::GetSymbol(uint16_t code, double X, double Y, bool vertical, bool reserved, bool underline,
                           bool overline, TList* list, double& AX, double& AY) {
  double x = X, y = Y, scale = 1;
  if (!ProcessSymb(code, x, y, scale, vertical, reserved, list)) return false;
  AX = x;
  AY = y;
  const double w = AX - X;
  if (underline) {
    SHXAddPoint(list, X - 0.15 * w, Y - 0.2 * Above_, 0, 0);
    SHXAddPoint(list, AX - 0.15 * w, Y - 0.2 * Above_, 0, 1);
  }
  if (overline) {
    SHXAddPoint(list, X - 0.15 * w, Y + 1.2 * Above_, 0, 0);
    SHXAddPoint(list, AX - 0.15 * w, Y + 1.2 * Above_, 0, 1);
  }
  return true;
}

bool TciSHXFont::GetScaledSymbol(uint16_t code, double X, double Y, double factor, bool vertical,
                                 bool reserved, bool underline, bool overline, TList* list, double& AX,
                                 double& AY) {
  TList own;
  double ax = 0, ay = 0;
  const bool ok = GetSymbol(code, 0, 0, vertical, reserved, underline, overline, &own, ax, ay);
  for (int i = 0; i < own.Count(); ++i) {
    auto* p = static_cast<TciSHXPoint*>(own.Get(i));
    p->X = X + factor * p->X;
    p->Y = Y + factor * p->Y;
    list->Add(p);
  }
  if (!ok) return false;
  AX = X + factor * ax;
  AY = Y + factor * ay;
  return true;
}

}  // namespace cadlib
