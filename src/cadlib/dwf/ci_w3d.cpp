#include "cadlib/dwf/ci_w3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

const char kCorrupt[] = "Corrupt File Error";

// ---------------------------------------------------------------------------
// Edgebreaker blocks

struct BlockReader {
  const uint8_t* d;
  std::size_t n;
  std::size_t pos = 0;
  bool ok = true;
  uint32_t U32() {
    if (pos + 4 > n) {
      ok = false;
      pos = n;
      return 0;
    }
    uint32_t v = uint32_t(d[pos]) | uint32_t(d[pos + 1]) << 8 | uint32_t(d[pos + 2]) << 16 |
                 uint32_t(d[pos + 3]) << 24;
    pos += 4;
    return v;
  }
};

struct MTable {
  uint32_t Flags = 0;
  std::vector<int32_t> Dummies;
  std::vector<std::pair<int32_t, int32_t>> Patches;  // key, value
  bool HasBox() const { return Flags & 0x20; }
};

bool UnpackMTable(const uint8_t* p, std::size_t n, MTable& t) {
  BlockReader r{p, n};
  t.Flags = r.U32();
  uint32_t dummies = (t.Flags & 0x08) ? r.U32() : 0;
  uint32_t patches = (t.Flags & 0x10) ? r.U32() : 0;
  // Every entry is four bytes of the table: larger counts are damage.
  if (!r.ok || dummies > n / 4 || patches > n / 4) return false;
  int32_t prev = 0;
  for (uint32_t i = 0; i < dummies; ++i) {
    prev = int32_t(uint32_t(prev) + r.U32());
    t.Dummies.push_back(prev);
  }
  prev = 0;
  for (uint32_t i = 0; i < patches / 2; ++i) {
    prev = int32_t(uint32_t(prev) + r.U32());
    t.Patches.emplace_back(prev, int32_t(r.U32()));
  }
  // The box and the bit counts follow; nothing here uses them.
  return r.ok;
}

// The loop length of the piece that starts at `start`, and the split
// offsets of its splits; -1 for operations this reader has no tables for.
int64_t LoopLength(const uint8_t* ops, std::size_t n, std::size_t start,
                   std::vector<int64_t>& offsets) {
  int64_t length = 0;
  int32_t split = 0;
  std::vector<std::pair<int32_t, int64_t>> stack;
  offsets.clear();
  for (std::size_t i = start; i < n; ++i) {
    switch (ops[i]) {
      case 0: length -= 1; break;
      case 1:
      case 3: length += 1; break;
      case 2: {
        length += 3;
        if (stack.empty()) return length;
        auto [k, c] = stack.back();
        stack.pop_back();
        offsets[std::size_t(k)] = length - 2 - c;
        break;
      }
      case 4:
        length -= 1;
        stack.emplace_back(split, length);
        ++split;
        offsets.resize(std::size_t(split), 0);
        break;
      case 5:
      case 6: return -1;  // they need the length and offset arrays
      default: break;
    }
  }
  return length;
}

// Decodes the triangles; answers the number of points numbered.
int64_t ProcessOpcodes(const uint8_t* ops, std::size_t n, std::vector<int32_t>& faces) {
  int64_t counter = 0;
  std::size_t i = 0;
  std::vector<int32_t> prev, next, vert;
  std::vector<int64_t> offsets;
  std::vector<int32_t> freeSlots, splits;
  auto grow = [&](std::size_t size) {
    if (prev.size() >= size) return;
    prev.resize(size);
    next.resize(size);
    vert.resize(size);
  };
  grow(100);
  while (i < n) {
    int64_t loop = LoopLength(ops, n, i, offsets);
    if (loop < 1 || loop > int64_t(3 * n + 3)) return counter;
    if (std::size_t(loop) >= prev.size()) grow(std::size_t(2 * loop));
    for (int64_t s = 0; s < loop; ++s) {
      prev[std::size_t(s)] = int32_t(s - 1);
      next[std::size_t(s)] = int32_t(s + 1);
      vert[std::size_t(s)] = int32_t(counter++);
    }
    prev[0] = int32_t(loop - 1);
    next[std::size_t(loop - 1)] = 0;
    int32_t inUse = int32_t(loop);
    freeSlots.clear();
    splits.clear();
    std::size_t splitNo = 0;
    int32_t g = 0;
    bool pieceEnds = false;
    while (!pieceEnds) {
      if (i >= n) return counter;
      int32_t a = vert[std::size_t(g)], b = vert[std::size_t(next[std::size_t(g)])], c = 0;
      if (freeSlots.empty()) {
        freeSlots.push_back(inUse++);
        if (std::size_t(inUse) >= prev.size()) grow(prev.size() * 2);
      }
      auto P = [&](int32_t x) -> int32_t& { return prev[std::size_t(x)]; };
      auto N = [&](int32_t x) -> int32_t& { return next[std::size_t(x)]; };
      auto V = [&](int32_t x) -> int32_t& { return vert[std::size_t(x)]; };
      switch (ops[i++]) {
        case 0: {  // C
          c = int32_t(counter);
          int32_t s = freeSlots.back();
          freeSlots.pop_back();
          N(P(g)) = s;
          P(s) = P(g);
          N(s) = g;
          P(g) = s;
          V(s) = V(g);
          V(g) = int32_t(counter++);
          break;
        }
        case 1: {  // L
          c = V(P(g));
          V(g) = V(P(g));
          freeSlots.push_back(P(g));
          P(g) = P(P(g));
          N(P(g)) = g;
          break;
        }
        case 2: {  // E
          c = V(P(g));
          freeSlots.push_back(g);
          freeSlots.push_back(P(g));
          freeSlots.push_back(N(g));
          if (splits.empty()) pieceEnds = true;
          else {
            g = splits.back();
            splits.pop_back();
          }
          break;
        }
        case 3: {  // R
          c = V(N(N(g)));
          freeSlots.push_back(N(g));
          N(g) = N(N(g));
          P(N(g)) = g;
          break;
        }
        case 4: {  // S
          if (splitNo >= offsets.size()) return counter;
          int64_t d = offsets[splitNo];
          // A split never reaches round its own loop.
          if (d + 1 > int64_t(inUse)) return counter;
          int32_t t = g;
          if (d >= 0)
            for (int64_t k = 0; k < d + 1; ++k) t = N(t);
          int32_t u = N(t);
          c = V(u);
          ++splitNo;
          int32_t s = freeSlots.back();
          freeSlots.pop_back();
          splits.push_back(s);
          N(P(g)) = s;
          P(s) = P(g);
          N(s) = u;
          P(u) = s;
          V(s) = V(g);
          V(g) = V(u);
          P(g) = t;
          N(t) = g;
          break;
        }
        default: return counter;  // no tables for them here
      }
      if (a == b || b == c || a == c) return counter;
      faces.insert(faces.end(), {3, a, b, c});
    }
  }
  return counter;
}

// Removes the triangles on dummy points and renumbers the others.
void PatchFaces(int64_t n, const MTable& table, std::vector<int32_t>& faces) {
  if (n <= 0) {
    faces.clear();
    return;
  }
  std::vector<uint8_t> dummy(std::size_t(n), 0), marked(std::size_t(n), 0);
  for (int32_t d : table.Dummies)
    if (d >= 0 && d < n) dummy[std::size_t(d)] = marked[std::size_t(d)] = 1;
  std::unordered_map<int32_t, int32_t> patches;
  for (auto [k, v] : table.Patches)
    if (k >= 0 && k < n) {
      marked[std::size_t(k)] = 1;
      patches.emplace(k, v);
    }
  std::vector<int32_t> below(std::size_t(n), 0);
  int32_t count = 0;
  for (std::size_t i = 0; i < below.size(); ++i) {
    below[i] = count;
    count += marked[i];
  }
  std::vector<int32_t> out;
  out.reserve(faces.size());
  for (std::size_t f = 0; f + 3 < faces.size(); f += 4) {
    bool drop = false;
    for (int k = 1; k <= 3; ++k) {
      int32_t v = faces[f + std::size_t(k)];
      if (v < 0 || v >= n || dummy[std::size_t(v)]) drop = true;
    }
    if (drop) continue;
    out.push_back(3);
    for (int k = 1; k <= 3; ++k) {
      int32_t v = faces[f + std::size_t(k)];
      auto it = patches.find(v);
      out.push_back(it != patches.end() ? it->second : v - below[std::size_t(v)]);
    }
  }
  faces.swap(out);
}

std::size_t Align4(std::size_t v) { return (v + 3) & ~std::size_t(3); }

}  // namespace

bool TrivialDecompressFaces(std::vector<int32_t>& faces) {
  if (faces.empty()) return false;
  int w = (faces[0] & 0xFF) / 8;
  if (w != 1 && w != 2 && w != 4) return false;
  std::size_t m = faces.size();
  std::vector<int32_t> out;
  out.reserve((m - 1) / std::size_t(w));
  for (std::size_t i = 1; i + std::size_t(w) <= m; i += std::size_t(w)) {
    uint32_t v = 0;
    for (int k = 0; k < w; ++k) v |= uint32_t(faces[i + std::size_t(k)] & 0xFF) << (8 * k);
    out.push_back(int32_t(v));
  }
  faces.swap(out);
  return true;
}

int64_t EnumerateEdges(const std::vector<int32_t>& faces, uint8_t flags) {
  if (flags & 0x04) return 0;
  std::vector<uint64_t> edges;
  std::size_t i = 0;
  while (i < faces.size()) {
    int64_t k = std::llabs(int64_t(faces[i++]));
    if (k == 0) continue;
    if (int64_t(faces.size() - i) < k) k = int64_t(faces.size() - i);
    if (k == 0) break;
    for (int64_t j = 0; j < k; ++j) {
      uint32_t p = uint32_t(faces[i + std::size_t(j == 0 ? k - 1 : j - 1)]);
      uint32_t q = uint32_t(faces[i + std::size_t(j)]);
      if (p > q) std::swap(p, q);
      edges.push_back(uint64_t(p) << 32 | q);
    }
    i += std::size_t(k);
  }
  std::sort(edges.begin(), edges.end());
  return int64_t(std::unique(edges.begin(), edges.end()) - edges.begin());
}

bool EdgebreakerDecompress(const std::string& block, std::vector<int32_t>& faces,
                              int32_t& pointCount) {
  faces.clear();
  pointCount = 0;
  const auto* d = reinterpret_cast<const uint8_t*>(block.data());
  std::size_t n = block.size();
  if (n < 20) return false;
  BlockReader r{d, n};
  r.pos = 4;
  uint8_t scheme = d[0];
  bool compressedPoints = d[2] != 0;
  uint32_t opsLength = r.U32();
  uint32_t tableLength = r.U32();
  r.U32();  // points and normals
  pointCount = int32_t(r.U32());
  if (scheme > 2 || opsLength == 0) return false;
  std::size_t header = scheme == 0 ? 20 : 24;
  if (header + std::size_t(opsLength) > n) return false;
  std::size_t tableStart = Align4(header + opsLength);
  if (tableStart > n || std::size_t(tableLength) > n - tableStart) return false;
  MTable table;
  if (!UnpackMTable(d + tableStart, tableLength, table)) return false;
  if (!table.HasBox() && scheme == 2 && compressedPoints) return false;
  if (scheme != 2) return false;
  int64_t numbered = ProcessOpcodes(d + header, opsLength, faces);
  PatchFaces(numbered, table, faces);
  return true;
}

// ---------------------------------------------------------------------------
// Tw3dParser: operands

Tw3dParser::Tw3dParser() = default;
Tw3dParser::~Tw3dParser() = default;

bool Tw3dParser::IsDWF() const {
  return size_ >= 8 && std::memcmp(data_, ";; HSF V", 8) == 0;
}

float Tw3dParser::GetSingle() {
  uint32_t bits = uint32_t(GetLong());
  if (bits == 0xFFC00000u) return 0;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

TFPoint Tw3dParser::GetPoint() {
  double x = GetSingle();
  double y = GetSingle();
  double z = GetSingle();
  return {x, y, z};
}

TFMatrix Tw3dParser::GetMatrix() {
  TFMatrix m;
  for (auto& row : m.M)
    for (double& v : row) v = GetSingle();
  return m;
}

void Tw3dParser::Skip(int64_t n) {
  if (n <= 0) return;
  pos_ = pos_ + std::min<int64_t>(n, std::max<int64_t>(size_ - pos_, 0) + 1);
}

int64_t Tw3dParser::Available(int64_t n, int64_t itemSize) const {
  if (n <= 0) return 0;
  int64_t room = std::max<int64_t>(size_ - pos_, 0) / itemSize;
  return std::min(n, room);
}

std::string Tw3dParser::GetStr(int64_t n) {
  int64_t k = std::min<int64_t>(std::max<int64_t>(n, 0), std::max<int64_t>(size_ - pos_, 0));
  std::string s;
  if (k > 0) s.assign(reinterpret_cast<const char*>(data_ + pos_), std::size_t(k));
  Skip(n);
  return s;
}

std::string Tw3dParser::GetStringBT() { return GetStr(GetByte()); }
std::string Tw3dParser::GetStringST() { return GetStr(GetWord()); }

std::string Tw3dParser::GetStringVT() {
  int64_t n = GetByte();
  if (n == 254) n = GetWord();
  else if (n == 255) n = int64_t(GetUnsignedLong());
  return GetStr(n);
}

std::string Tw3dParser::GetStringVariableLength() {
  int64_t n = GetWord();
  if (n == 0xFFFF) n = int64_t(GetUnsignedLong());
  return GetStr(n);
}

// ---------------------------------------------------------------------------
// Entities and segments

void Tw3dParser::Counted(std::size_t n) {
  objects_ += n;
  if (objects_ > kMaxObjects) Error(std::string(kCorrupt) + ": too many entities");
}

TciDXFEntity* Tw3dParser::NewEntity(TciDXFEntity* e) {
  Counted(1);
  // The stream has no layers: everything stands on layer "0".
  if (!layer0_) layer0_ = conv_->LayerByName("0");
  e->SetLayer(layer0_);
  if (auto* o = dynamic_cast<TciDXFObjectEntity*>(e)) {
    o->SetColorCAD(ConvertColortoColorCAD(color_));
    o->SetLineWeight(lineWeight_);
  }
  if (owner_) {
    if (owner_->AddEntity(e) < 0) {
      delete e;
      return nullptr;
    }
  } else {
    entities_.emplace_back(e);
  }
  return e;
}

TciDXFBlock* Tw3dParser::FindBlock(const std::string& name) {
  if (!namesLoaded_) {
    // The blocks made before (other sheets of the package) keep their
    // names; lookups go through a map, not along the section.
    namesLoaded_ = true;
    for (int i = 0; i < conv_->Blocks()->GetCount(); ++i)
      if (auto* b = dynamic_cast<TciDXFBlock*>(conv_->Blocks()->GetEntity(i)))
        blocks_.emplace(modeltext::Upper(b->GetName()), b);
  }
  auto it = blocks_.find(modeltext::Upper(name));
  return it == blocks_.end() ? nullptr : it->second;
}

TciDXFBlock* Tw3dParser::NewBlock(const std::string& name) {
  if (name.empty()) return nullptr;
  // A name met before gets a number: each segment is a block of its own.
  std::string unique = name;
  if (FindBlock(unique)) {
    int& k = suffixes_[modeltext::Upper(name)];
    do unique = name + "_" + std::to_string(++k);
    while (FindBlock(unique));
  }
  auto* b = new TciDXFBlock;
  b->SetName(unique);
  b->SetConverter(conv_);
  conv_->Blocks()->AddEntity(b);
  conv_->SetHandle(b);
  blocks_.emplace(modeltext::Upper(unique), b);
  return b;
}

void Tw3dParser::SetInitMatrix(TciDXFInsert* insert, const TFMatrix& m) {
  for (const auto& row : m.M)
    for (double v : row)
      if (!std::isfinite(v)) return;
  if (IsBadMatrix(m)) return;
  TFPoint origin, scale, extrusion;
  double angle = 0;
  ExtractMatrixParams(m, origin, scale, extrusion, angle);
  if (!std::isfinite(angle) || !std::isfinite(scale.X) || !std::isfinite(scale.Y) ||
      !std::isfinite(scale.Z) || !std::isfinite(origin.X) || !std::isfinite(origin.Y) ||
      !std::isfinite(origin.Z))
    return;
  insert->SetAngle(angle);
  insert->Point = origin;
  insert->Scale = scale;
  insert->SetExtrusion(extrusion);
}

namespace {
// '#', ' ', '/' and '?' in segment names become "$23", "$20", "$2F", "$3F".
std::string ExtractName(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '#': out += "$23"; break;
      case ' ': out += "$20"; break;
      case '/': out += "$2F"; break;
      case '?': out += "$3F"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

void Tw3dParser::OpenSegment() {
  std::string name = ExtractName(GetStringBT());
  savedCount_ = 0;
  if (name.empty()) {
    owners_.push_back(owner_);
    if (owner_) savedCount_ = owner_->GetCount();
    // The enclosing segment's insert is not this segment's: a matrix here
    // moves what this segment draws into a block of its own.
    insert_ = nullptr;
    return;
  }
  TciDXFBlock* b = NewBlock(name);
  owners_.push_back(owner_);
  if (!b) return;
  if (name.find(ExtractName("?Include Library")) == std::string::npos) {
    auto* ins = new TciDXFInsert;
    ins->SetBlock(b);
    insert_ = dynamic_cast<TciDXFInsert*>(NewEntity(ins));
  }
  owner_ = b;
}

void Tw3dParser::CloseSegment() {
  TciDXFBlock* c = owner_;
  TciDXFBlock* popped = nullptr;
  if (!owners_.empty()) {
    popped = owners_.back();
    owners_.pop_back();
  }
  owner_ = popped;
  auto it = std::find(shadows_.begin(), shadows_.end(), c);
  if (it != shadows_.end()) {
    // The shadow block closes with the segment that held it.
    shadows_.erase(it);
    if (!owners_.empty()) {
      owner_ = owners_.back();
      owners_.pop_back();
    } else {
      owner_ = nullptr;
    }
    insert_ = nullptr;
  }
  // Blocks are finished (loaded) once the whole file is read.
}

void Tw3dParser::Matrix() {
  TFMatrix m = GetMatrix();
  if (owner_ && insert_ && insert_->GetBlock() == owner_) {
    SetInitMatrix(insert_, m);
    return;
  }
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08X", ++blockSerial_);
  TciDXFBlock* outer = owner_;
  TciDXFBlock* b = NewBlock(outer ? "DWFSHADOW_" + outer->GetName() + serial
                                  : std::string("DWFText_") + serial);
  if (!b) return;
  owners_.push_back(outer);
  if (outer) {
    shadows_.push_back(b);
    while (outer->GetCount() > savedCount_ && outer->GetCount() > 0) {
      TciDXFEntity* e = outer->DeleteEntity(outer->GetCount() - 1);
      if (e && b->AddEntity(e) < 0) delete e;
    }
    savedCount_ = 0;
  }
  auto* ins = new TciDXFInsert;
  ins->SetBlock(b);
  SetInitMatrix(ins, m);
  insert_ = dynamic_cast<TciDXFInsert*>(NewEntity(ins));
  owner_ = b;
}

void Tw3dParser::IncludeSegment() {
  std::string name = ExtractName(GetStringBT());
  TciDXFBlock* b = FindBlock(name);
  if (!b) return;
  // A block never inserts itself, directly or through others.
  if (owner_ && (b == owner_ || b->Refers(owner_))) return;
  auto* ins = new TciDXFInsert;
  ins->SetBlock(b);
  NewEntity(ins);
}

// ---------------------------------------------------------------------------
// Opcodes

void Tw3dParser::Comment() {
  std::string text;
  while (pos_ < size_) {
    uint8_t b = GetByte();
    if (b == 10) break;
    text.push_back(char(b));
  }
  if (versionFound_ || text.compare(0, 7, "; HSF V") != 0) return;
  versionFound_ = true;
  // Real versions have four digits ("11.70" is 1170); the digits of a
  // damaged banner count only while they fit.
  constexpr int32_t kMostDigits = 99999999;
  int32_t v = 0;
  for (std::size_t i = 7; i < text.size() && text[i] != ' '; ++i)
    if (text[i] >= '0' && text[i] <= '9' && v <= kMostDigits / 10) v = v * 10 + (text[i] - '0');
  version_ = v;
}

void Tw3dParser::ColorRGB() {
  uint32_t mask = GetByte();
  if (mask & 0x80) mask |= uint32_t(GetByte()) << 8;
  if (mask & 0x8000) mask |= uint32_t(GetByte()) << 16;
  if (mask & 0x800000) mask |= uint32_t(GetByte()) << 24;
  uint32_t r = GetByte(), g = GetByte(), b = GetByte();
  color_ = r + g * 256 + b * 65536;
}

void Tw3dParser::Color() {
  uint32_t mask = GetByte();
  if (mask & 0x80) mask |= uint32_t(GetByte()) << 8;
  if (mask & 0x8000) mask |= uint32_t(GetByte()) << 16;
  if (mask & 0x800000) mask |= uint32_t(GetByte()) << 24;
  uint32_t channels = GetByte();
  if (channels & 0x80) channels |= uint32_t(GetByte()) << 8;
  if (channels & 0x01) {
    int n = GetByte();
    if (n == 255) n = GetByte();
    if (n > 0) Skip(n);
    else {
      uint32_t r = GetByte(), g = GetByte(), b = GetByte();
      color_ = r + g * 256 + b * 65536;
    }
  }
  for (uint32_t bit : {0x02u, 0x04u, 0x08u, 0x10u})
    if (channels & bit) {
      int n = GetByte();
      Skip(n > 0 ? n : 3);
    }
  if (channels & 0x20) GetSingle();
  if (channels & 0x40) GetSingle();
  if (channels & 0x100) Skip(GetByte());
  if (channels & 0x200) Skip(GetByte());
}

void Tw3dParser::TextFont() {
  uint32_t mask = GetByte();
  uint32_t value = GetByte();
  if (mask & 0x80) {
    mask |= uint32_t(GetByte()) << 8;
    value |= uint32_t(GetByte()) << 8;
    if (mask & 0x8000) {
      mask |= uint32_t(GetWord()) << 16;
      value |= uint32_t(GetWord()) << 16;
    }
  }
  uint32_t f = mask & value;
  if (f & 0x01) TextStyle(GetStringBT());
  if (f & 0x02) {
    textHeight_ = GetSingle();
    GetByte();
  }
  if (f & 0x04) Skip(5);
  if (f & 0x08) Skip(1);
  if (f & 0x10) textRotation_ = GetSingle();
  if (f & 0x20) Skip(4);
  if (f & 0x40) Skip(4);
  if (f & 0x100) Skip(5);
  if (f & 0x200) Skip(4);
  if (f & 0x10000) Skip(5);
  if (f & 0x200000) Skip(1);
  if (f & 0x100000) Skip(1);
}

void Tw3dParser::TextWithEncoding() {
  TFPoint p = GetPoint();
  auto* t = new TciDXFText;
  if (textStyle_) t->SetStyle(textStyle_);
  t->Point = p;
  t->Height = textHeight_;
  t->Rotation = textRotation_;
  uint8_t encoding = GetByte();
  std::string s = GetStringVT();
  if (encoding >= 4) {
    GetByte();
    std::u16string w = ConvertToWideString(s, 0);
    char hex[8];
    for (char16_t c : w) {
      std::snprintf(hex, sizeof hex, "%04X", unsigned(c));
      t->Text += std::string("\\U+") + hex;
    }
  } else {
    t->Text = s;
  }
  NewEntity(t);
}

void Tw3dParser::Polyline() {
  int64_t n = std::llabs(int64_t(GetLong()));
  int64_t k = Available(n, 12);
  std::unique_ptr<TciDXFPolyline> p(new TciDXFPolyline);
  p->SetPolyline3D(true);
  Counted(std::size_t(k));
  for (int64_t i = 0; i < k; ++i) p->AddVertex(GetPoint());
  Skip((n - k) * 12);
  NewEntity(p.release());
}

void Tw3dParser::Circle(bool closed) {
  TFPoint a = GetPoint(), b = GetPoint(), c = GetPoint();
  if (version_ >= 1215) {
    uint8_t flags = GetByte();
    if (flags & 0x02) GetPoint();
  }
  std::unique_ptr<TciDXFPolyline> p(new TciDXFPolyline);
  p->SetPolyline3D(true);
  if (!CircleFromThreePoints(p.get(), a, b, c, 100, closed)) return;
  if (closed) p->SetClosed(true);
  Counted(std::size_t(p->GetCount()));
  NewEntity(p.release());
}

void Tw3dParser::BoundingInfo() {
  uint8_t kind = GetByte();
  TFPoint lo, hi;
  if (kind == 0) {
    lo = GetPoint();
    hi = GetPoint();
  } else {
    TFPoint c = GetPoint();
    double r = GetSingle();
    lo = {c.X - r, c.Y - r, c.Z - r};
    hi = {c.X + r, c.Y + r, c.Z + r};
  }
  float d = float(std::max({std::fabs(hi.X - lo.X), std::fabs(hi.Y - lo.Y), std::fabs(hi.Z - lo.Z)}));
  TFPoint mid{(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2};
  TFPoint corners[2] = {{mid.X - d / 2.0, mid.Y - d / 2.0, mid.Z - d / 2.0},
                        {mid.X + d / 2.0, mid.Y + d / 2.0, mid.Z + d / 2.0}};
  for (const TFPoint& p : corners) {
    auto* l = new TciDXFLine;
    l->Point = p;
    l->Point1 = p;
    NewEntity(l);
  }
}

void Tw3dParser::NurbsCurve() {
  uint8_t f = GetByte();
  int64_t degree = GetByte();
  int64_t n = GetLong();
  if (n > 0) Skip(n * 12);
  if (f & 1) Skip(std::max<int64_t>(n, 0) * 4);
  if (f & 2) Skip((degree + std::max<int64_t>(n, 0) + 1) * 4);
  if (f & 4) Skip(4);
  if (f & 8) Skip(4);
}

void Tw3dParser::Heuristics() {
  uint32_t mask = GetWord();
  if (mask & 0x8000) mask |= uint32_t(GetWord()) << 16;
  uint32_t value = GetWord();
  if (mask & 0x8000) value |= uint32_t(GetWord()) << 16;
  uint32_t h = mask & value;
  if (h & 0x40) Skip(4);
  if (h & 0x80) Skip(4);
  if (h & 0x0C) Skip(1);
  uint32_t x = 0;
  if (version_ > 705 && (mask & 0x10000) && (h & 0x10000)) {
    x = GetByte();
    if (x & 0x80) x |= uint32_t(GetByte()) << 8;
  }
  if (version_ > 1200 && (mask & 0x10000)) {
    if (x & 0x2) Skip(4);
    if (x & 0x4) Skip(4);
    if (x & 0x200) Skip(4);
  }
  if (mask & 0x200000) {
    uint8_t k = GetByte();
    for (int bit = 0; bit < 6; ++bit)
      if (k & (1 << bit)) Skip(4);
  }
  if (h & 0x400000) Skip(4);
  if (h & 0x1000000) Skip(1);
  if (mask & 0x10000) {
    if (x & 0x400) Skip(36);
    if (x & 0x800) Skip(4);
  }
}

void Tw3dParser::Visibility() {
  uint32_t mask = GetByte();
  GetByte();
  if (mask & 0x80) {
    mask |= uint32_t(GetWord()) << 8;
    GetWord();
  }
  if (mask & 0x800000) Skip(2);
}

void Tw3dParser::Texture() {
  for (int k = 0; k < 2; ++k) {
    int64_t n = GetByte();
    if (n == 255) n = int64_t(GetUnsignedLong());
    Skip(n);
  }
  uint32_t t = GetWord();
  if (t & 0x8000) t |= uint32_t(GetWord()) << 16;
  for (uint32_t bit = 1; bit <= 0x200; bit <<= 1)
    if (t & bit) Skip(1);
  if (t & 0x800) Skip(8);
  if (t & 0x400) Skip(GetByte());
  if (t & 0x30000) Skip(1);
  if (t & 0x40000) Skip(1);
}

void Tw3dParser::RenderingOptions() {
  const int32_t ver = version_;
  uint32_t M = uint32_t(GetLong());
  uint32_t M2 = (M & 0x80000000u) ? uint32_t(GetLong()) : 0;
  uint32_t V = uint32_t(GetLong());
  uint32_t V2 = (M & 0x80000000u) ? uint32_t(GetLong()) : 0;
  uint32_t MV = M & V, MV2 = M2 & V2;
  auto F = [&](int n) { Skip(4 * int64_t(n)); };
  auto B = [&](int n) { Skip(n); };
  auto L = [&](int n) { Skip(4 * int64_t(n)); };
  auto W = [&](int n) { Skip(2 * int64_t(n)); };
  // 2
  if (M & 0x3000) B(1);
  if (M & 0xC0000) B(1);
  if (MV & 0x200000) L(1);
  // 3
  if (MV & 0x100000) {
    uint32_t m = uint32_t(GetLong()), v = uint32_t(GetLong());
    uint32_t mv = m & v;
    if (mv & 4) L(1);
    if (mv & 4) {
      if (ver <= 1105) L(1);
      else {
        uint32_t f = uint32_t(GetLong());
        const bool conditions[] = {
            (f & 0x1001) != 0, (f & 0x2000) != 0, (f & 0x2) != 0, (f & 0x4) != 0,
            (f & 0x10) != 0, (f & 0x8) != 0, (f & 0x4000) != 0, (f & 0x20) != 0,
            (f & 0x400) != 0, (f & 0x10000) != 0, (f & 0x20000) != 0,
            ver < 1555 ? (f & 0x100000) != 0 : (f & 0x1000000) != 0,
            (f & 0x40000) != 0, (f & 0x80000) != 0, (f & 0x800) != 0,
            ver >= 1550 && (f & 0x200000), ver >= 1220 && (f & 0x400000),
            ver >= 1220 && (f & 0x100000)};
        for (bool c : conditions)
          if (c) W(2);
      }
    }
    if (mv & 0x8000000) L(2);
  }
  // 4
  if (MV & 0x400000) F(2);
  if (MV & 0x20000) L(1);
  if (MV & 0x40000000) F(1);
  if (MV2 & 0x20000) F(1);
  // 5
  if (MV & 0x800000) {
    uint8_t b1 = GetByte(), b2 = GetByte();
    if ((b1 & b2) & 1) L(1);
  }
  // 6
  if (MV & 0x1000000) {
    uint32_t o = GetByte();
    if (o & 0x80) o |= uint32_t(GetByte()) << 8;
    if (o & 0x8000) o |= uint32_t(GetByte()) << 16;
    if (o & 4) L(1);
    if (o & 0x10) F(1);
    if (o & 8) F(1);
    if (o & 0x10000) F(3);
    if (o & 0x20000)
      if (GetSingle() != -1.0f) B(1);
    if (o & 0x100000) B(1);
  }
  // 7
  if (M & 0x18000000) {
    uint32_t p = GetByte();
    bool extended = p & 0x80;
    if (extended) p |= uint32_t(GetByte()) << 8;
    uint32_t q = GetByte();
    if (extended) q |= uint32_t(GetByte()) << 8;
    uint32_t pq = p & q;
    if ((MV & 0x8000000) && (pq & 1)) L(1);
    if ((MV & 0x8000000) && (pq & 2)) L(1);
    if (MV & 0x10000000) {
      if (pq & 0x20) L(1);
      for (uint32_t bit : {0x400u, 0x100u, 0x200u, 0x40u, 0x1000u, 0x8u, 0x2000u})
        if (pq & bit) F(1);
    }
  }
  // 8
  if (MV & 0x4000000) {
    uint32_t g = uint32_t(GetLong()), h = uint32_t(GetLong());
    uint32_t gh = g & h;
    if (gh & 0x80000) B(1);
    if (gh & 0x80) F(6);
    if (gh & 0x10000) F(GetByte());
    if (gh & 0x800) B(1);
    if (gh & 0x20000) B(1);
    if (gh & 0x2000) L(1);
    if (g & 0x400) L(1);
    if (g & 0x1000) B(1);
    if (g & 0x100) F(GetByte());
    if (g & 0x200) {
      F(GetByte());
      if (ver >= 908) B(1);
    }
    if (gh & 0x8000) B(1);
  }
  // 9
  if (MV2 & 1) {
    uint8_t k = GetByte();
    if (k & 1) B(GetByte());
    if (k & 2) B(GetByte());
  }
  // 10
  if (MV2 & 0x2002) {
    uint8_t k = GetByte();
    if (k & 0x10) {
      B(1);
      F(1);
    }
  }
  // 11
  if (MV2 & 8) {
    uint8_t k = GetByte();
    if (k & 1) B(1);
    if (k & 2) F(1);
    if (k & 4) B(1);
  }
  // 12
  if (MV2 & 0x10) F(2);
  if (MV2 & 0x20) B(1);
  if (MV2 & 0x40) F(2);
  // 13
  if (MV2 & 0x100) {
    uint32_t k = GetByte();
    if (k & 0x80) k |= uint32_t(GetByte()) << 8;
    if (k & 4) F(4);
    if (k & 8) F(3);
    if (k & 0x10) B(3);
    if (k & 0x40) B(1);
    if (k & 0x20) W(1);
    if (k & 0x200) F(1);
  }
  // 14
  if (MV2 & 0x40000) {
    uint8_t k = GetByte();
    if (k & 4) W(1);
    if (k & 8) B(1);
  }
  // 15
  if (MV2 & 0x80000) {
    uint32_t k = GetByte();
    if (k & 0x80) k |= uint32_t(GetByte()) << 8;
    if (k & 4) F(4);
    if (k & 8) F(1);
    if (k & 0x40) L(1);
    if (k & 0x100) F(2);
  }
  // 16
  if (MV2 & 0x200) {
    uint8_t k = GetByte();
    if (k & 1) F(1);
  }
  if (MV2 & 0x400) B(3);
  // 17
  if ((MV2 & 0x4000) && ver >= 1335) L(1);
  if ((MV2 & 0x8000) && ver >= 1405) L(1);
  if (MV2 & 0x10000) F(4);
  // 18
  if ((MV & 0x10000) && ver >= 1515) B(1);
}

void Tw3dParser::View() {
  uint8_t flags = GetByte();
  // The camera: its position, target and up vector give a viewport of the
  // direction from the target to the camera, turned by the up vector's
  // angle to the Y axis. The record lives in the VPORT table (where the
  // drawing keeps its active one), not among the entities.
  const TFPoint camera = GetPoint();
  const TFPoint target = GetPoint();
  const TFPoint up = GetPoint();
  Skip(8);
  for (uint8_t bit : {uint8_t(0x04), uint8_t(0x08), uint8_t(0x10)})
    if (flags & bit) Skip(4);
  Skip(GetByte());
  Counted(1);
  auto* v = new TciDXFVport;
  v->SetConverter(conv_);
  v->ViewTarget = target;
  const TFPoint d{camera.X - target.X, camera.Y - target.Y, camera.Z - target.Z};
  const double len = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z);
  if (len > 0) v->SetViewDirection({d.X / len, d.Y / len, d.Z / len});
  const double ul = std::sqrt(up.X * up.X + up.Y * up.Y + up.Z * up.Z);
  const double c = ul > 0 ? up.Y / ul : 1;
  v->ViewTwistAngle = c > 1 ? 0 : c < -1 ? 180 : std::acos(c) * 180 / M_PI;
  TciDXFTable* table = conv_->Table("VPORT", true);
  if (table->AddEntity(v) < 0) {
    delete v;
    return;
  }
  if (conv_->LayoutsCount() == 1) {
    conv_->SetActiveVPort(v);
  } else if (conv_->LayoutsCount() > 1) {
    conv_->GetLayout(conv_->LayoutsCount() - 1)->RotMatrix =
        GetViewTwistMatrix(v->GetViewDirection(), v->ViewTwistAngle);
  }
}

void Tw3dParser::Decompress() {
  CheckBlockDepth();
  std::string out;
  int64_t left = 0;
  // A stream that asks for a preset dictionary gives an empty block.
  InflateHere(out, left);
  ParseExpanded(out, 0, left);
}

// ---------------------------------------------------------------------------
// Shells

TciDXFPolyline* Tw3dParser::NewMesh() {
  auto* p = new TciDXFPolyline;
  p->SetFlags(64);
  return dynamic_cast<TciDXFPolyline*>(NewEntity(p));
}

void Tw3dParser::ReadMeshPoints(TciDXFPolyline* mesh, int64_t n) {
  int64_t k = Available(n, 12);
  Counted(std::size_t(k));
  for (int64_t i = 0; i < k; ++i) {
    TFPoint p = GetPoint();
    if (mesh) mesh->AddVertex(p);
  }
  Skip((n - k) * 12);
  if (mesh) mesh->MeshM = int32_t(k);
}

void Tw3dParser::AddFaces(TciDXFPolyline* mesh, const std::vector<int32_t>& faces, int64_t points,
                          int maxIndexes) {
  if (!mesh) return;
  int32_t count = 0;
  std::size_t i = 0;
  while (i < faces.size()) {
    int64_t n = std::llabs(int64_t(faces[i++]));
    int64_t k = std::min<int64_t>(n, int64_t(faces.size() - i));
    int take = int(std::min<int64_t>(k, maxIndexes));
    bool valid = take >= 3;
    for (int j = 0; j < take && valid; ++j)
      if (faces[i + std::size_t(j)] < 0 || faces[i + std::size_t(j)] >= points) valid = false;
    if (valid) {
      Counted(1);
      auto* v = new TciDXFVertex;
      v->SetFlags(128);
      for (int j = 0; j < take; ++j) v->SetPolyFaceIndex(j + 1, faces[i + std::size_t(j)] + 1);
      if (take == 3) v->SetPolyFaceIndex(4, v->GetPolyFaceIndex(3));
      if (mesh->AddEntity(v) < 0) delete v;
      else ++count;
    }
    i += std::size_t(k);
  }
  mesh->MeshN = count;
}

void Tw3dParser::ReadOptionals(uint8_t flags, int64_t a, const std::vector<int32_t>& faces) {
  if (!(flags & 0x08)) return;
  const int32_t ver = version_;
  auto index = [&]() {
    if (a < 256) return int64_t(GetByte());
    if (a < 65536) return int64_t(GetWord());
    return int64_t(GetUnsignedLong());
  };
  while (pos_ < size_) {
    uint8_t op = GetByte();
    switch (op) {
      case 0: return;
      case 1: {
        uint8_t s = GetByte(), b = GetByte();
        int64_t c = ver >= 650 ? int64_t(GetUnsignedLong()) : s == 1 ? 3 * a : (a * b + 7) / 8;
        Skip(c);
        break;
      }
      case 2: {
        Skip(2);
        int64_t k = index();
        int64_t have = Available(k, a < 256 ? 1 : a < 65536 ? 2 : 4);
        for (int64_t i = 0; i < have; ++i) index();
        Skip((k - have) * (a < 256 ? 1 : a < 65536 ? 2 : 4));
        Skip(ver >= 650 ? int64_t(GetUnsignedLong()) : 3 * k);
        break;
      }
      case 3:
        if (ver < 650) {
          Skip(2 + 24);
          Skip(3 * a);
        } else {
          Skip(1);
          int64_t q = ver >= 1176 ? GetByte() : 3;
          Skip(8 * q + 1);
          Skip(int64_t(GetUnsignedLong()));
        }
        break;
      case 28: {
        int64_t q = GetByte();
        Skip(a * q * 4);
        break;
      }
      case 33:
        if (ver >= 651) {
          Skip(2);
          Skip(int64_t(GetUnsignedLong()));
        }
        break;
      case 77:
        Skip(1);
        Skip(EnumerateEdges(faces, flags));
        break;
      default: break;
    }
  }
}

void Tw3dParser::ShellStandard(uint8_t flags, uint16_t) {
  if (!(flags & 0x10)) GetLong();
  GetByte();
  int64_t n = 0;
  TciDXFPolyline* mesh = nullptr;
  if (!(flags & 0x01)) {
    n = GetLong();
    mesh = NewMesh();
    ReadMeshPoints(mesh, n);
    n = std::max<int64_t>(n, 0);
  }
  std::vector<int32_t> faces;
  if (flags & 0x02) {
    GetByte();
    int64_t m = int64_t(GetUnsignedLong());
    int64_t k = Available(m, 1);
    faces.reserve(std::size_t(k));
    for (int64_t i = 0; i < k; ++i) faces.push_back(GetByte());
    Skip(m - k);
    // A width other than 8, 16 or 32 bits gives no faces.
    if (!TrivialDecompressFaces(faces)) faces.clear();
    AddFaces(mesh, faces, mesh ? mesh->MeshM : 0, 4);
  }
  ReadOptionals(flags, n, faces);
}

void Tw3dParser::ShellEdgebreaker(uint8_t flags, uint16_t) {
  if (!(flags & 0x10)) GetLong();
  Skip(2);
  int64_t size = int64_t(GetUnsignedLong());
  std::string block = GetStr(size);
  std::vector<int32_t> faces;
  int32_t points = 0;
  EdgebreakerDecompress(block, faces, points);
  if ((flags & 0x01) || version_ <= 650) return;
  TciDXFPolyline* mesh = NewMesh();
  int64_t n = std::max<int32_t>(points, 0);
  ReadMeshPoints(mesh, n);
  AddFaces(mesh, faces, mesh ? mesh->MeshM : 0, 3);
  ReadOptionals(flags, n, faces);
}

void Tw3dParser::Shell() {
  uint8_t flags = GetByte();
  uint16_t ext = 0;
  if (flags & 0x80) {
    ext = GetWord();
    if (ext & 0x02) return;   // null shell
    if (flags & 0x20) return; // bounding only
    if (ext & 0x01) return;   // collection
  }
  if (flags & 0x20) return;
  if (flags & 0x40) ShellEdgebreaker(flags, ext);
  else ShellStandard(flags, ext);
}

// ---------------------------------------------------------------------------
// The opcode loop

void Tw3dParser::GetEntities() {
  if (pos_ < 0) pos_ = 0;
  while (pos_ < size_ && !StopAsked()) {
    DoProgress();
    Execute(GetByte());
  }
}

void Tw3dParser::Execute(uint8_t op) {
  switch (op) {
    case '"': Color(); break;
    case '#': Skip(1); break;
    case '$': GetMatrix(); break;
    case '%': Matrix(); break;
    case '(': OpenSegment(); break;
    case ')': CloseSegment(); break;
    case '*': Skip(1); break;
    case '-':
      Skip(1);
      GetStringBT();
      break;
    case '0':
    case 'K':
    case 'k': Skip(4); break;
    case ';': Comment(); break;
    case '<': IncludeSegment(); break;
    case '=': {
      float w = GetSingle();
      if (w < 0) GetByte();
      lineWeight_ = std::fabs(double(w));
      break;
    }
    case 'B': BoundingInfo(); break;
    case 'C': Circle(true); break;
    case 'c': Circle(false); break;
    case 'E': Skip(36); break;
    case 'e': Skip(44); break;
    case 'F': TextFont(); break;
    case 'G': {
      int64_t n = GetLong();
      if (n > 0) Skip(n * 12);
      break;
    }
    case 'H': Heuristics(); break;
    case 'I': Skip(4); break;
    case 'J':
      GetStringBT();
      GetStringST();
      break;
    case 'L': Polyline(); break;
    case 'N': NurbsCurve(); break;
    case 'R': RenderingOptions(); break;
    case 'S': Shell(); break;
    case 'U': GetStringVariableLength(); break;
    case 'V': Visibility(); break;
    case 'W': Skip(16); break;
    case 'Z': Decompress(); break;
    case 'a': {
      int64_t n = GetLong();
      if (n > 0) Skip(n * 12);
      Skip(1);
      break;
    }
    case 'd':
      Skip(12);
      if (version_ >= 1170) Skip(1);
      break;
    case 'g': Skip(1 + 36 + 8); break;
    case 'l': {
      TFPoint a = GetPoint(), b = GetPoint();
      auto* l = new TciDXFLine;
      l->Point = a;
      l->Point1 = b;
      NewEntity(l);
      break;
    }
    case 'r':
      Skip(4);
      Skip(GetByte());
      break;
    case 't': Texture(); break;
    case 'x': TextWithEncoding(); break;
    case '{': {
      int n = GetByte();
      if (n > 0) Skip(n);
      else {
        Skip(GetByte());
        Skip(GetByte());
      }
      break;
    }
    case '}': View(); break;
    case '~': ColorRGB(); break;
    case 0xE0:
      GetStringBT();
      Skip(9);
      break;
    default: break;
  }
}

}  // namespace cadlib
